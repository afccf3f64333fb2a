#pragma once

#include "platform/storage/Database.h"

#include <QString>

#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace mv {

struct DdlStatement;

// Opens (or creates empty) the encrypted database file at `path`, keyed with
// `password`. OpenExisting: a missing file gives NotFound; a file that does
// not open with this password (wrong password, damaged, empty, not a
// database) gives NotADatabase and is left exactly as it was. CreateNew
// refuses an existing file (AlreadyExists). EngineMissing when the SQLite
// library in the process does not encrypt.
std::unique_ptr<Database> openSqlCipherDatabase(const QString &path, const QString &password, OpenMode mode);

// The default engine: one encrypted file through the SQLCipher C API.
// Tables are stored with declared types that stock SQLite tools read back
// (INT, TINYINT, BIT, CURRENCY, DATETIME, VARCHAR(n), DOUBLE, and INTEGER
// PRIMARY KEY AUTOINCREMENT for AutoNumber), each column guarded by a CHECK
// constraint named after it; currency columns are rounded to four decimals
// by triggers after every write. Rows are located by their rowid.
// A row's locator is "rowid@digest", the digest covering the row's values as
// read: a write through it finds the row unchanged or is refused the way
// the server engine refuses it, so that a change another program made
// meanwhile is never overwritten without notice.
class SqlCipherDatabase final : public Database {
public:
    // How long a statement waits for another process's write to finish.
    static constexpr int BusyTimeoutMs = 5000;

    // The file's user_version from which its tables carry the present
    // column checks.
    static constexpr int ColumnChecksVersion = 1;

    // Takes over an open (and keyed) connection to the file at `path`.
    SqlCipherDatabase(sqlite3 *db, QString path);
    ~SqlCipherDatabase() override;
    SqlCipherDatabase(const SqlCipherDatabase &) = delete;
    SqlCipherDatabase &operator=(const SqlCipherDatabase &) = delete;

    QString engineName() const override;
    QString target() const override { return path_; }

    ResultSet query(const QString &jetSql, const Params &params = {}) override;
    void queryInto(const QString &jetSql, const Params &params, RowSink &sink) override;
    std::int64_t execute(const QString &jetSql, const Params &params = {}) override;
    // Told by the engine itself: a statement writes unless it is read-only
    // as prepared (sqlite3_stmt_readonly), whatever its first word.
    StatementNature describe(const QString &jetSql, const Params &params = {}) override;

    std::vector<QString> userTables() override;
    TableDef tableDef(const QString &table) override;
    void createTable(const TableDef &def) override;

    ResultSet readTable(const QString &table) override;
    void readTableInto(const QString &table, RowSink &sink) override;
    ResultSet insertRow(const QString &table, const RowValues &values) override;
    ResultSet updateRow(const QString &table, const Value &locator, const RowValues &values) override;
    void deleteRow(const QString &table, const Value &locator) override;
    // One prepared INSERT run for every row.
    std::unique_ptr<BulkWriter> bulkWriter(const QString &table,
                                           const std::vector<QString> &columns) override;

    void begin() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    // Gives the tables of a file written before ColumnChecksVersion the
    // present column checks, without touching their rows. True when a table
    // was changed: the connection then goes on with the old checks until it
    // is opened again.
    bool upgradeColumnChecks();

private:
    class Statement;
    class BulkInsert;

    void exec(const QString &sql);
    ResultSet readRows(Statement &st, bool withLocator, const TableDef *table);
    void readRowsInto(Statement &st, bool withLocator, const TableDef *table, RowSink &sink);
    ResultSet readRow(const QString &table, std::int64_t rowid);
    // The locator of a row read, and the row it names with the digest of
    // its values as they were read (0 when the locator carries none).
    struct RowRef {
        std::int64_t rowid = 0;
        std::int64_t digest = 0;
        bool checked = false;
    };
    static RowRef rowRef(const Value &locator);
    // " AND mv_row_digest(columns...) = ?n" for a statement that must find
    // the row unchanged; empty when the locator carries no digest.
    static QString unchangedCondition(const TableDef &def, const RowRef &ref, int parameter);
    void runDdl(const DdlStatement &ddl);
    // Replaces the table by one with `newDef`'s columns; each new column is
    // filled from the source expression at the same index ("" = empty).
    void rebuildTable(const TableDef &oldDef, const TableDef &newDef, const std::vector<QString> &sources);
    void createMoneyTriggers(const TableDef &def);
    std::optional<TableDef> findTable(const QString &table);
    [[noreturn]] void fail(int rc, const QString &sql, const TableDef *context = nullptr);

    sqlite3 *db_;
    QString path_;
    // execute()'s statements by text and kinds of parameters, kept prepared
    // from their last run: a statement run once per row (a posting's INSERT)
    // is translated and prepared only once.
    struct CachedStatement;
    std::unordered_map<QString, std::unique_ptr<CachedStatement>> statements_;
};

} // namespace mv
