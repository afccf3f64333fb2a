// Many rows into one table of the file: one prepared INSERT, bound and run
// for every row inside the caller's transaction.
#include "platform/storage/SqlCipherStatement.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace mv {

using namespace sqlcipher;

// Resolves the target columns once, prepares one INSERT whose numbered placeholders ?1..?n follow
// the columns' order, and reruns it for each row. A column the table does not have makes the
// constructor throw a General error naming the column and the table, so no writer exists for it.
class SqlCipherDatabase::BulkInsert final : public BulkWriter {
public:
    BulkInsert(SqlCipherDatabase &db, const QString &table, const std::vector<QString> &columns)
        : def_(db.tableDef(table)) {
        QStringList names;
        QStringList placeholders;
        for (const QString &column : columns) {
            const ColumnDef *c = def_.column(column);
            if (c == nullptr)
                throw DatabaseError(DatabaseError::Kind::General,
                                    u"Поле «%1» не найдено в таблице «%2»"_s.arg(column, def_.name));
            names << quoteId(c->name);
            placeholders << u"?%1"_s.arg(placeholders.size() + 1);
            columns_.push_back(*c);
        }
        statement_ = std::make_unique<Statement>(
            db,
            u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(quoteId(def_.name), names.join(u", "_s),
                                                     placeholders.join(u", "_s)),
            &def_);
    }

    void write(const std::vector<Value> &row) override {
        // Resetting first lets the statement run again after the previous row's step; each
        // column's binding is then replaced.
        sqlite3_reset(statement_->get());
        for (std::size_t c = 0; c < columns_.size(); ++c)
            statement_->bind(static_cast<int>(c) + 1,
                             checkColumnValue(columns_[c], c < row.size() ? row[c] : Value()));
        statement_->step();
    }

    void finish() override { sqlite3_reset(statement_->get()); }

private:
    // Declared before statement_, so the definition whose address the statement receives is built
    // before it and destroyed after it.
    TableDef def_;
    std::vector<ColumnDef> columns_; // in the order of the rows' values
    std::unique_ptr<Statement> statement_;
};

std::unique_ptr<BulkWriter> SqlCipherDatabase::bulkWriter(const QString &table,
                                                          const std::vector<QString> &columns) {
    return std::make_unique<BulkInsert>(*this, table, columns);
}

} // namespace mv
