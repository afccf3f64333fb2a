/*
 * Copies every user table of one database into another. copyDatabase refuses when either side is
 * already in a transaction. It then reads the source inside a SnapshotRead and writes the target
 * inside one Transaction. For each table it drops a same-named target table if the mode allows,
 * creates the table from the source's definition and streams the rows through a CopySink into the
 * target's bulk writer. SnapshotRead ends the source read on every exit, and the Transaction
 * undoes every target write unless the loop reaches the commit after the last table.
 */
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
    // Rolling back ends the snapshot on every way out of copyDatabase, including an exception. A
    // failing rollback is swallowed because a destructor must not throw during unwinding.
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

// Hands the rows the source reads, one at a time, to the target's writer.
class CopySink final : public RowSink {
public:
    CopySink(Database &target, QString table) : target_(target), table_(std::move(table)) {}

    // The writer is made here because only now is the column list known. It takes the source's
    // column order, and values_ is sized to it once and then reused for every row.
    void columns(const std::vector<ColumnDef> &columns) override {
        std::vector<QString> names;
        names.reserve(columns.size());
        for (const ColumnDef &c : columns)
            names.push_back(c.name);
        writer_ = target_.bulkWriter(table_, names);
        values_.resize(columns.size());
    }
    ValueRowBuilder &startRow() override {
        builder_.clear();
        return builder_;
    }
    // The source's locator is ignored because the target's row gets its own. Cells are copied only
    // up to the smaller of the row's size and the writer's column count.
    void endRow(const Value &) override {
        const ValueRowView row = builder_.view();
        for (int c = 0; c < row.size() && c < static_cast<int>(values_.size()); ++c)
            values_[static_cast<std::size_t>(c)] = row.value(c);
        writer_->write(values_);
        ++rows_;
    }
    // The guard covers a read that never reported its columns and so made no writer.
    void finish(const std::vector<ColumnDef> &) override {
        if (writer_)
            writer_->finish();
    }
    std::int64_t rows() const { return rows_; }

private:
    Database &target_;
    QString table_;
    std::unique_ptr<BulkWriter> writer_;
    ValueRowBuilder builder_;
    std::vector<Value> values_;
    std::int64_t rows_ = 0;
};

} // namespace

CopyResult copyDatabase(Database &source, Database &target, CopyTarget mode) {
    // Both sides must be idle, because the snapshot and the write transaction below each begin
    // their own transaction on them.
    if (source.inTransaction() || target.inTransaction())
        throw DatabaseError(DatabaseError::Kind::General,
                            u"Идет запись в базу данных. Повторите копирование после ее окончания."_s);
    SnapshotRead snapshot(source);
    const std::vector<QString> tables = source.userTables();

    // Names are lowercased so the clash test ignores case: a target table "CLIENTS" counts as the
    // source's "Clients".
    QSet<QString> existing;
    for (const QString &table : target.userTables())
        existing.insert(table.toLower());

    CopyResult result;
    Transaction writing(target);
    for (const QString &table : tables) {
        if (existing.contains(table.toLower())) {
            // This throw, or any later one, reaches the Transaction's destructor. That rolls back
            // every table dropped, created or filled so far, so the target is left as it was.
            if (mode == CopyTarget::Empty)
                throw DatabaseError(
                    DatabaseError::Kind::AlreadyExists,
                    u"В базе данных «%1» уже есть таблица «%2»"_s.arg(target.target(), table));
            target.execute(u"Drop Table "_s + table);
        }
        const TableDef def = source.tableDef(table);
        target.createTable(def);
        // Read a batch at a time and written as read: neither side holds
        // the table whole.
        CopySink rows(target, def.name);
        // Rows go straight from the source's read to the target's writer, and CopySink::finish
        // ends the bulk write for this table.
        source.readTableInto(table, rows);
        result.rows += rows.rows();
        ++result.tables;
    }
    // The commit is reached only after every table is copied. The snapshot then ends when
    // copyDatabase returns.
    writing.commit();
    return result;
}

} // namespace mv
