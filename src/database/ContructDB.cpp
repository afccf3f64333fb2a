/*
 * Runs the schema upgrade's data-definition statements and describes the upgrade itself.
 * TFContructDB builds each statement by concatenation, runs it on whatever connection its callback
 * yields at that moment, and turns any failure into a counted warning. upgradeItems() is one fixed
 * table of statements in version order. needOf compares a statement's parsed columns with the
 * table a database stores, to find the first thing lacking. schemaTablesOf works backwards from
 * the current schema to an older layout by undoing items.
 */
#include "database/ContructDB.h"

#include "platform/storage/Database.h"
#include "platform/storage/JetSql.h"
#include "schema/Schema.h"

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The width of the engine, chassis, body and frame numbers before item 1
// widened them.
constexpr int NarrowNumberWidth = 20;

} // namespace

TFContructDB::TFContructDB(std::function<Database *()> connection, std::function<void(const QString &)> warn)
    : connection_(std::move(connection)), warn_(std::move(warn)) {}

void TFContructDB::ExecCreateTable(const QString &definition) {
    run(u"Create Table "_s + definition);
}

void TFContructDB::ExecDropTable(const QString &table) {
    run(u"Drop Table "_s + table);
}

// The column list goes in verbatim, so "Firm" with "A String(10), B String(10)" becomes one
// statement adding both columns.
void TFContructDB::ExecAddColumns(const QString &table, const QString &columns) {
    run(u"Alter Table "_s + table + u" Add "_s + columns);
}

void TFContructDB::ExecDropColumns(const QString &table, const QString &columns) {
    run(u"Alter Table "_s + table + u" Drop "_s + columns);
}

void TFContructDB::ExecAlterColumn(const QString &table, const QString &column) {
    run(u"Alter Table "_s + table + u" Alter Column "_s + column);
}

void TFContructDB::run(QString statement) {
    // Stored before anything can fail, so a failed statement stays readable through commandText()
    // and feeds the warning.
    commandText_ = std::move(statement);
    try {
        // The callback is asked on every call, so a replaced connection is used; an empty callback
        // and a null connection both count as a failure.
        Database *db = connection_ ? connection_() : nullptr;
        if (db == nullptr)
            throw DatabaseError(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
        // One statement is one change: a statement that adds several
        // columns adds all of them or none.
        if (db->inTransaction()) {
            // Inside the caller's transaction the statement joins it, and the caller's commit or
            // rollback decides its fate.
            db->execute(commandText_);
        } else {
            Transaction transaction(*db);
            db->execute(commandText_);
            // Reached only when execute returns, so a throwing statement is never committed.
            transaction.commit();
        }
    } catch (const std::exception &) {
        // Counted even without a warn callback, and nothing is rethrown.
        ++failures_;
        if (warn_)
            warn_(runnerWarning(commandText_));
    }
}

QString runnerWarning(const QString &commandText) {
    // For "Alter Table Firm Add X" the text reads "Пункт обновления-Alter Table Firm Add X-не
    // выполнен." followed by the hint line.
    return u"Пункт обновления-"_s + commandText +
           u"-не выполнен.\r\nвозможно, программа не нуждается в этом пункте обновления."_s;
}

std::vector<ColumnDef> UpgradeStatement::columnDefs() const {
    std::vector<ColumnDef> defs;
    // Split on commas with empty pieces dropped, then trimmed, so "A String(10), B Date" gives two
    // definitions.
    for (const QString &definition : columns.split(u',', Qt::SkipEmptyParts))
        defs.push_back(parseJetColumnDef(definition.trimmed()));
    return defs;
}

void UpgradeStatement::run(TFContructDB &runners) const {
    // Any kind other than AddColumns hands the whole column text to ExecAlterColumn.
    if (kind == Kind::AddColumns)
        runners.ExecAddColumns(table, columns);
    else
        runners.ExecAlterColumn(table, columns);
}

namespace {

// The first column `statement` would add or widen in `db`.
std::optional<UpgradeNeed> needOf(const UpgradeStatement &statement, Database &db) {
    TableDef stored;
    try {
        stored = db.tableDef(statement.table);
    } catch (const DatabaseError &) {
        // A table that cannot be read counts as needed, with no column named; the item number is
        // filled in by the caller.
        return UpgradeNeed{0, statement.table, QString(), true}; // no table: running it says so
    }
    for (const ColumnDef &column : statement.columnDefs()) {
        const ColumnDef *have = stored.column(column.name);
        // Columns are checked in their listed order, so the first missing one is reported, under
        // the table name the database stores.
        if (have == nullptr)
            return UpgradeNeed{0, stored.name, column.name, true};
        // Only AlterColumn looks at type and width: a stored NoDvig of String(20) against
        // String(30) is a need with missing false, while for AddColumns any existing column
        // satisfies it.
        if (statement.kind == UpgradeStatement::Kind::AlterColumn &&
            (have->type != column.type || have->size < column.size))
            return UpgradeNeed{0, stored.name, column.name, false};
    }
    return std::nullopt;
}

} // namespace

bool UpgradeStatement::neededBy(Database &db) const {
    return needOf(*this, db).has_value();
}

// Items and their statements are scanned in order, so the earliest item wins: a 3.1 database
// passes item 0 and stops at item 1 on NoDvig being 20 wide.
std::optional<UpgradeNeed> firstUpgradeNeeded(Database &db) {
    const std::vector<UpgradeItem> &items = upgradeItems();
    for (size_t i = 0; i < items.size(); ++i)
        for (const UpgradeStatement &statement : items[i].statements)
            if (std::optional<UpgradeNeed> need = needOf(statement, db)) {
                need->item = static_cast<int>(i);
                return need;
            }
    return std::nullopt;
}

const std::vector<UpgradeItem> &upgradeItems() {
    using Kind = UpgradeStatement::Kind;
    // Built once, on the first call. The item order must match SchemaVersion, because
    // schemaTablesOf uses the enum value as the first item to undo.
    static const std::vector<UpgradeItem> items = {
        {u"Обновление с 2.5... -> 3.1..."_s,
         {{Kind::AddColumns, u"SprKlient"_s,
           u"RukDolgKlient String(50), RukNameKlient String(150), RukUstavKlient String(150)"_s},
          {Kind::AddColumns, u"Firm"_s,
           u"PassportSer String(10), PassportNom String(10), PassportVidan String(150)"_s},
          {Kind::AddColumns, u"Config"_s, u"TopPTSPage1 Currency, LeftPTSPage1 Currency"_s}}},
        {u"Обновление с 3.1... -> 3.2..."_s,
         {{Kind::AlterColumn, u"Baza"_s, u"NoDvig String(30)"_s},
          {Kind::AlterColumn, u"Baza"_s, u"NoShaccy String(30)"_s},
          {Kind::AlterColumn, u"Baza"_s, u"NoKuzov String(30)"_s},
          {Kind::AlterColumn, u"Baza"_s, u"Rama String(30)"_s}}},
        {u"Обновление с 3.2... -> 3.3..."_s,
         {{Kind::AddColumns, u"Baza"_s,
           u"PTSVidan String(200), Kateg String(5), Power String(10), MassaOutGruz String(10), "
           u"MaxMassa String(10), OsobOtmetTranzit String(50), FirmCreate String(50), "
           u"NameDocSobstv String(100), SerDocSobstv String(10), NoDocSobstv String(10), "
           u"DateDocSobstv Date"_s},
          {Kind::AddColumns, u"Baza"_s,
           u"VidDocSobstv String(150), TSGoTo String(100), DolgFace String(100), OsobOtmetPTS String(200), "
           u"SvidRegName String(50), SvidRegSer String(10), SvidRegNo String(20), RegZnak String(20), "
           u"RegDate Date, VidanGBDD String(150), AbSnatUchet String(150)"_s},
          {Kind::AddColumns, u"Baza"_s,
           u"DateSnatUchet Date, INNPokup String(12), KPPPokup String(10), RSPokup String(20), "
           u"BankPokup String(200), KSPokup String(20), BikPokup String(9), TelPokup String(20), "
           u"RukDolgPokup String(50), RukNamePokup String(150), RukUstavPokup String(150)"_s},
          {Kind::AddColumns, u"Baza"_s,
           u"INNProd String(12), KPPProd String(10), RSProd String(20), BankProd String(200), "
           u"KSProd String(20), BikProd String(9), TelProd String(20), RukDolgProd String(50), "
           u"RukNameProd String(150), RukUstavProd String(150)"_s}}},
    };
    return items;
}

void runUpgradeItem(TFContructDB &runners, int index) {
    const std::vector<UpgradeItem> &items = upgradeItems();
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    // Each statement runs even when an earlier one failed, since runners only warn.
    for (const UpgradeStatement &statement : items[static_cast<size_t>(index)].statements)
        statement.run(runners);
}

std::optional<SchemaVersion> schemaVersionNamed(const QString &name) {
    // Numbers must match exactly, while "current" ignores case; any other name, "3.3" included,
    // gives nothing.
    if (name == u"2.5")
        return SchemaVersion::V25;
    if (name == u"3.1")
        return SchemaVersion::V31;
    if (name == u"3.2")
        return SchemaVersion::V32;
    if (name.compare(u"current"_s, Qt::CaseInsensitive) == 0)
        return SchemaVersion::Current;
    return std::nullopt;
}

std::vector<TableDef> schemaTablesOf(SchemaVersion version) {
    std::vector<TableDef> tables = schemaTables();
    // Traced: V25 undoes items 0 to 2, V32 only item 2, and Current starts at 3, which equals the
    // item count, so it removes nothing.
    const int firstMissingItem = static_cast<int>(version); // V25 lacks item 0 on, V31 item 1 on...
    const std::vector<UpgradeItem> &items = upgradeItems();
    for (int i = firstMissingItem; i < static_cast<int>(items.size()); ++i) {
        for (const UpgradeStatement &statement : items[static_cast<size_t>(i)].statements) {
            auto table = std::find_if(tables.begin(), tables.end(), [&](const TableDef &t) {
                return t.name.compare(statement.table, Qt::CaseInsensitive) == 0;
            });
            // Tables are matched ignoring case, and a statement naming a table absent from the
            // current schema is skipped.
            if (table == tables.end())
                continue;
            for (const ColumnDef &def : statement.columnDefs()) {
                auto column =
                    std::find_if(table->columns.begin(), table->columns.end(), [&](const ColumnDef &c) {
                        return c.name.compare(def.name, Qt::CaseInsensitive) == 0;
                    });
                if (column == table->columns.end())
                    continue;
                // Added columns are removed; widened ones keep their type and get width 20 back,
                // so V31 shows Baza.NoDvig as 20 wide and without PTSVidan.
                if (statement.kind == UpgradeStatement::Kind::AddColumns)
                    table->columns.erase(column);
                else
                    column->size = NarrowNumberWidth;
            }
        }
    }
    return tables;
}

} // namespace mv
