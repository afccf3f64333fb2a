#pragma once

#include "platform/storage/Database.h"
#include "platform/storage/JetSql.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

struct pg_conn;
struct pg_result;

namespace mv {

namespace pg {
struct ResultLayout;
}

// Opens the database in the current schema of the PostgreSQL server named by
// `uri` ("postgresql://user@host:port/db?..."). Credentials come by libpq's
// own conventions (~/.pgpass, PG* environment variables, the URI); the
// engine keeps no password. CreateNew refuses a schema that already holds
// tables. Connection failures raise DatabaseError with libpq's message.
std::unique_ptr<Database> openPostgresDatabase(const QString &uri, OpenMode mode);

// The URI with any password (user information or "password" query item)
// taken out; safe to show or store.
QString postgresUriWithoutPassword(const QString &uri);

// The PostgreSQL engine: one libpq connection, tables in the connection's
// current schema under lower-case names. Table objects address rows by a
// locator made of the row version's physical address and creating
// transaction, so a row changed, deleted or replaced by another workstation
// since it was read is refused instead of overwritten.
class PostgresDatabase final : public Database {
public:
    PostgresDatabase(pg_conn *conn, QString target);
    ~PostgresDatabase() override;
    PostgresDatabase(const PostgresDatabase &) = delete;
    PostgresDatabase &operator=(const PostgresDatabase &) = delete;

    QString engineName() const override;
    QString target() const override { return target_; }

    ResultSet query(const QString &jetSql, const Params &params = {}) override;
    std::int64_t execute(const QString &jetSql, const Params &params = {}) override;

    std::vector<QString> userTables() override;
    TableDef tableDef(const QString &table) override;
    void createTable(const TableDef &def) override;

    ResultSet readTable(const QString &table) override;
    // Table and query reads go through a cursor, a batch of rows at a time,
    // each row packed before the next batch is read (PostgresRead.cpp).
    void readTableInto(const QString &table, RowSink &sink) override;
    void queryInto(const QString &jetSql, const Params &params, RowSink &sink) override;
    ResultSet insertRow(const QString &table, const RowValues &values) override;
    ResultSet updateRow(const QString &table, const Value &locator, const RowValues &values) override;
    void deleteRow(const QString &table, const Value &locator) override;
    // Rows go in through COPY, a stream of lines (PostgresCopy.cpp).
    std::unique_ptr<BulkWriter> bulkWriter(const QString &table,
                                           const std::vector<QString> &columns) override;

    void begin() override;
    void beginSnapshot() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;

    // Changes of other connections (PostgresNotify.cpp): a trigger on each
    // followed table announces its committed writes by NOTIFY; where the
    // trigger cannot be made (no right to), this connection announces its
    // own writes instead.
    bool followChanges(const std::vector<FollowedTable> &tables) override;
    qintptr changeSocket() const override;
    void setChangesWaitingHandler(std::function<void()> handler) override;
    std::vector<ChangeNotice> takeChanges() override;
    ResultSet readRowsByKey(const QString &table, const QString &keyColumn,
                            const std::vector<Value> &keys) override;
    void readRowsByKeyInto(const QString &table, const QString &keyColumn, const std::vector<Value> &keys,
                           RowSink &sink) override;

    // Prepares the connection for use: session settings, and the
    // case-insensitive collation the translated statements refer to.
    void prepareSession();
    // True when the current schema holds no tables.
    bool schemaIsEmpty();
    // VACUUM ANALYZE of every table of the current schema, one at a time
    // outside any transaction; returns the tables done.
    std::vector<QString> vacuumAnalyze();

    // Care of a shared database (PostgresCare.cpp): advisory locks of the
    // server, and the other workstations from its list of sessions.
    void takeCareLock(const QString &operation, bool alone) override;
    void releaseCareLock() override;
    std::vector<QString> otherWorkstations() override;

    // A lost connection (PostgresReconnect.cpp).
    bool isConnectionLost() const override { return lost_; }
    void reconnect() override;

private:
    // Marks this session as one of the workstations that have the database
    // open; refused while a restore or upgrade runs elsewhere.
    void announcePresence();
    std::vector<bool> careLocks_; // for every care lock held: whether it holds the database alone

    struct ResultDeleter {
        void operator()(pg_result *res) const;
    };
    using Result = std::unique_ptr<pg_result, ResultDeleter>;
    class Bindings;
    class CopyWriter;

    Result run(const QByteArray &sql, const Bindings &bindings);
    Result run(const QByteArray &sql);
    Result runScript(const QByteArray &sql);
    Result check(Result res, const QByteArray &sql);
    ResultSet convert(pg_result *res, int leadingLocatorColumns, const std::vector<QString> &aliases);
    pg::ResultLayout layout(pg_result *res, int leadingLocatorColumns, const std::vector<QString> &aliases);
    void feedRows(pg_result *res, const pg::ResultLayout &layout, RowSink &sink);
    // Runs a query through a cursor and hands its rows to `sink` a batch at
    // a time; outside a transaction the read has one of its own.
    void streamRows(const QByteArray &sql, const Bindings &bindings, int leadingLocatorColumns,
                    const std::vector<QString> &aliases, RowSink &sink);
    // "SELECT ctid, xmin, * FROM table" in the order rows were added.
    QByteArray tableSelect(const QString &table);
    // The engine statement of `jetSql` with its parameters put into
    // `bindings`; nullopt for a data-definition statement, which has run.
    std::optional<EngineSql> prepareStatement(const QString &jetSql, const Params &params,
                                              Bindings &bindings);
    bool isIdentityColumn(unsigned tableOid, int column);
    void runDdl(const DdlStatement &ddl);
    TranslatedStatement translate(const QString &jetSql, const Params &params);
    bool isMoneyColumn(const QString &table, const QString &column);
    const TableDef &cachedTableDef(const QString &table);
    void forgetSchema();
    QString canonicalName(const QString &folded) const;
    void loadSpellings();
    const TableDef *knownTableDef(const QString &table);
    std::optional<ColumnDef> checkedColumn(const QString &table, const QString &constraint);
    std::optional<ColumnDef> refusedColumn(const QByteArray &code, const QString &message,
                                           const QByteArray &sql);
    ResultSet rowResult(pg_result *res);
    void setUpSession();
    // Refuses a statement while the connection is lost, as already reported.
    void refuseWhileLost();
    // Marks the connection lost, tells the handler once; returns the error.
    // `toUser` false: found while listening, by nobody who shows the error;
    // the next statement's refusal is then the one the user is told.
    DatabaseError connectionLostError(const QString &engineText, bool toUser = true);

    // Change feed (PostgresNotify.cpp).
    struct Followed {
        QString table;  // as followChanges() named it
        QString folded; // as the server names it
        QString key;    // the key column
        bool triggered; // the server announces its writes
    };
    bool ensureChangeTrigger(const Followed &followed);
    // LISTEN again on the channels followed (after a new connection).
    void relisten();
    // Moves the announcements libpq received into `notices_`; true when
    // one of them was another connection's.
    bool collectNotices();
    void noticesAfterStatement();
    const Followed *untriggered(const QString &table) const;
    // Announces a write of this connection to a table without a trigger.
    void announceWrite(const QString &table, const QString &key);
    void announceRowWrite(const QString &table, const ResultSet &stored);
    void announceStatement(const QString &jetSql);
    Result runRowsByKey(const QString &table, const QString &keyColumn, const std::vector<Value> &keys);

    pg_conn *conn_;
    QString target_;
    QHash<QString, TableDef> tableDefs_;                // by folded table name
    QHash<unsigned, std::vector<int>> identityColumns_; // table oid -> attnums
    QHash<QString, QString> spellings_;                 // folded name -> spelling it was created with
    bool lost_ = false;                                 // a statement found the connection broken
    bool lossTold_ = false; // an error of this outage has gone to someone who shows it
    std::vector<Followed> followed_;
    std::vector<QByteArray> listened_; // channels LISTENed on
    std::vector<ChangeNotice> notices_;
    std::function<void()> changesWaiting_;
    int cursors_ = 0; // cursors opened so far, for their names
};

} // namespace mv
