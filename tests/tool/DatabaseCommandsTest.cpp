/*
 * Runs the tool's database commands in this process against both engines. The suite is
 * parameterised over a SQLCipher file and a PostgreSQL scratch database. The fixture writes the
 * tests' password to a file named by MORVALIS_PASSWORD_FILE, so that the tool and the tests' own
 * connections open databases with the same password. newTarget hands out a fresh place for each
 * database. openInDataModule shows whether the program's data module accepts a database. Further
 * tests check usage refusals, and a copy from a file to a server and back that tableContents
 * compares row by row.
 */
#include "database/ContructDB.h"
#include "database/DMAuto.h"
#include "platform/storage/Database.h"
#include "platform/system/IniFile.h"
#include "schema/Schema.h"
#include "support/ProgramFolder.h"
#include "support/TestDatabases.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::testPassword;

using test::Engine;
using test::runTool;
using test::ToolRun;

// The tool reads the same password as the tests' own connections.
class DatabaseCommands : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile file(dir_.filePath(u"password"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(testPassword().toUtf8() + '\n');
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("MORVALIS_PASSWORD_FILE", file.fileName().toUtf8());
    }
    void TearDown() override { qunsetenv("MORVALIS_PASSWORD_FILE"); }

    // A place for a new database of the engine under test.
    QString newTarget() {
        // Files are numbered db1.mde, db2.mde and so on, so every call within one test gives a new
        // path.
        if (GetParam() == Engine::SQLCipher)
            return dir_.filePath(u"db%1.mde"_s.arg(++files_));
        // Each server database is kept in servers_ until the fixture is destroyed, so its target
        // stays usable for the rest of the test.
        servers_.push_back(std::make_unique<test::ScratchDatabase>(Engine::PostgreSQL));
        return servers_.back()->target();
    }
    QString file(const QString &name) const { return dir_.filePath(name); }

    // "" when the data module opens every table object of the database.
    static std::string openInDataModule(const QString &target) {
        // The data module finds its database through the "baza" key in the "path" section of the
        // data folder's ini file, which is why a throwaway program folder is made for each call.
        test::ProgramFolder folder(test::ProgramFolder::Content::Empty);
        IniFile(folder.dataIni()).writeString(u"path"_s, u"baza"_s, target);
        // The UI callbacks do nothing, and any question is answered with false, so nothing waits
        // for input.
        TDMA::Ui ui{[](const QString &) {}, [](const QString &) { return false; },
                    [] {
                    }};
        TDMA dm(folder.path(), ui, &testPassword);
        try {
            dm.DataModuleCreate();
        } catch (const DatabaseError &e) {
            return e.message().toStdString();
        }
        // A DatabaseError gives its message. A module that opened without one but left the table
        // inactive gives "not opened".
        return dm.ADOTBaza.isActive() ? "" : "not opened";
    }

    QTemporaryDir dir_;
    int files_ = 0;
    std::vector<std::unique_ptr<test::ScratchDatabase>> servers_;
};

// Each old layout is created, shown to be refused by the data module, upgraded, and then shown to
// open.
TEST_P(DatabaseCommands, OlderLayoutsAreUpgradedInOrderAndThenOpen) {
    for (const QString &version : {u"2.5"_s, u"3.1"_s, u"3.2"_s}) {
        SCOPED_TRACE(version.toStdString());
        const QString target = newTarget();
        ToolRun run = runTool({u"create-db"_s, target, u"--schema"_s, version});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        // Before the upgrade, the data module must refuse the old layout.
        EXPECT_NE(openInDataModule(target), "");

        run = runTool({u"upgrade"_s, target});
        ASSERT_EQ(run.code, 0) << run.err.toStdString() << run.out.toStdString();
        EXPECT_EQ(run.err, QString());
        // The items from the database's own on, in order.
        const int first = static_cast<int>(*schemaVersionNamed(version));
        qsizetype at = -1;
        for (int i = 0; i < static_cast<int>(upgradeItems().size()); ++i) {
            const qsizetype found = run.out.indexOf(upgradeItems()[static_cast<size_t>(i)].caption);
            EXPECT_EQ(found >= 0, i >= first) << i << run.out.toStdString();
            if (found >= 0) {
                // The positions must keep growing, which proves the items ran in the order
                // upgradeItems lists them.
                EXPECT_GT(found, at);
                at = found;
            }
        }
        EXPECT_EQ(openInDataModule(target), "");

        // A second upgrade finds nothing left to do, and still exits with 0.
        run = runTool({u"upgrade"_s, target});
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.out.contains(u"не нуждается в обновлении"_s)) << run.out.toStdString();
    }
}

// A statement that fails is reported, the rest still run, and the exit
// code tells.
TEST_P(DatabaseCommands, AFailingStatementIsReported) {
    const QString target = newTarget();
    ASSERT_EQ(runTool({u"create-db"_s, target, u"--schema"_s, u"3.2"_s}).code, 0);
    {
        std::unique_ptr<Database> db = openDatabase(target, testPassword(), OpenMode::OpenExisting);
        // This column is added before the upgrade runs, so one of the upgrade's statements fails
        // against the changed table.
        db->execute(u"Alter Table Baza Add Power String(10)"_s);
    }
    const ToolRun run = runTool({u"upgrade"_s, target});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(u"Пункт обновления-Alter Table Baza Add PTSVidan String(200)"_s))
        << run.err.toStdString();
    // The failure is named in err, the count shows the other statements still ran, and the exit
    // code is 1.
    EXPECT_TRUE(run.err.contains(u"Не выполнено операторов обновления: 1 из 4"_s)) << run.err.toStdString();
}

// A whole number typed for a parameter meets a text column as text, and
// what the database refuses in a statement is said in Russian only.
TEST_P(DatabaseCommands, NumbersMeetTextColumnsAndRefusalsAreRussian) {
    const QString target = newTarget();
    ASSERT_EQ(runTool({u"create-db"_s, target}).code, 0);
    {
        std::unique_ptr<Database> db = openDatabase(target, testPassword(), OpenMode::OpenExisting);
        db->setNames(schemaNames());
        // NoSprav is a text column and holds the digits as text.
        db->insertRow(u"Baza"_s, {{u"SerSprav"_s, Value(u"АБ"_s)}, {u"NoSprav"_s, Value(u"700125"_s)}});
    }
    ToolRun run = runTool(
        {u"sql"_s, target, u"SELECT SerSprav FROM Baza WHERE NoSprav = :N OR :N = NoSprav"_s, u"N=700125"_s});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"SerSprav\nАБ\n"_s);

    struct Case {
        const char *statement;
        const char *said;
    };
    // Each refusal has to begin with the Russian words given here.
    const Case refused[] = {
        {"SELECT Nothing FROM Baza", "Поле «"},
        {"SELECT * FROM Nowhere", "Таблица «"},
        {"SELECT * FROM Baza WHERE", "Ошибка в тексте запроса"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.statement);
        run = runTool({u"sql"_s, target, QString::fromUtf8(c.statement)});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.startsWith(QString::fromUtf8(c.said))) << run.err.toStdString();
        // No English wording from the engine may leak into the message.
        EXPECT_FALSE(run.err.contains(u"exist"_s) || run.err.contains(u"syntax"_s) ||
                     run.err.contains(u"no such"_s))
            << run.err.toStdString();
    }
    // Only PostgreSQL refuses to compare a text column with a bare number, so only that engine is
    // checked for the explanation.
    if (GetParam() == Engine::PostgreSQL) {
        // The server compares no number with text: the tool says why.
        run = runTool({u"sql"_s, target, u"SELECT SerSprav FROM Baza WHERE NoSprav = 700125"_s});
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err,
                  u"В запросе текст сравнивается или соединяется с числом («=»): так нельзя. Сравнивайте "
                  u"поле со значением его же типа: текст — в кавычках, число — без них\n"_s);
    }
}

// Wrong or incomplete arguments give 2: an unknown schema version, a missing target, an upgrade
// with no target, or a copy with one path. A missing source file that is otherwise well given
// gives 1.
TEST(DatabaseCommandsUsage, RefusesWhatItCannotDo) {
    QTemporaryDir dir;
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{u"create-db"_s, dir.filePath(u"a.mde"_s), u"--schema"_s, u"4.0"_s}, 2},
        {{u"create-db"_s, u"--schema"_s, u"3.1"_s}, 2},
        {{u"upgrade"_s}, 2},
        {{u"upgrade"_s, dir.filePath(u"missing.mde"_s)}, 1},
        {{u"copy"_s, dir.filePath(u"missing.mde"_s)}, 2},
        {{u"copy"_s, dir.filePath(u"missing.mde"_s), dir.filePath(u"b.mde"_s)}, 1},
    };
    for (const auto &c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.code, c.code) << c.args.join(u' ').toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    // No refused command leaves a target file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"a.mde"_s)));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"b.mde"_s)));
}

// Every row of every table, as text, sorted; the same for equal databases
// whatever engine holds them.
std::map<QString, std::vector<QString>> tableContents(const QString &target) {
    std::unique_ptr<Database> db = openDatabase(target, testPassword(), OpenMode::OpenExisting);
    db->setNames(schemaNames());
    std::map<QString, std::vector<QString>> tables;
    for (const TableDef &table : schemaTables()) {
        const ResultSet rows = db->readTable(table.name);
        std::vector<QString> &texts = tables[table.name];
        for (const std::vector<Value> &row : rows.rows) {
            QStringList cells;
            for (const ColumnDef &column : table.columns) {
                const int c = rows.columnIndex(column.name);
                // A column the table lacks and a null value each get their own marker, so neither
                // can be mistaken for empty text.
                cells << (c < 0                                  ? u"<нет поля>"_s
                          : row[static_cast<size_t>(c)].isNull() ? u"<null>"_s
                                                                 : row[static_cast<size_t>(c)].toString());
            }
            texts.push_back(cells.join(u'|'));
        }
        // Rows are sorted, so the order in which an engine returns them does not matter.
        std::sort(texts.begin(), texts.end());
    }
    return tables;
}

// A dealership moves from its workstation's file to a shared server and
// back: every row arrives unchanged, counters included.
TEST(DatabaseCopy, FileToServerAndBackKeepsEveryRow) {
    QTemporaryDir dir;
    QFile passwordFile(dir.filePath(u"password"_s));
    ASSERT_TRUE(passwordFile.open(QIODevice::WriteOnly));
    passwordFile.write(testPassword().toUtf8() + '\n');
    passwordFile.close();
    passwordFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("MORVALIS_PASSWORD_FILE", passwordFile.fileName().toUtf8());

    const QString source = dir.filePath(u"Morvalis.mde"_s);
    ASSERT_EQ(runTool({u"create-db"_s, source}).code, 0);
    {
        std::unique_ptr<Database> db = openDatabase(source, testPassword(), OpenMode::OpenExisting);
        db->setNames(schemaNames());
        // Thirty rows go in. NoSprav runs from "000000" to "000029", the day cycles through 1 to
        // 28, every third row is annulled, and the buyer's name holds guillemets and a tab.
        for (int i = 0; i < 30; ++i)
            db->insertRow(u"Baza"_s, {{u"NoSprav"_s, Value(u"%1"_s.arg(i, 6, 10, QChar(u'0')))},
                                      {u"DateDoc"_s, Value(QDate(2007, 12, 1 + i % 28))},
                                      {u"Price"_s, Value(Money::fromRaw(1234567891 + i))},
                                      {u"PrAnulir"_s, Value(i % 3 == 0)},
                                      {u"FIOPokup"_s, Value(u"Покупатель «%1»\tс табуляцией"_s.arg(i))}});
        // A deleted row leaves a gap in the counter.
        const ResultSet rows = db->readTable(u"Baza"_s);
        // Deleting the sixth row leaves a gap among the keys, which the copy has to keep rather
        // than close.
        db->deleteRow(u"Baza"_s, rows.locators[5]);
        // Info is inserted as null, so the copy has to carry null values.
        db->insertRow(u"SprText"_s, {{u"Name"_s, Value(u"без ключа"_s)}, {u"Info"_s, Value()}});
        db->insertRow(u"SprUE"_s, {{u"UEDate"_s, Value(QDate(2008, 1, 9))},
                                   {u"Dollar"_s, Value(Money::fromRaw(245678))},
                                   {u"Tec"_s, Value(true)}});
    }
    const auto original = tableContents(source);

    test::ScratchDatabase server(Engine::PostgreSQL);
    ToolRun run = runTool({u"copy"_s, source, server.target()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(tableContents(server.target()), original);

    const QString back = dir.filePath(u"back.mde"_s);
    run = runTool({u"copy"_s, server.target(), back});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(tableContents(back), original);
    // The file copy must not be readable by group or others.
    EXPECT_EQ(QFileInfo(back).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    // The copy goes on numbering after the rows it received.
    {
        std::unique_ptr<Database> db = openDatabase(back, testPassword(), OpenMode::OpenExisting);
        db->setNames(schemaNames());
        const ResultSet added = db->insertRow(u"Baza"_s, {{u"NoSprav"_s, Value(u"new"_s)}});
        // Thirty rows were inserted before one was deleted. The next key being 31 shows that the
        // counter was carried over, rather than restarted or used to refill the gap.
        EXPECT_EQ(added.rows[0][added.columnIndex(u"IDBaza"_s)], Value(31));
    }

    // A target that already holds the tables is refused and left alone.
    const QByteArray before = test::fileChecksum(back);
    // The file target refused here must keep exactly the same bytes.
    run = runTool({u"copy"_s, source, back});
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(test::fileChecksum(back), before);
    run = runTool({u"copy"_s, source, server.target()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(u"уже есть таблица"_s)) << run.err.toStdString();
    EXPECT_EQ(tableContents(server.target()), original);

    // Compaction on the server is the server's own, and changes no row.
    run = runTool({u"compact"_s, server.target()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(u"Сжатие данных выполнено на сервере"_s)) << run.out.toStdString();
    EXPECT_EQ(tableContents(server.target()), original);

    // All or nothing: a server schema holding one of the tables receives none.
    test::ScratchDatabase partial(Engine::PostgreSQL);
    // One table with a schema name sits in the target beforehand, so the copy is refused and must
    // create none of the other tables.
    partial.open()->execute(u"Create Table SprUE (X Long)"_s);
    run = runTool({u"copy"_s, source, partial.target()});
    EXPECT_EQ(run.code, 1);
    const std::vector<QString> left = partial.open()->userTables();
    ASSERT_EQ(left.size(), 1u);
    // The table name is compared in lower case, since the server may report it that way.
    EXPECT_EQ(left.front().toLower(), u"sprue"_s);
    qunsetenv("MORVALIS_PASSWORD_FILE");
}

// Each instance is named by its engine's label.
INSTANTIATE_TEST_SUITE_P(Engines, DatabaseCommands, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
