#pragma once

#include "platform/storage/TableDef.h"
#include "platform/values/Error.h"
#include "platform/values/ValueRow.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mv {

// Error raised by the storage layer; `message()` is a text a user can read,
// `detail()` keeps the engine's own words when there are any.
class DatabaseError : public Error {
public:
    enum class Kind {
        General,
        NotFound,      // no database at the target
        NotADatabase,  // wrong password, damaged, empty or foreign file
        AlreadyExists, // create refused to overwrite
        Constraint,    // a value the column refuses (length, type, range)
        Syntax,        // a statement the translation cannot handle
        Locked,        // in use by another process
        EngineMissing, // the encrypting engine is not the one that answers
        ReadOnly,      // the file or its folder cannot be written
        DiskFull,      // no room left for the file
        Unavailable,   // the file cannot be opened, read or written
        RowChanged,    // the row was changed or deleted by another writer meanwhile
        // Faults of a server connection (see DatabaseFaults.h).
        ConnectionLost, // the server went away; reconnect() may bring it back
        AccessDenied,   // the server refused the login (user, password)
        ObjectExists,   // a table, column or constraint of that name is there already
    };
    DatabaseError(Kind kind, const QString &message, const QString &detail = {});
    Kind kind() const { return kind_; }
    // True for a lost connection the user has been told of already in this
    // outage: windows show no second message for it.
    bool alreadyReported() const { return alreadyReported_; }
    DatabaseError &markReported() {
        alreadyReported_ = true;
        return *this;
    }

private:
    Kind kind_;
    bool alreadyReported_ = false;
};

// Named statement parameters; names are written without the colon and
// matched without regard to case.
using Params = std::vector<std::pair<QString, Value>>;
// Column values of one row write, by column name (any case).
using RowValues = std::vector<std::pair<QString, Value>>;

// Rows read from the database. Column names are canonical (see
// NameRegistry). For table reads and row writes `locators` holds, for every
// row, the engine's handle of that row, used to update or delete it later.
struct ResultSet {
    std::vector<ColumnDef> columns;
    std::vector<std::vector<Value>> rows;
    std::vector<Value> locators;

    int columnIndex(const QString &name) const; // case-insensitive, -1 when absent
};

// Receives the rows of a read one at a time, written by the engine straight
// from its statement into a packed row.
class RowSink {
public:
    virtual ~RowSink() = default;
    // Before the first row.
    virtual void columns(const std::vector<ColumnDef> &columns) = 0;
    // The builder the engine writes the next row's cells into, in column order.
    virtual ValueRowBuilder &startRow() = 0;
    // After the row's last cell; `locator` is null for query rows.
    virtual void endRow(const Value &locator) = 0;
    // After the last row: the columns again, an untyped expression column
    // now typed by its first value.
    virtual void finish(const std::vector<ColumnDef> &columns) { (void)columns; }
};

// Writes many rows into one table, for copies of whole databases: values are
// checked and converted as insertRow() does, identities go in as given.
// Nothing is visible to other connections before the caller's transaction
// commits; a writer dropped before finish() leaves that transaction to be
// rolled back.
class BulkWriter {
public:
    virtual ~BulkWriter() = default;
    // One row: the values of the writer's columns, in their order.
    virtual void write(const std::vector<Value> &row) = 0;
    // After the last row: the rows are stored and the table's counter goes
    // on after the highest identity written.
    virtual void finish() = 0;
};

// Hands a whole result to a sink, row by row, giving up each row's values
// as soon as they are packed.
void feedResult(ResultSet result, RowSink &sink);

// A table whose committed writes a connection follows, and its key column.
struct FollowedTable {
    QString table;
    QString keyColumn;
};

// One change another connection committed to a followed table: the table
// (as followChanges() named it) and the key of the row written, as text;
// an empty key when the whole table may have changed.
struct ChangeNotice {
    QString table;
    QString key;
};

// What a statement does, as the engine prepares it: whether it writes to the
// database and whether it gives rows (a query, a PRAGMA that reports).
struct StatementNature {
    bool writes = true;
    bool returnsRows = false;
};

// One open database. Every statement is written in the Jet SQL dialect and
// goes through the translation step; parameters are always bound.
class Database {
public:
    virtual ~Database() = default;

    virtual QString engineName() const = 0;
    // The file path or the server URI (never with a password in it).
    virtual QString target() const = 0;

    void setNames(NameRegistry names) { names_ = std::move(names); }
    const NameRegistry &names() const { return names_; }

    // Runs a statement that returns rows.
    virtual ResultSet query(const QString &jetSql, const Params &params = {}) = 0;
    // Runs any other statement (DML or DDL); returns the rows affected.
    virtual std::int64_t execute(const QString &jetSql, const Params &params = {}) = 0;
    // What the statement would do, found without running it. An engine that
    // cannot tell judges by the first word: SELECT and WITH give rows and
    // write nothing, anything else writes.
    virtual StatementNature describe(const QString &jetSql, const Params &params = {});

    virtual std::vector<QString> userTables() = 0; // canonical names
    virtual TableDef tableDef(const QString &table) = 0;
    virtual void createTable(const TableDef &def) = 0;

    // Row access for table objects.
    virtual ResultSet readTable(const QString &table) = 0;
    // The same reads handed to `sink` row by row. An engine that cannot
    // stream reads the whole result first.
    virtual void readTableInto(const QString &table, RowSink &sink);
    virtual void queryInto(const QString &jetSql, const Params &params, RowSink &sink);
    // Inserts one row and returns it as stored (identity included) with its
    // locator. Values longer than their column are refused with an error
    // naming the column; nothing is stored then.
    virtual ResultSet insertRow(const QString &table, const RowValues &values) = 0;
    // Updates the row with the given locator; returns it as stored.
    virtual ResultSet updateRow(const QString &table, const Value &locator, const RowValues &values) = 0;
    virtual void deleteRow(const QString &table, const Value &locator) = 0;
    // A writer of rows of `columns` into `table`, inside a transaction the
    // caller began. The default inserts row by row.
    virtual std::unique_ptr<BulkWriter> bulkWriter(const QString &table, const std::vector<QString> &columns);

    virtual void begin() = 0;
    // Begins a transaction that reads one consistent snapshot of every
    // table, whatever other connections write meanwhile, and writes nothing.
    virtual void beginSnapshot() { begin(); }
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // --- Care of a shared database ---------------------------------------
    // Backup, restore, schema upgrade and compaction of a database that
    // several workstations share run one at a time (see CareLock.h). The
    // file engine guards the file with its own lock instead and does nothing
    // here.
    // Takes the care lock; throws DatabaseError(Locked) naming `operation`
    // when another workstation holds it. With `alone` it also refuses while
    // other workstations have the database open, and keeps them from opening
    // it until the lock is let go.
    virtual void takeCareLock(const QString &operation, bool alone) {
        (void)operation;
        (void)alone;
    }
    // Lets the care lock go; never throws.
    virtual void releaseCareLock() {}
    // The other workstations that have this database open, one text each
    // (where from and as which user); this connection is not among them.
    virtual std::vector<QString> otherWorkstations() { return {}; }

    // --- A lost server connection. The file engine never loses its file
    // this way and keeps these defaults. ---
    // True after a statement found the connection broken, until reconnect()
    // succeeds. Statements refuse with Kind::ConnectionLost meanwhile; the
    // first refusal of an outage is the one to show.
    virtual bool isConnectionLost() const { return false; }
    // Connects again with the same parameters and restores the session
    // set-up. Throws DatabaseError(Kind::ConnectionLost) while the server
    // does not answer; a transaction open at the loss is gone either way.
    virtual void reconnect() {}
    // Called once when a statement first finds the connection broken, before
    // its error is raised.
    void setConnectionLostHandler(std::function<void()> handler) {
        connectionLostHandler_ = std::move(handler);
    }

    // --- Changes made by other connections ---
    // An engine shared by several workstations announces every committed
    // write to a followed table, whichever connection or statement made it,
    // and this connection listens for the announcements. The file engine
    // has nobody else to follow: it keeps these defaults.

    // Starts following `tables`; false when the engine cannot.
    virtual bool followChanges(const std::vector<FollowedTable> &tables) {
        (void)tables;
        return false;
    }
    // The socket announcements arrive on (−1 when nothing is followed).
    virtual qintptr changeSocket() const { return -1; }
    // Called (to schedule work, never to do it) when announcements were
    // received while a statement ran, so that the socket will not show them.
    virtual void setChangesWaitingHandler(std::function<void()> handler) { (void)handler; }
    // The announcements received so far from other connections, oldest
    // first. Throws DatabaseError (ConnectionLost) when the connection is broken.
    virtual std::vector<ChangeNotice> takeChanges() { return {}; }
    // The rows of `table` whose `keyColumn` holds one of `keys`, with their
    // locators, as readTable() gives them.
    virtual ResultSet readRowsByKey(const QString &table, const QString &keyColumn,
                                    const std::vector<Value> &keys);
    // The same rows handed to `sink` one at a time.
    virtual void readRowsByKeyInto(const QString &table, const QString &keyColumn,
                                   const std::vector<Value> &keys, RowSink &sink) {
        feedResult(readRowsByKey(table, keyColumn, keys), sink);
    }

protected:
    NameRegistry names_;
    std::function<void()> connectionLostHandler_;
};

// Runs a block of writes as one: rolls back on destruction unless committed.
class Transaction {
public:
    explicit Transaction(Database &db) : db_(db) { db_.begin(); }
    ~Transaction() {
        if (!done_) {
            try {
                db_.rollback();
            } catch (...) { // nothing sensible to do during unwinding
            }
        }
    }
    void commit() {
        db_.commit();
        done_ = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &db_;
    bool done_ = false;
};

// The largest amount a Currency column stores, in ten-thousandths:
// 99 999 999 999.9999, fifteen significant digits. Both engines hold every
// amount up to it exactly (a binary double on the file engine keeps fifteen
// digits), so an amount read back is always the amount written.
inline constexpr std::int64_t MaxStoredMoneyRaw = 999'999'999'999'999;

// The message for a value that `column` refuses (too long, out of range, of
// the wrong kind); every engine reports a refused value with this text.
QString columnValueError(const ColumnDef &column);
// The message for a text with a NUL character, which no engine stores whole.
QString nulCharacterError(const QString &column);
// The message for a row write refused because another writer changed or
// deleted the row after it was read.
QString rowChangedMessage();
// Refuses a statement or a parameter text holding a NUL character: the
// engines would cut the text there without a word.
void refuseNulCharacters(const QString &jetSql, const Params &params);

// Checks a row write against the table before it reaches the engine and
// converts every value to its column's type (texts to numbers where they
// read as numbers, numbers to money...). Names come back canonical (as in
// `table`). Throws DatabaseError(Constraint) with columnValueError() for a
// refused value, DatabaseError(General) for a column the table lacks.
RowValues checkRowValues(const TableDef &table, const RowValues &values);
// The same check of one value for its column, for writers that found their
// columns once.
Value checkColumnValue(const ColumnDef &column, const Value &value);

enum class OpenMode { OpenExisting, CreateNew };

// True when `target` names a PostgreSQL server ("postgresql://..." or
// "postgres://..."); anything else is a database file path.
bool isServerTarget(const QString &target);

// Opens (or creates empty) the database at `target`: an encrypted file keyed
// with `password`, or a PostgreSQL database (credentials by libpq's own
// conventions; `password` is not used there).
std::unique_ptr<Database> openDatabase(const QString &target, const QString &password, OpenMode mode);

} // namespace mv
