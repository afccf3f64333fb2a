#pragma once

#include "platform/storage/TableDef.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace mv {

class Database;

// The statement toolkit of the schema upgrade. It is created at start-up and
// never shown; its command runs on the data module's connection, whichever
// that is at the time of the call.
//
// Each runner builds one data-definition statement by plain concatenation,
// makes it the command text and executes it. A failure of any kind (the
// column already exists, the table is missing or in use, no connection)
// does not reach the caller: it is reported through `warn` with
// runnerWarning() of the command text, and the runner returns normally.
class TFContructDB {
public:
    TFContructDB(std::function<Database *()> connection, std::function<void(const QString &)> warn);

    void ExecCreateTable(const QString &definition);
    void ExecDropTable(const QString &table);
    void ExecAddColumns(const QString &table, const QString &columns);
    void ExecDropColumns(const QString &table, const QString &columns);
    void ExecAlterColumn(const QString &table, const QString &column);

    // The text of the last statement run.
    const QString &commandText() const { return commandText_; }
    // How many statements failed since this object was made.
    int failures() const { return failures_; }

private:
    void run(QString statement);

    std::function<Database *()> connection_;
    std::function<void(const QString &)> warn_;
    QString commandText_;
    int failures_ = 0;
};

// The warning for a statement that failed.
QString runnerWarning(const QString &commandText);

// One statement of an upgrade item: add columns to a table, or change one.
struct UpgradeStatement {
    enum class Kind { AddColumns, AlterColumn };
    Kind kind = Kind::AddColumns;
    QString table;
    QString columns; // Jet column definitions, ", " between them

    // The columns the statement leaves in the table, parsed.
    std::vector<ColumnDef> columnDefs() const;
    // Runs it through its runner.
    void run(TFContructDB &runners) const;
    // Whether `db` still lacks what the statement makes: a column missing,
    // or a text column shorter than the statement makes it.
    bool neededBy(Database &db) const;
};

struct UpgradeItem {
    QString caption;
    std::vector<UpgradeStatement> statements;
};

// The upgrade items, in the order of the versions. Item 0 brings a 2.5
// database to 3.1, item 1 a 3.1 database to 3.2, item 2 a 3.2 database to
// the current layout.
const std::vector<UpgradeItem> &upgradeItems();

// Runs every statement of item `index` in order; an index out of range runs
// nothing.
void runUpgradeItem(TFContructDB &runners, int index);

// What a database of an older version lacks first: the earliest item it
// needs and one column that item adds or widens. Nothing for a database
// that needs no item.
struct UpgradeNeed {
    int item = 0;
    QString table;
    QString column;
    bool missing = true; // false: the column is there, but too narrow
};
std::optional<UpgradeNeed> firstUpgradeNeeded(Database &db);

// The older layouts a database of this system may have, and the current one.
enum class SchemaVersion { V25, V31, V32, Current };

// The version named "2.5", "3.1", "3.2" or "current".
std::optional<SchemaVersion> schemaVersionNamed(const QString &name);

// The tables of a database of `version`: the current schema less what the
// upgrade items from that version on add, with the columns they widen as
// narrow as they were.
std::vector<TableDef> schemaTablesOf(SchemaVersion version);

} // namespace mv
