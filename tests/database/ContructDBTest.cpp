/*
 * Tests the runners that change a database layout and the numbered upgrade items built from them.
 * Each runner turns its arguments into one SQL statement and runs it on the connection a callback
 * returns. When the statement fails, it passes the warning text to a second callback. The
 * SchemaUpgrade fixture builds a scratch database of a chosen layout on each engine, runs items on
 * it by index and gathers their warnings. It also opens the data module against that database to
 * see whether it refuses and which item it names. Layouts are compared as sorted "table.column
 * type size" lines, so the order of tables and columns never matters.
 */
#include "database/ContructDB.h"

#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "database/Schema.h"
#include "platform/system/IniFile.h"
#include "support/ProgramFolder.h"
#include "support/TestDatabases.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::testPassword;

using test::Engine;

// "table.column type size" for every column of every schema table as the
// database holds it, whatever the order of the columns.
std::vector<std::string> describe(const QString &table, const std::vector<ColumnDef> &columns) {
    std::vector<std::string> lines;
    lines.reserve(columns.size());
    for (const ColumnDef &c : columns)
        lines.push_back(u"%1.%2 %3 %4"_s.arg(table, c.name.toLower())
                            .arg(static_cast<int>(c.type))
                            .arg(c.size)
                            .toStdString());
    return lines;
}

// Reads back from the database every table that schemaTables() names. The sort makes two layouts
// equal whenever they hold the same columns, in any order.
std::vector<std::string> layout(Database &db) {
    std::vector<std::string> lines;
    for (const TableDef &expected : schemaTables())
        for (std::string &line : describe(expected.name, db.tableDef(expected.name).columns))
            lines.push_back(std::move(line));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Builds the same lines from definitions, so a database can be checked against the schema its
// version should have.
std::vector<std::string> layout(const std::vector<TableDef> &defs) {
    std::vector<std::string> lines;
    for (const TableDef &def : defs)
        for (std::string &line : describe(def.name, def.columns))
            lines.push_back(std::move(line));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Each row becomes the text of its cells joined by '|'. For example, a SprText row holding "Текст"
// and one empty cell gives "Текст|".
std::vector<std::string> rowsOf(Database &db, const QString &table) {
    std::vector<std::string> rows;
    for (const std::vector<Value> &row : db.readTable(table).rows) {
        QStringList cells;
        for (const Value &value : row)
            cells << value.toString();
        rows.push_back(cells.join(u'|').toStdString());
    }
    return rows;
}

// A database of one layout on one engine, with the runners on a connection
// to it and the warnings they give.
class SchemaUpgrade : public ::testing::TestWithParam<Engine> {
protected:
    // The connection is dropped before the old scratch database is replaced, so it never outlives
    // the database it is open on.
    void make(SchemaVersion version) {
        db_.reset();
        scratch_ = std::make_unique<test::ScratchDatabase>(GetParam());
        db_ = scratch_->open();
        createSchema(*db_, version);
    }
    // The tests also call this with -1 and expect no warning and no change.
    void runItem(int index) { runUpgradeItem(runners_, index); }
    // Returns the warnings gathered since the last call and empties the list, so each check sees
    // only the warnings of the steps just before it.
    std::vector<std::string> takeWarnings() { return std::exchange(warnings_, {}); }

    // The data module as the program opens it on this database: the message
    // of its refusal, or "" when every table object opened.
    std::string openInDataModule() {
        // The folder's Data.ini points the data module at this scratch database. The UI callbacks
        // show nothing, and its question callback always answers false.
        test::ProgramFolder folder(test::ProgramFolder::Content::Empty);
        IniFile(folder.dataIni()).writeString(u"path"_s, u"baza"_s, scratch_->target());
        TDMA::Ui ui{[](const QString &) {}, [](const QString &) { return false; },
                    [] {
                    }};
        TDMA dm(folder.path(), ui, &testPassword);
        try {
            // When the data module refuses to open, it throws a DatabaseError whose message names
            // what is missing, such as the caption of an upgrade item or a column.
            dm.DataModuleCreate();
        } catch (const DatabaseError &e) {
            return e.message().toStdString();
        }
        // When nothing was thrown, the main table must be open.
        EXPECT_TRUE(dm.ADOTBaza.isActive());
        return {};
    }

    std::unique_ptr<test::ScratchDatabase> scratch_;
    std::unique_ptr<Database> db_;
    std::vector<std::string> warnings_;
    // runners_ is built while db_ is still null, so it reaches the connection through a callback
    // rather than a pointer kept at construction. This way it follows each database that make()
    // opens.
    TFContructDB runners_{[this] { return db_.get(); },
                          [this](const QString &warning) {
                              warnings_.push_back(warning.toStdString());
                          }};
};

// This is the exact warning a runner gives for a statement; the check at the end of the next test
// shows its form for a Create Table.
std::string warningFor(const QString &statement) {
    return runnerWarning(statement).toStdString();
}

// With no connection, each runner still records its full statement in commandText and gives one
// warning for it.
TEST(ContructDB, RunnersBuildTheirStatementAndWarnWithoutAConnection) {
    std::vector<std::string> warnings;
    TFContructDB runners([] { return nullptr; },
                         [&](const QString &warning) { warnings.push_back(warning.toStdString()); });
    // Each case pairs a runner call with the statement it should build. For example,
    // ExecAddColumns("Baza", "A Long, B Date") gives "Alter Table Baza Add A Long, B Date".
    const struct {
        std::function<void()> call;
        QString statement;
    } cases[] = {
        {[&] { runners.ExecCreateTable(u"Extra (Name String(20))"_s); },
         u"Create Table Extra (Name String(20))"_s},
        {[&] { runners.ExecDropTable(u"Extra"_s); }, u"Drop Table Extra"_s},
        {[&] { runners.ExecAddColumns(u"Baza"_s, u"A Long, B Date"_s); },
         u"Alter Table Baza Add A Long, B Date"_s},
        {[&] { runners.ExecDropColumns(u"Baza"_s, u"A, B"_s); }, u"Alter Table Baza Drop A, B"_s},
        {[&] { runners.ExecAlterColumn(u"Baza"_s, u"Rama String(30)"_s); },
         u"Alter Table Baza Alter Column Rama String(30)"_s},
    };
    for (const auto &c : cases) {
        c.call();
        EXPECT_EQ(runners.commandText(), c.statement);
        ASSERT_FALSE(warnings.empty());
        EXPECT_EQ(warnings.back(), warningFor(c.statement));
    }
    // Exactly one warning per case, with none added by any other step.
    EXPECT_EQ(warnings.size(), std::size(cases));
    EXPECT_EQ(warnings.front(), "Пункт обновления-Create Table Extra (Name String(20))-не выполнен.\r\n"
                                "возможно, программа не нуждается в этом пункте обновления.");
}

// The table Extra starts with 2 columns, grows to 4 and loses Day, leaving 3; Name is widened to
// 40. The second drop finds no table, so it gives one warning.
TEST_P(SchemaUpgrade, RunnersCarryOutTheirStatements) {
    make(SchemaVersion::Current);
    runners_.ExecCreateTable(u"Extra (IDExtra Counter, Name String(20))"_s);
    runners_.ExecAddColumns(u"Extra"_s, u"Amount Currency, Day Date"_s);
    runners_.ExecAlterColumn(u"Extra"_s, u"Name String(40)"_s);
    runners_.ExecDropColumns(u"Extra"_s, u"Day"_s);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{});
    const TableDef extra = db_->tableDef(u"Extra"_s);
    ASSERT_EQ(extra.columns.size(), 3u);
    EXPECT_EQ(extra.column(u"Name"_s)->size, 40);
    EXPECT_EQ(extra.column(u"Amount"_s)->type, FieldType::Money);
    runners_.ExecDropTable(u"Extra"_s);
    runners_.ExecDropTable(u"Extra"_s);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{warningFor(u"Drop Table Extra"_s)});
}

// Each older layout reaches the current one through the items from its own
// on, keeps its rows, and only then opens in the data module; before, the
// data module names the item to run first.
TEST_P(SchemaUpgrade, OlderLayoutsReachTheCurrentOneByTheItemsInOrder) {
    // Each layout is paired with the index of the first item it needs: 2.5 starts at item 0, 3.1
    // at item 1 and 3.2 at item 2.
    const struct {
        SchemaVersion version;
        int firstItem;
    } versions[] = {{SchemaVersion::V25, 0}, {SchemaVersion::V31, 1}, {SchemaVersion::V32, 2}};
    for (const auto &v : versions) {
        SCOPED_TRACE(v.firstItem);
        make(v.version);
        // Before the upgrade, the fresh database must match the schema of its own version.
        EXPECT_EQ(layout(*db_), layout(schemaTablesOf(v.version)));
        db_->insertRow(u"Baza"_s,
                       {{u"NoSprav"_s, Value(u"000001"_s)}, {u"NoDvig"_s, Value(u"ДВС-0123456789"_s)}});
        db_->insertRow(u"SprText"_s, {{u"Name"_s, Value(u"Текст"_s)}});

        // The data module refuses, and its message contains the caption of the first item this
        // layout needs.
        const std::string refusal = openInDataModule();
        const std::string item = upgradeItems()[static_cast<size_t>(v.firstItem)].caption.toStdString();
        EXPECT_NE(refusal.find(item), std::string::npos) << refusal;

        // Runs every item from the first one needed through to the last, in order.
        for (int i = v.firstItem; i < static_cast<int>(upgradeItems().size()); ++i)
            runItem(i);
        EXPECT_EQ(takeWarnings(), std::vector<std::string>{});
        EXPECT_EQ(layout(*db_), layout(schemaTables()));
        // The rows are kept; the added columns are empty.
        const ResultSet after = db_->readTable(u"Baza"_s);
        ASSERT_EQ(after.rows.size(), 1u);
        EXPECT_EQ(after.rows[0][after.columnIndex(u"NoDvig"_s)], Value(u"ДВС-0123456789"_s));
        EXPECT_TRUE(after.rows[0][after.columnIndex(u"PTSVidan"_s)].isNull());
        EXPECT_EQ(rowsOf(*db_, u"SprText"_s), std::vector<std::string>{"Текст|"});
        // The widened columns take thirty characters.
        db_->insertRow(u"Baza"_s,
                       {{u"NoDvig"_s, Value(QString(30, u'7'))}, {u"Rama"_s, Value(QString(30, u'8'))}});
        // After the upgrade the data module opens, even with the widened values just stored.
        EXPECT_EQ(openInDataModule(), "");
    }
}

// Each item on a current database: the statements that add columns fail,
// each with its warning naming the full statement, and nothing changes;
// widening to the width the columns already have changes nothing either.
TEST_P(SchemaUpgrade, EachItemOnACurrentDatabaseChangesNothing) {
    make(SchemaVersion::Current);
    db_->insertRow(u"Baza"_s, {{u"NoSprav"_s, Value(u"000001"_s)}, {u"NoDvig"_s, Value(u"ДВС-1"_s)}});
    const auto before = layout(*db_);
    const std::vector<std::string> rows = rowsOf(*db_, u"Baza"_s);

    // Item 0 adds three groups of columns that a current database already has, so each of its
    // three statements fails and warns.
    runItem(0);
    EXPECT_EQ(
        takeWarnings(),
        (std::vector<std::string>{
            warningFor(u"Alter Table SprKlient Add RukDolgKlient String(50), RukNameKlient String(150), "
                       u"RukUstavKlient String(150)"_s),
            warningFor(u"Alter Table Firm Add PassportSer String(10), PassportNom String(10), "
                       u"PassportVidan String(150)"_s),
            warningFor(u"Alter Table Config Add TopPTSPage1 Currency, LeftPTSPage1 Currency"_s),
        }));
    // Item 1 gives no warning here.
    runItem(1);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{});
    runItem(2);
    const std::vector<std::string> warnings = takeWarnings();
    // Item 2 has four statements, and each one fails because its columns exist; the warnings come
    // in statement order.
    ASSERT_EQ(warnings.size(), 4u);
    for (size_t i = 0; i < warnings.size(); ++i) {
        const UpgradeStatement &statement = upgradeItems()[2].statements[i];
        EXPECT_EQ(warnings[i], warningFor(u"Alter Table Baza Add "_s + statement.columns));
    }
    // Neither item 3 nor index -1 gives a warning.
    runItem(3);
    runItem(-1);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{});
    EXPECT_EQ(layout(*db_), before);
    EXPECT_EQ(rowsOf(*db_, u"Baza"_s), rows);
    EXPECT_EQ(openInDataModule(), "");
}

// Item 2 run first on a 2.5 database adds its columns; the data module then
// still asks for item 0; item 2 again only warns; the rest in order finish.
TEST_P(SchemaUpgrade, ItemsOutOfOrderAndTwice) {
    // A 2.5 layout gets item 2 before items 0 and 1.
    make(SchemaVersion::V25);
    runItem(2);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{});
    const std::string refusal = openInDataModule();
    EXPECT_NE(refusal.find(upgradeItems()[0].caption.toStdString()), std::string::npos) << refusal;
    // The refusal names both item 0 and RukDolgKlient, one of the columns item 0 adds.
    EXPECT_NE(refusal.find("RukDolgKlient"), std::string::npos) << refusal;

    const auto once = layout(*db_);
    // A second run of item 2 fails all four statements and leaves the layout as it was.
    runItem(2);
    EXPECT_EQ(takeWarnings().size(), 4u);
    EXPECT_EQ(layout(*db_), once);

    // Items 0 and 1 still apply afterwards, and the data module then opens.
    runItem(0);
    runItem(1);
    EXPECT_EQ(takeWarnings(), std::vector<std::string>{});
    EXPECT_EQ(openInDataModule(), "");
}

// A statement that adds several columns adds all of them or none: one
// column already there makes the whole statement fail, and the item's other
// statements still run.
TEST_P(SchemaUpgrade, AFailingStatementAddsNoneOfItsColumns) {
    // Power already exists on Baza before item 2 runs, and item 2's first statement also adds it,
    // so only that statement fails.
    make(SchemaVersion::V32);
    db_->execute(u"Alter Table Baza Add Power String(10)"_s);
    runItem(2);
    const std::vector<std::string> warnings = takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], warningFor(u"Alter Table Baza Add "_s + upgradeItems()[2].statements[0].columns));
    const TableDef baza = db_->tableDef(u"Baza"_s);
    // Of the first statement's columns, only Power is present; the others were not added.
    for (const ColumnDef &column : upgradeItems()[2].statements[0].columnDefs())
        EXPECT_EQ(baza.column(column.name) != nullptr, column.name == u"Power") << column.name.toStdString();
    // Statements 1 to 3 were still run, so all their columns are present.
    for (size_t s = 1; s < 4; ++s)
        for (const ColumnDef &column : upgradeItems()[2].statements[s].columnDefs())
            EXPECT_NE(baza.column(column.name), nullptr) << column.name.toStdString();
    const std::string refusal = openInDataModule();
    // The refusal names PTSVidan, a column left out along with the rest of the failed first
    // statement.
    EXPECT_NE(refusal.find("PTSVidan"), std::string::npos) << refusal;
}

// Runs every SchemaUpgrade test once on SQLCipher and once on PostgreSQL, each labelled by
// engineLabel.
INSTANTIATE_TEST_SUITE_P(Engines, SchemaUpgrade, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
