// Backup and restore under faults: a restore after a crash, archives written
// over the database, access to the files, what killed runs leave behind,
// archive bombs.
#include "rules/Backup.h"
#include "shell/BackupMenu.h"

#include "compactor/Compactor.h"
#include "database/NewDatabase.h"
#include "platform/storage/Database.h"
#include "platform/storage/DatabaseFile.h"
#include "platform/system/HeldFile.h"
#include "platform/system/ZipArchive.h"
#include "rules/BackupFiles.h"
#include "support/KilledWriter.h"
#include "support/OpenDataModule.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"
#include "support/TestZip.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::fileChecksum;
using test::readAll;
using test::runTool;
using test::testPassword;
using test::ToolRun;
using test::writeAll;

unsigned modeOf(const QString &path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// The tool reads the test's password from a file of its own.
class CareFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const QString passwordFile = scratch_.filePath(u"database-password"_s);
        writeAll(passwordFile, testPassword().toUtf8() + '\n');
        ASSERT_TRUE(QFile::setPermissions(passwordFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("MORVALIS_PASSWORD_FILE", QFile::encodeName(passwordFile));
    }
    void TearDown() override { qunsetenv("MORVALIS_PASSWORD_FILE"); }

    QString database() const { return folder_.databasePath(); }
    QString data() const { return folder_.dataDir(); }
    QString archive(const QString &name) const { return scratch_.filePath(name); }

    // `count` rows of about `size` bytes added in one transaction to a table
    // of padding (the file grows; its pages change).
    void addRows(int count, int size = 200, const char *tag = "row") {
        const QByteArray sql = "CREATE TABLE IF NOT EXISTS Filler (Tag TEXT, Note TEXT); "
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                               QByteArray::number(count) + ") INSERT INTO Filler SELECT '" + tag +
                               " ' || i, hex(randomblob(" + QByteArray::number(size / 2) + ")) FROM n";
        rawExec(database(), sql);
    }
    static void rawExec(const QString &path, const QByteArray &sql) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        const QByteArray key = testPassword().toUtf8();
        sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
        char *error = nullptr;
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // The padding as stored: each row's tag and length.
    static QStringList rows(const QString &path) {
        auto db = openDatabase(path, testPassword(), OpenMode::OpenExisting);
        QStringList out;
        for (const auto &row : db->query(u"SELECT Tag, length(Note) FROM Filler ORDER BY rowid"_s).rows)
            out << row.at(0).toString() + u' ' + row.at(1).toString();
        return out;
    }
    static QString integrity(const QString &path) {
        auto db = openDatabase(path, testPassword(), OpenMode::OpenExisting);
        return db->query(u"PRAGMA integrity_check"_s).rows.at(0).at(0).toString();
    }

    test::ProgramFolder folder_;
    QTemporaryDir scratch_;
};

class RestoreAfterACrash : public CareFixture {};

// A write killed half-way leaves the database with a hot journal. The
// restore rolls it back into the previous file before it replaces it: the
// restored database reads, and the ".bak" is the last committed state.
TEST_F(RestoreAfterACrash, RollsTheKilledWriteBackAndLeavesNoJournalBesideTheNewFile) {
    const struct {
        const char *how;
        bool throughTheTool;
    } cases[] = {{"morvalis-tool restore", true}, {"restore candidate", false}};
    addRows(400);
    ASSERT_EQ(runTool({u"backup"_s, database(), archive(u"copy.zip"_s)}).code, 0);
    const QStringList saved = rows(database());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // More rows after the backup, then a big UPDATE killed half-way.
        addRows(600, 300, "after");
        const QStringList committed = rows(database());
        test::killWriteHalfWay(database(), testPassword(), "UPDATE Filler SET Note = Note || Note");
        ASSERT_TRUE(isHotJournal(journalPathOf(database())));

        if (c.throughTheTool) {
            const ToolRun run = runTool({u"restore"_s, archive(u"copy.zip"_s), database()});
            ASSERT_EQ(run.code, 0) << run.err.toStdString();
        } else {
            RestoreCandidate candidate(archive(u"copy.zip"_s), database(), testPassword());
            candidate.install();
        }
        EXPECT_FALSE(QFile::exists(journalPathOf(database())));
        EXPECT_EQ(rows(database()), saved);
        EXPECT_EQ(integrity(database()), u"ok"_s);
        // The copy kept is whole: every committed row, none of the killed write.
        const QString bak = database() + u".bak"_s;
        EXPECT_EQ(integrity(bak), u"ok"_s);
        EXPECT_EQ(rows(bak), committed);
    }
}

class BackupTarget : public CareFixture {};

// An archive is written over an archive only: never over the database, a
// link to it, another database or a document.
TEST_F(BackupTarget, RefusesTheDatabaseAndAnyFileThatIsNoArchive) {
    const QString plain = archive(u"plain.db"_s);
    writeAll(plain, QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
    const QString document = archive(u"report.pdf"_s);
    writeAll(document, "%PDF-1.4 the user's document");
    const QString link = archive(u"link.zip"_s);
    ASSERT_TRUE(QFile::link(database(), link));
    const QString other = archive(u"other.mde"_s);
    createNewDatabase(other, testPassword());

    const QByteArray before = fileChecksum(database());
    for (const QString &target : {database(), link, plain, document, other}) {
        SCOPED_TRACE(target.toStdString());
        const QByteArray was = fileChecksum(target);
        const ToolRun run = runTool({u"backup"_s, database(), target});
        EXPECT_EQ(run.code, 1);
        EXPECT_FALSE(run.out.contains(u"Данные сохранены"_s)) << run.out.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        EXPECT_EQ(fileChecksum(target), was);
        EXPECT_EQ(fileChecksum(database()), before);
    }
    EXPECT_TRUE(runTool({u"backup"_s, database(), database()}).err.contains(u"на место самой базы данных"_s));
    EXPECT_TRUE(runTool({u"backup"_s, database(), document}).err.contains(u"не является архивом ZIP"_s));

    // An earlier archive and an empty file are replaced.
    for (const QString &name : {u"earlier.zip"_s, u"empty.zip"_s}) {
        if (name == u"earlier.zip")
            ASSERT_EQ(runTool({u"backup"_s, database(), archive(name)}).code, 0);
        else
            writeAll(archive(name), {});
        const ToolRun run = runTool({u"backup"_s, database(), archive(name)});
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(ZipReader(archive(name)).members().size(), 1u);
    }
}

// "Сохранить" asks before an archive of the chosen name is replaced.
TEST(BackupMenuTarget, AsksBeforeReplacingAnExistingArchive) {
    test::OpenDataModule data(test::Engine::SQLCipher);
    ScriptedDialogService dialogs;
    QTemporaryDir archives;
    const QString made = archives.filePath(u"copy.zip"_s);
    writeAll(made, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    const QByteArray earlier = readAll(made);
    const QString question = u"Файл «%1» уже существует. Заменить его новым архивом?"_s.arg(made);

    dialogs.queueSaveFileName(archives.filePath(u"copy"_s));
    dialogs.queueAnswer(DialogService::Answer::No, question);
    backUpFromMenu(dialogs, nullptr, data.dm(), QDate(2007, 12, 25));
    EXPECT_EQ(readAll(made), earlier);
    EXPECT_EQ(dialogs.calls().size(), 2u);

    dialogs.queueSaveFileName(archives.filePath(u"copy"_s));
    dialogs.queueAnswer(DialogService::Answer::Yes, question);
    dialogs.queueAnswer(DialogService::Answer::Yes, u"Данные успешно сохранены !"_s);
    backUpFromMenu(dialogs, nullptr, data.dm(), QDate(2007, 12, 25));
    EXPECT_NE(readAll(made), earlier);
    EXPECT_EQ(ZipReader(made).members().size(), 1u);
    dialogs.expectAllConsumed();
}

class DatabaseAccess : public CareFixture {};

// The database is its owner's alone whatever the umask: after a restore (and
// its ".bak"), a copy and a compaction.
TEST_F(DatabaseAccess, StaysWithItsOwnerThroughRestoreCopyAndCompaction) {
    ASSERT_EQ(runTool({u"backup"_s, database(), archive(u"copy.zip"_s)}).code, 0);
    EXPECT_EQ(modeOf(archive(u"copy.zip"_s)), 0600u);
    const mode_t saved = ::umask(0);
    ::chmod(QFile::encodeName(database()).constData(), 0666);

    const ToolRun restored = runTool({u"restore"_s, archive(u"copy.zip"_s), database()});
    EXPECT_EQ(restored.code, 0) << restored.err.toStdString();
    EXPECT_EQ(modeOf(database()), 0600u);
    EXPECT_EQ(modeOf(database() + u".bak"_s), 0600u);

    const ToolRun copied = runTool({u"copy"_s, database(), archive(u"copy.mde"_s)});
    EXPECT_EQ(copied.code, 0) << copied.err.toStdString();
    EXPECT_EQ(modeOf(archive(u"copy.mde"_s)), 0600u);

    ::chmod(QFile::encodeName(database()).constData(), 0644);
    compactDatabaseFile(database(), testPassword());
    EXPECT_EQ(modeOf(database()), 0600u);
    ::umask(saved);
}

class Leftovers : public CareFixture {};

// A backup and a restore killed half-way leave their temporary files; the
// next run removes them, but not those a run still at work holds.
TEST_F(Leftovers, KilledBackupAndRestoreLeaveFilesTheNextRunRemoves) {
    // Enough data that the kill comes while the file is written.
    addRows(20000, 1000);
    const QString folder = scratch_.path();
    ASSERT_EQ(runTool({u"backup"_s, database(), archive(u"good.zip"_s)}).code, 0);
    const QByteArray current = fileChecksum(database());

    ASSERT_TRUE(test::killWhenFileAppears(QStringLiteral(MORVALIS_TOOL_BINARY),
                                          {u"backup"_s, database(), archive(u"killed.zip"_s)}, folder,
                                          u"killed.zip.*.part"_s));
    ASSERT_EQ(QDir(folder).entryList({u"killed.zip.*.part"_s}).size(), 1);
    EXPECT_FALSE(QFile::exists(archive(u"killed.zip"_s)));
    const HeldFile atWork(folder, u"another.zip.XXXXXX.part"_s);

    ToolRun run = runTool({u"backup"_s, database(), archive(u"next.zip"_s)});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(QDir(folder).entryList({u"killed.zip.*"_s}).isEmpty());
    EXPECT_TRUE(QFile::exists(atWork.path()));

    ASSERT_TRUE(test::killWhenFileAppears(QStringLiteral(MORVALIS_TOOL_BINARY),
                                          {u"restore"_s, archive(u"good.zip"_s), database()}, data(),
                                          u"Morvalis.mde.*.restore"_s));
    EXPECT_EQ(fileChecksum(database()), current);
    ASSERT_EQ(QDir(data()).entryList({u"Morvalis.mde.*.restore"_s}).size(), 1);

    // What a killed compaction leaves: a super-journal no journal names now.
    writeAll(database() + u"-mj1A2B3C9D4"_s, "left behind");
    run = runTool({u"restore"_s, archive(u"good.zip"_s), database()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(QDir(data()).entryList({u"Morvalis.mde.*"_s, u"Morvalis.mde-*"_s}),
              QStringList{u"Morvalis.mde.bak"_s});

    writeAll(database() + u"-mj0F0F0F90A"_s, "left behind");
    compactDatabaseFile(database(), testPassword());
    EXPECT_FALSE(QFile::exists(database() + u"-mj0F0F0F90A"_s));
}

// An archive bomb is refused by the sizes its directory declares, before a
// byte is unpacked, naming the bound.
TEST_F(Leftovers, AnArchiveBombIsRefusedBeforeAnythingIsUnpacked) {
    const QString bomb = archive(u"bomb.zip"_s);
    test::writeTestZip(bomb, {{u"Morvalis.mde"_s, QByteArray(48 << 20, '\0'), false, false, false}});
    ASSERT_LT(QFileInfo(bomb).size(), 1 << 20);
    const QByteArray before = fileChecksum(database());
    try {
        RestoreCandidate candidate(bomb, database(), testPassword());
        ADD_FAILURE() << "the bomb was taken for a database";
    } catch (const Error &e) {
        EXPECT_TRUE(e.userMessage().contains(u"почти не сжимается"_s)) << e.userMessage().toStdString();
        EXPECT_TRUE(e.userMessage().contains(u"48 МБ"_s)) << e.userMessage().toStdString();
    }
    EXPECT_EQ(fileChecksum(database()), before);
    EXPECT_EQ(QDir(data()).entryList(QDir::Files), QStringList{u"Morvalis.mde"_s});

    // A real backup is well within the bound.
    ASSERT_EQ(runTool({u"backup"_s, database(), archive(u"real.zip"_s)}).code, 0);
    EXPECT_TRUE(implausibleDatabaseMember(ZipReader(archive(u"real.zip"_s)).members().front()).isEmpty());
}

} // namespace
} // namespace mv
