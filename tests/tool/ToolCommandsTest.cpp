/*
 * Tests the tool's commands from the outside. toolParameterValue and typedToolParameterValue turn
 * argument text into bound Values. runTool runs words, date-words, create-db and sql, and reports
 * the exit code, standard output and error output. Exit code 0 is success, 1 is input the command
 * refuses or a statement that fails, and 2 is bad usage. The ToolDatabase tests run once for each
 * engine. Each one makes a scratch database and must run create-db before any sql. The lock tests
 * then hold a DatabaseLock on the same file to show that statements which write are refused while
 * reads go on.
 */
#include "tool/ToolCommands.h"

#include "platform/storage/DatabaseLock.h"
#include "platform/values/Value.h"
#include "support/TestDatabases.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::runTool;
using test::ToolRun;

// The type comes from the shape of the text alone. A real dd.MM.yyyy date binds as a date, a whole
// number as int64, and a dot decimal as Money. An impossible date, a comma decimal and anything
// else stay text.
TEST(ToolParameters, BindsByTheShapeOfTheText) {
    struct Case {
        QString text;
        Value expected;
    };
    // Money holds ten-thousandths, so 1000.5 × 10000 = 10005000. The same scale makes 12.5 come
    // back from the database as 12.5000 further down.
    const Case cases[] = {
        {u"25.12.2007"_s, Value(QDate(2007, 12, 25))},
        {u"31.02.2007"_s, Value(u"31.02.2007"_s)}, // no such date: text
        {u"42"_s, Value(std::int64_t{42})},
        {u"-7"_s, Value(std::int64_t{-7})},
        {u"1000.5"_s, Value(Money::fromRaw(10005000))},
        {u"1000,5"_s, Value(u"1000,5"_s)},
        {u"O'Brien"_s, Value(u"O'Brien"_s)},
        {u""_s, Value(u""_s)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(toolParameterValue(c.text), c.expected) << c.text.toStdString();
}

// For words, a comma and a dot are both taken as the decimal sign, unlike parameter binding, where
// a comma keeps the text as text. Each answer ends with exactly one newline.
TEST(ToolWords, WritesAmountsAndDates) {
    struct Case {
        QStringList args;
        QString out;
    };
    const Case cases[] = {
        {{u"words"_s, u"1234,56"_s}, u"Одна тысяча двести тридцать четыре рубля 56 копеек\n"_s},
        {{u"words"_s, u"1234.56"_s}, u"Одна тысяча двести тридцать четыре рубля 56 копеек\n"_s},
        {{u"date-words"_s, u"25.12.2007"_s}, u"Двадцать пятое декабря две тысячи седьмого года\n"_s},
    };
    for (const Case &c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out);
    }
}

// Exit code 1 means the command was understood but its input could not be converted: a non-number,
// or a date not written dd.MM.yyyy. Exit code 2 means no command, a missing argument or an unknown
// command.
TEST(ToolWords, RefusesBadInputAndBadUsage) {
    EXPECT_EQ(runTool({u"words"_s, u"abc"_s}).code, 1);
    EXPECT_EQ(runTool({u"date-words"_s, u"2007-12-25"_s}).code, 1);
    EXPECT_EQ(runTool({}).code, 2);
    EXPECT_EQ(runTool({u"words"_s}).code, 2);
    EXPECT_EQ(runTool({u"frobnicate"_s}).code, 2);
}

// Each test gets its own temporary folder and password file. The environment variable pointing at
// it is set in SetUp and removed in TearDown, so no test leaves it behind for another.
class ToolDatabase : public ::testing::TestWithParam<test::Engine> {
protected:
    void SetUp() override {
        // The tool reads the shared password setting; point it at a file of
        // this test so the developer's own setting does not matter.
        ASSERT_TRUE(dir_.isValid());
        const QString passwordFile = dir_.filePath(u"database-password"_s);
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("tool-test-password\n");
        file.close();
        // The file is made readable and writable only by its owner before its path is put into the
        // environment.
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // qputenv changes the environment of this whole process, which is why TearDown must unset
        // it.
        qputenv("MORVALIS_PASSWORD_FILE", passwordFile.toUtf8());
    }
    void TearDown() override { qunsetenv("MORVALIS_PASSWORD_FILE"); }
    QTemporaryDir dir_;
};

TEST_P(ToolDatabase, CreatesDatabaseOnceAndRunsStatements) {
    test::ScratchDatabase scratch(GetParam());
    const QString &target = scratch.target();

    // The first create-db must succeed. The second, on the same target, must exit 1 with an error
    // instead of overwriting.
    ToolRun run = runTool({u"create-db"_s, target});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    run = runTool({u"create-db"_s, target});
    EXPECT_EQ(run.code, 1) << "must refuse to overwrite";
    EXPECT_FALSE(run.err.isEmpty());

    // Parameters follow the statement as NAME=text pairs. T=12.5 binds as Money by the shape rules
    // tested above.
    run = runTool({u"sql"_s, target, u"UPDATE Config SET TopSchetPage1=:T"_s, u"T=12.5"_s});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    run = runTool({u"sql"_s, target, u"INSERT INTO SprUE (UEDate, Dollar, Tec) VALUES (:D, :R, True)"_s,
                   u"D=01.02.2026"_s, u"R=76.5432"_s});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The name holds both a quote and a real tab character, so the output below can show how a tab
    // inside a value is printed.
    run = runTool({u"sql"_s, target, u"INSERT INTO SprText (Name, Info) VALUES (:N, :I)"_s,
                   u"N=O'Brien\tтаб"_s, u"I=12"_s});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    run = runTool({u"sql"_s, target, u"SELECT UEDate, Dollar, EURO, Tec FROM SprUE WHERE Tec=True"_s});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // Output is a header row and then data rows, all tab-separated. The date prints as dd.MM.yyyy
    // and the true flag as True. EURO was never set, so it prints as an empty field between two
    // tabs.
    EXPECT_EQ(run.out, u"UEDate\tDollar\tEURO\tTec\n01.02.2026\t76.5432\t\tTrue\n"_s);

    run = runTool({u"sql"_s, target, u"SELECT Name FROM SprText"_s});
    // The tab inside the value is written as a backslash and t, so it cannot be mistaken for a
    // column separator.
    EXPECT_EQ(run.out, u"Name\nO'Brien\\tтаб\n"_s);

    run = runTool({u"sql"_s, target, u"SELECT TopSchetPage1 FROM Config"_s});
    // Money always prints with four decimals: raw 125000 becomes 12.5000.
    EXPECT_EQ(run.out, u"TopSchetPage1\n12.5000\n"_s);

    // A failing statement exits 1, writes its error, and prints nothing at all, not even a header.
    run = runTool({u"sql"_s, target, u"SELECT * FROM NoSuchTable"_s});
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_TRUE(run.out.isEmpty());
}

// While the program holds its lock on a database file, the tool reads but
// does not write.
TEST_P(ToolDatabase, WritesOnlyWhenNoProgramHoldsTheDatabaseFile) {
    // Only the SQLCipher file engine has a lock file, so the server run is skipped.
    if (GetParam() != test::Engine::SQLCipher)
        GTEST_SKIP() << "a server database has no lock file";
    test::ScratchDatabase scratch(GetParam());
    const QString &target = scratch.target();
    ASSERT_EQ(runTool({u"create-db"_s, target}).code, 0);

    // This takes the same lock on the database file that the program holds while it runs.
    DatabaseLock programLock(target);
    ASSERT_EQ(programLock.acquire(), DatabaseLock::State::Acquired);
    ToolRun run = runTool({u"sql"_s, target, u"UPDATE Config SET TopSchetPage1=:T"_s, u"T=12.5"_s});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(u"открыта другой программой"_s)) << run.err.toStdString();
    run = runTool({u"sql"_s, target, u"SELECT TopSchetPage1 FROM Config"_s});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The check only needs to show that the refused update did not leave 12.5000 behind.
    EXPECT_NE(run.out, u"TopSchetPage1\n12.5000\n"_s) << "the refused write must change nothing";

    // Once the lock is released, the very same update must succeed.
    programLock.unlock();
    run = runTool({u"sql"_s, target, u"UPDATE Config SET TopSchetPage1=:T"_s, u"T=12.5"_s});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    run = runTool({u"sql"_s, target, u"SELECT TopSchetPage1 FROM Config"_s});
    EXPECT_EQ(run.out, u"TopSchetPage1\n12.5000\n"_s);
}

// What a statement does decides whether it takes the lock, not its first
// word: a WITH that deletes is refused while the program holds the file, a
// WITH that reads goes on; a PRAGMA that reports prints its rows.
TEST_P(ToolDatabase, StatementsThatWriteTakeTheLockWhateverTheirFirstWord) {
    if (GetParam() != test::Engine::SQLCipher)
        GTEST_SKIP() << "a server database has no lock file";
    test::ScratchDatabase scratch(GetParam());
    const QString &target = scratch.target();
    ASSERT_EQ(runTool({u"create-db"_s, target}).code, 0);
    // Exactly one row exists before the lock is taken. Every later count compares against it.
    ASSERT_EQ(runTool({u"sql"_s, target, u"INSERT INTO SprText (Name) VALUES (:N)"_s, u"N=один"_s}).code, 0);
    const QString count = u"SELECT count(*) AS N FROM SprText"_s;
    ASSERT_EQ(runTool({u"sql"_s, target, count}).out, u"N\n1\n"_s);

    DatabaseLock programLock(target);
    ASSERT_EQ(programLock.acquire(), DatabaseLock::State::Acquired);
    for (
        const QString &writing :
        {u"WITH doomed AS (SELECT Name FROM SprText) DELETE FROM SprText WHERE Name IN (SELECT Name FROM doomed)"_s,
         u"WITH t(n) AS (SELECT 'два') INSERT INTO SprText (Name) SELECT n FROM t"_s,
         u"PRAGMA user_version = 7"_s}) {
        const ToolRun run = runTool({u"sql"_s, target, writing});
        EXPECT_EQ(run.code, 1) << writing.toStdString();
        EXPECT_TRUE(run.err.contains(u"открыта другой программой"_s)) << run.err.toStdString();
    }
    ToolRun run =
        runTool({u"sql"_s, target, u"WITH t AS (SELECT Name FROM SprText) SELECT count(*) AS N FROM t"_s});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"N\n1\n"_s);
    run = runTool({u"sql"_s, target, u"PRAGMA integrity_check"_s});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, u"integrity_check\nok\n"_s);
    programLock.unlock();
    // With the lock gone, the count is still 1, so none of the refused statements changed the
    // table.
    EXPECT_EQ(runTool({u"sql"_s, target, count}).out, u"N\n1\n"_s) << "the refused writes changed nothing";
}

// "N:text=001" binds text, keeping the zeros a bare "N=001" would lose.
TEST_P(ToolDatabase, BindsAParameterAsTheTypeItNames) {
    test::ScratchDatabase scratch(GetParam());
    const QString &target = scratch.target();
    ASSERT_EQ(runTool({u"create-db"_s, target}).code, 0);
    // N:text=001 binds text and keeps the zeros. I=001 binds by shape as the integer 1, which is
    // what the SELECT prints.
    ToolRun run = runTool({u"sql"_s, target, u"INSERT INTO SprText (Name, Info) VALUES (:N, :I)"_s,
                           u"N:text=001"_s, u"I=001"_s});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    run = runTool({u"sql"_s, target, u"SELECT Name, Info FROM SprText"_s});
    EXPECT_EQ(run.out, u"Name\tInfo\n001\t1\n"_s);
    // Each of these is bad usage and must exit 2: no value, text that is not an int, an impossible
    // date, an unknown type, or an empty name.
    for (const QString &bad :
         {u"N:text"_s, u"N:int=x"_s, u"N:date=31.02.2026"_s, u"N:blob=1"_s, u":text=1"_s})
        EXPECT_EQ(runTool({u"sql"_s, target, u"SELECT :N"_s, bad}).code, 2) << bad.toStdString();
}

// A value is returned only when the text parses as the named type. An unparsable value or an
// unknown type gives std::nullopt. Money "12.5" is raw 125000.
TEST(ToolParameters, BindsTheNamedTypeOrNothing) {
    EXPECT_EQ(typedToolParameterValue(u"text"_s, u"001"_s), Value(u"001"_s));
    EXPECT_EQ(typedToolParameterValue(u"int"_s, u"001"_s), Value(std::int64_t{1}));
    EXPECT_EQ(typedToolParameterValue(u"money"_s, u"12.5"_s), Value(Money::fromRaw(125000)));
    EXPECT_EQ(typedToolParameterValue(u"date"_s, u"25.12.2007"_s), Value(QDate(2007, 12, 25)));
    EXPECT_EQ(typedToolParameterValue(u"int"_s, u"x"_s), std::nullopt);
    EXPECT_EQ(typedToolParameterValue(u"blob"_s, u"1"_s), std::nullopt);
}

// Every ToolDatabase test runs against both engines, and engineLabel gives each instance its name.
INSTANTIATE_TEST_SUITE_P(Engines, ToolDatabase,
                         ::testing::Values(test::Engine::SQLCipher, test::Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
