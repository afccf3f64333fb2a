/*
 * Tests the tool's backup and restore commands on an encrypted database file in a temporary
 * folder. Each test's setup writes a password file that only its owner may read and write, points
 * MORVALIS_PASSWORD_FILE at it and creates the database with that same password, so that every
 * command run in this process finds the password through the environment. Teardown unsets the
 * variable. Rows go in and come out through the tool's own sql command. File checksums show
 * whether restore replaced the database and whether it kept the state it replaced under a ".bak"
 * name.
 */
#include "tool/ToolCommands.h"

#include "database/NewDatabase.h"
#include "platform/storage/DatabaseLock.h"
#include "support/ProgramFolder.h"
#include "support/TestZip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

struct ToolResult {
    int code = -1;
    QString out;
    QString err;
};

// Both streams are flushed before returning, so out and err hold everything the command wrote.
ToolResult tool(const QStringList &args) {
    ToolResult run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = runToolCommand(args, out, err);
    out.flush();
    err.flush();
    return run;
}

class BackupCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString passwordFile = dir_.filePath(u"database-password"_s);
        QFile file(passwordFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("tool-test-password\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("MORVALIS_PASSWORD_FILE", passwordFile.toUtf8());
        // The database uses the password the file holds, so the tool's commands can open it.
        createNewDatabase(database(), u"tool-test-password"_s);
    }
    void TearDown() override { qunsetenv("MORVALIS_PASSWORD_FILE"); }
    QString database() const { return dir_.filePath(u"Morvalis.mde"_s); }
    QString path(const QString &name) const { return dir_.filePath(name); }
    void addText(const QString &name) {
        // The name is passed as the value of the named parameter N rather than spliced into the
        // statement text.
        const ToolResult run =
            tool({u"sql"_s, database(), u"INSERT INTO SprText (Name) VALUES (:N)"_s, u"N="_s + name});
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
    }
    // Sorted by name, so the same rows always give the same text to compare.
    QString texts() { return tool({u"sql"_s, database(), u"SELECT Name FROM SprText ORDER BY Name"_s}).out; }

    QTemporaryDir dir_;
};

TEST_F(BackupCommands, BackupAndRestoreGiveBackTheSameFile) {
    addText(u"первая"_s);
    const QByteArray saved = test::fileChecksum(database());
    const QString listed = texts();
    ToolResult run = tool({u"backup"_s, database(), path(u"copy.zip"_s)});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();

    // A change made after the backup gives restore something to undo.
    addText(u"вторая"_s);
    const QByteArray changed = test::fileChecksum(database());
    run = tool({u"restore"_s, path(u"copy.zip"_s), database()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(test::fileChecksum(database()), saved);
    // The file that restore replaced stays beside the database, with ".bak" appended, and still
    // holds the changed state.
    EXPECT_EQ(test::fileChecksum(database() + u".bak"_s), changed);
    EXPECT_EQ(texts(), listed);
}

TEST_F(BackupCommands, RefusalsLeaveTheDatabaseAsItWas) {
    const ToolResult made = tool({u"backup"_s, database(), path(u"copy.zip"_s)});
    ASSERT_EQ(made.code, 0) << made.err.toStdString();
    addText(u"после копии"_s);
    const QByteArray current = test::fileChecksum(database());

    // Another program holds the database.
    {
        // The lock is held here as another program would hold it; it is released when the block
        // ends, before the next case runs.
        DatabaseLock program(database());
        ASSERT_TRUE(program.tryLock());
        const ToolResult run = tool({u"restore"_s, path(u"copy.zip"_s), database()});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(u"занята другой программой"_s)) << run.err.toStdString();
    }
    // An archive with more than the database in it.
    test::writeTestZip(path(u"two.zip"_s), {{u"Morvalis.mde"_s, test::readAll(database())}, {u"x"_s, "x"}});
    ToolResult run = tool({u"restore"_s, path(u"two.zip"_s), database()});
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_EQ(test::fileChecksum(database()), current);
    // A refused restore writes no ".bak" file either.
    EXPECT_FALSE(QFile::exists(database() + u".bak"_s));

    // A file that is no database of this password is not backed up.
    createNewDatabase(path(u"other.mde"_s), u"other"_s);
    run = tool({u"backup"_s, path(u"other.mde"_s), path(u"other.zip"_s)});
    EXPECT_EQ(run.code, 1);
    EXPECT_FALSE(QFile::exists(path(u"other.zip"_s)));
    // Without a target archive the call is a usage error and gives 2, while the refusals above
    // give 1.
    EXPECT_EQ(tool({u"backup"_s, database()}).code, 2);
}

} // namespace
} // namespace mv
