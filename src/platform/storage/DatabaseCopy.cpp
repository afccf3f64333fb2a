#include "platform/storage/DatabaseCopy.h"

#include "platform/storage/Database.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Ends the snapshot read, whatever happened; the source is never written.
class SnapshotRead {
public:
    explicit SnapshotRead(Database &db) : db_(db) { db_.beginSnapshot(); }
    ~SnapshotRead() {
        try {
            db_.rollback();
        } catch (...) { // a read-only transaction leaves nothing to undo
        }
    }
    SnapshotRead(const SnapshotRead &) = delete;
    SnapshotRead &operator=(const SnapshotRead &) = delete;

private:
    Database &db_;
};

} // namespace

CopyResult copyDatabase(Database &source, Database &target, CopyTarget mode) {
    if (source.inTransaction() || target.inTransaction())
        throw DatabaseError(DatabaseError::Kind::General,
                            u"Идет запись в базу данных. Повторите копирование после ее окончания."_s);
    SnapshotRead snapshot(source);
    const std::vector<QString> tables = source.userTables();

    QSet<QString> existing;
    for (const QString &table : target.userTables())
        existing.insert(table.toLower());

    CopyResult result;
    Transaction writing(target);
    for (const QString &table : tables) {
        if (existing.contains(table.toLower())) {
            if (mode == CopyTarget::Empty)
                throw DatabaseError(
                    DatabaseError::Kind::AlreadyExists,
                    u"В базе данных «%1» уже есть таблица «%2»"_s.arg(target.target(), table));
            target.execute(u"Drop Table "_s + table);
        }
        const TableDef def = source.tableDef(table);
        target.createTable(def);
        const ResultSet rows = source.readTable(table);
        for (const std::vector<Value> &row : rows.rows) {
            RowValues values;
            values.reserve(row.size());
            for (size_t c = 0; c < rows.columns.size() && c < row.size(); ++c)
                values.emplace_back(rows.columns[c].name, row[c]);
            target.insertRow(def.name, values);
            ++result.rows;
        }
        ++result.tables;
    }
    writing.commit();
    return result;
}

} // namespace mv
