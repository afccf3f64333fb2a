#pragma once

// The parts of the SQLCipher engine its source files share: quoting, the
// declared column types, binding values and the prepared statement.

#include "platform/storage/SqlCipherDatabase.h"

#include <sqlite3.h>

namespace mv {

namespace sqlcipher {

QString quoteId(const QString &name);

struct DeclType {
    FieldType type = FieldType::Text;
    int size = 0;
    bool known = false;
};

// The column type behind a declared SQLite type. "INTEGER" is only ever
// declared for the AutoNumber key (plain Long columns are "INT").
DeclType parseDeclType(const char *decl);

void bindValue(sqlite3_stmt *st, int index, const Value &value);

// The name of a text column's second check, the one refusing NUL.
inline QString nulCheckName(const QString &column) {
    return column + QStringLiteral(" (NUL)");
}

// The declaration of one column with its checks, and of a whole table.
QString columnSql(const ColumnDef &c);
QString createTableSql(const QString &name, const TableDef &def);

} // namespace sqlcipher

// A prepared statement that reports failures through the owning engine.
class SqlCipherDatabase::Statement {
public:
    Statement(SqlCipherDatabase &owner, const QString &sql, const TableDef *context = nullptr);
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(int index, const Value &value) { sqlcipher::bindValue(st_, index, value); }
    // True while there is a row to read.
    bool step();
    sqlite3_stmt *get() const { return st_; }

private:
    SqlCipherDatabase &owner_;
    QString sql_;
    const TableDef *context_;
    sqlite3_stmt *st_ = nullptr;
};

} // namespace mv
