/*
 * Drives the backup and restore commands end to end against a real data module. backUpFromMenu and
 * restoreFromMenu take the user's choices from a ScriptedDialogService, which queues file names
 * and answers and records each dialog shown so the test can check it afterwards. On the SQLCipher
 * fixture a backup leaves the open database byte for byte as it was. A restore puts those bytes
 * back, keeps the replaced file as .bak and drops the connection. Further cases cover cancelling,
 * a table of refused archives, a lock held by another program, an open write transaction, the main
 * window's handling of restore, and the same round trip on a PostgreSQL server.
 */
#include "shell/Backup.h"

#include "database/NewDatabase.h"
#include "database/Schema.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/system/IniFile.h"
#include "shell/Startup.h"
#include "shell/ZastavU.h"
#include "support/OpenDataModule.h"
#include "support/ProgramFolder.h"
#include "support/ScriptedDialogService.h"
#include "support/TestZip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using test::fileChecksum;
using test::OpenDataModule;
using test::readAll;
using test::TestZipMember;
using test::writeAll;
using test::writeTestZip;

// Every restore test queues this text with its answer, so each one pins the exact warning shown
// before data is replaced.
const QString Warning =
    u"ВНИМАНИЕ! После восстановления текущие данные заменяются данными из архива. Восстановить?"_s;

// Each date becomes day, month and two-digit year run together after the prefix: 25 Dec 2007 gives
// 251207, and 9 Jul 1999 gives 090799.
TEST(BackupNames, DefaultArchiveNameDropsTheDotsAndTheCentury) {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const struct {
        QDate date;
        QString name;
    } cases[] = {
        {QDate(2007, 12, 25), u"Auto251207"_s},
        {QDate(2010, 2, 1), u"Auto010210"_s},
        {QDate(1999, 7, 9), u"Auto090799"_s},
    };
    // On a failure the ISO date is printed, so the failing case can be told apart.
    for (const auto &c : cases)
        EXPECT_EQ(defaultArchiveName(c.date, russian), c.name) << c.date.toString(Qt::ISODate).toStdString();
    // ".zip" is appended whatever the chosen name ends with.
    EXPECT_EQ(archiveFileName(u"/x/Auto251207.zip"_s), u"/x/Auto251207.zip.zip"_s);
    // A bare name just gains the extension; archiveFileName never looks for an existing .zip, as
    // the line above shows.
    EXPECT_EQ(archiveFileName(u"/x/copy"_s), u"/x/copy.zip"_s);
}

// Each test gets a freshly opened SQLCipher data module, an empty temporary folder for archives
// and a dialog service with empty queues.
class BackupTest : public ::testing::Test {
protected:
    BackupTest() : data_(Engine::SQLCipher) {}

    TDMA &dm() { return data_.dm(); }
    QString dbPath() { return data_.folder().databasePath(); }
    QString archive(const QString &name) const { return archives_.filePath(name); }
    // The files of the data folder but the lock the open data module holds.
    QStringList dataFiles() {
        // Sorted by name, so comparing against a literal list does not depend on directory order.
        QStringList files = QDir(data_.folder().dataDir()).entryList(QDir::Files, QDir::Name);
        files.removeAll(u"Morvalis.mde.lock"_s);
        return files;
    }
    // The password the fixture's database was made with; restoreFromMenu needs it to open the
    // database inside an archive.
    QString password() const { return QString::fromUtf16(test::TestPassword); }

    // Always uses KodColor 1, so two calls give two rows that differ only in name and IDColor.
    void addColour(const QString &name) {
        dm().ADOCommand(u"INSERT INTO SprColor (KodColor, NameColor) VALUES (1, :n)"_s,
                        {{u"n"_s, Value(name)}});
    }
    // Ordered by IDColor, so two lists compare the whole table before and after a restore.
    QStringList colours() {
        QStringList out;
        for (const auto &row :
             dm().ADOConnection()->query(u"SELECT NameColor FROM SprColor ORDER BY IDColor"_s).rows)
            out << row.front().toString();
        return out;
    }
    // Backs up through the menu command under the name `name` (".zip" is added).
    void backUp(const QString &name) {
        // The queue order must match the order backUpFromMenu asks: first the save dialog, then
        // the success message answered with Yes.
        dialogs_.queueSaveFileName(archive(name));
        dialogs_.queueAnswer(DialogService::Answer::Yes, u"Данные успешно сохранены !"_s);
        // A fixed date keeps the suggested file name predictable (Auto251207).
        backUpFromMenu(dialogs_, nullptr, dm(), QDate(2007, 12, 25));
    }
    // Queues the archive to open and then Ok to the warning, and returns what restoreFromMenu
    // reports.
    bool restore(const QString &archivePath) {
        dialogs_.queueOpenFileName(archivePath);
        dialogs_.queueAnswer(DialogService::Answer::Ok, Warning);
        return restoreFromMenu(dialogs_, nullptr, dm(), password());
    }

    OpenDataModule data_;
    QTemporaryDir archives_;
    ScriptedDialogService dialogs_;
};

TEST_F(BackupTest, BackupOfTheOpenDatabaseRestoresTheSameBytesAndRows) {
    addColour(u"Красный"_s);
    const QStringList saved = colours();
    const QByteArray before = fileChecksum(dbPath());
    // The name already ends in .zip, which shows the extension is added again: the file made is
    // Auto251207.zip.zip.
    backUp(u"Auto251207.zip"_s);

    const std::vector<ScriptedDialogService::Call> &calls = dialogs_.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, u"Сохранение базы данных склада"_s);
    // The save dialog suggests the dated default name inside the data folder, with no extension.
    EXPECT_EQ(calls[0].path, QDir(data_.folder().dataDir()).filePath(u"Auto251207"_s));
    EXPECT_EQ(calls[0].filter, u"архив данных zip|*.zip"_s);
    EXPECT_EQ(calls[1].kind, DialogService::Kind::Information);
    EXPECT_EQ(calls[1].buttons, DialogService::Buttons::Yes);
    // The archive is beside the chosen name, ".zip" appended; the database
    // and its connection are as they were.
    const QString made = archive(u"Auto251207.zip.zip"_s);
    ASSERT_TRUE(QFile::exists(made));
    EXPECT_TRUE(dm().isConnected());
    // Backing up neither closes the connection nor touches the database file.
    EXPECT_EQ(fileChecksum(dbPath()), before);
    // The member is the encrypted file: no plaintext header in the archive.
    EXPECT_FALSE(readAll(made).contains("SQLite format 3"));

    addColour(u"Синий"_s);
    const QByteArray changed = fileChecksum(dbPath());
    dialogs_.clearCalls();
    // The second colour has changed the file, so the restore must bring back the bytes saved at
    // backup time.
    EXPECT_TRUE(restore(made));
    // For opening, the dialog suggests only the prefix Auto in the data folder, not the dated name
    // used for saving.
    EXPECT_EQ(dialogs_.calls().at(0).path, QDir(data_.folder().dataDir()).filePath(u"Auto"_s));
    EXPECT_EQ(dialogs_.calls().at(1).kind, DialogService::Kind::Warning);
    EXPECT_EQ(dialogs_.calls().at(1).buttons, DialogService::Buttons::OkCancel);
    // A successful restore leaves the data module disconnected; the data sets must be reopened
    // before any query.
    EXPECT_FALSE(dm().isConnected());
    EXPECT_EQ(fileChecksum(dbPath()), before);
    // The replaced database is kept as .bak with the state just before the restore, second colour
    // included.
    EXPECT_EQ(fileChecksum(dbPath() + u".bak"_s), changed);
    EXPECT_EQ(dataFiles(), (QStringList{u"Morvalis.mde"_s, u"Morvalis.mde.bak"_s}));

    // Reopening is needed because the restore dropped the connection; afterwards only the first
    // colour is there.
    dm().OpenDataSets();
    EXPECT_EQ(colours(), saved);
    // Fails if any queued answer was left unused, so a dialog the code skipped shows up here.
    dialogs_.expectAllConsumed();
}

TEST_F(BackupTest, CancellingChangesNothingAndKeepsTheConnection) {
    const QByteArray before = fileChecksum(dbPath());
    // An empty file name is how the scripted dialog reports a cancelled save; no further dialog
    // may follow it.
    dialogs_.queueSaveFileName(QString());
    backUpFromMenu(dialogs_, nullptr, dm(), QDate(2007, 12, 25));
    dialogs_.queueOpenFileName(QString());
    // A cancelled open returns false rather than throwing.
    EXPECT_FALSE(restoreFromMenu(dialogs_, nullptr, dm(), password()));

    backUp(u"copy"_s);
    // Both the Cancel button and closing the warning window must count as no.
    for (DialogService::Answer answer : {DialogService::Answer::Cancel, DialogService::Answer::Closed}) {
        dialogs_.queueOpenFileName(archive(u"copy.zip"_s));
        dialogs_.queueAnswer(answer, Warning);
        EXPECT_FALSE(restoreFromMenu(dialogs_, nullptr, dm(), password()));
    }
    EXPECT_TRUE(dm().isConnected());
    EXPECT_EQ(fileChecksum(dbPath()), before);
    // No .bak or temporary file is left, because nothing was replaced.
    EXPECT_EQ(dataFiles(), QStringList{u"Morvalis.mde"_s});
    // Only the archive made by backUp exists; the refused restores wrote nothing to the archive
    // folder.
    EXPECT_EQ(QDir(archives_.path()).entryList(QDir::Files), QStringList{u"copy.zip"_s});
    dialogs_.expectAllConsumed();
}

// Every archive that is not a whole backup of a database of this system is
// refused before anything is replaced: the database stays byte for byte, the
// data folder holds no leftover and the program keeps its connection.
TEST_F(BackupTest, HostileArchivesAreRefusedWithTheDatabaseUnchanged) {
    // Raw bytes rather than a checksum, so each case can compare the file exactly and reuse these
    // bytes as archive members.
    const QByteArray database = readAll(dbPath());
    backUp(u"good"_s);
    const QByteArray good = readAll(archive(u"good.zip"_s));

    QTemporaryDir scratch;
    const QString otherPassword = scratch.filePath(u"other.mde"_s);
    // A database of this system made under another password, to show the key is checked and not
    // just the file format.
    createNewDatabase(otherPassword, u"another password"_s);
    const QString plain = scratch.filePath(u"plain.mde"_s);
    {
        // No key: a plain file of the engine.
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(plain).constData(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE Config (x INT); INSERT INTO Config VALUES (1)", nullptr, nullptr,
                     nullptr);
        sqlite3_close(raw);
    }
    // Confirms the file really is unencrypted before it is used as a case.
    ASSERT_TRUE(readAll(plain).startsWith("SQLite format 3"));
    QByteArray damaged = database;
    damaged[200] ^= 0x55; // the first page no longer authenticates

    // Builds the common archive with a single member.
    const auto member = [](const QString &name, const QByteArray &data) {
        return std::vector<TestZipMember>{{name, data}};
    };
    const struct {
        const char *name;
        std::vector<TestZipMember> members; // when raw is empty
        QByteArray raw = {};
    } cases[] = {
        {"empty file", {}, QByteArray("")},
        {"not a zip", {}, QByteArray("PK but not really an archive at all")},
        {"truncated", {}, good.left(good.size() - 40)},
        {"no members", {}, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')},
        {"two members", {{u"Morvalis.mde"_s, database}, {u"readme.txt"_s, "x"}}},
        {"parent folder", member(u"../Morvalis.mde"_s, database)},
        {"absolute path", member(u"/tmp/Morvalis.mde"_s, database)},
        {"inside a folder", member(u"Data/Morvalis.mde"_s, database)},
        {"another name", member(u"Other.mde"_s, database)},
        {"link", {{u"Morvalis.mde"_s, "/etc/passwd", true}}},
        {"encrypted zip", {{u"Morvalis.mde"_s, database, false, true}}},
        {"empty member", member(u"Morvalis.mde"_s, {})},
        {"another password", member(u"Morvalis.mde"_s, readAll(otherPassword))},
        {"plain database", member(u"Morvalis.mde"_s, readAll(plain))},
        {"random bytes", member(u"Morvalis.mde"_s, QByteArray(8192, 'r'))},
        {"damaged database", member(u"Morvalis.mde"_s, damaged)},
    };
    // Each case writes its own numbered archive, so nothing left by one case can be taken for the
    // next.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = archive(u"case%1.zip"_s.arg(++n));
        // Only a null raw array selects writeTestZip. The empty-file case therefore uses
        // QByteArray(""), which is empty but not null, so it is written as a zero-length file.
        if (c.raw.isNull())
            writeTestZip(path, c.members);
        else
            writeAll(path, c.raw);
        dialogs_.clearCalls();
        // Refusals throw Error out of restoreFromMenu rather than returning false as a cancel
        // does.
        EXPECT_THROW(restore(path), Error);
        // After every case the database is unchanged, no .bak or partial file remains and the
        // connection stays open.
        EXPECT_EQ(readAll(dbPath()), database);
        EXPECT_EQ(dataFiles(), QStringList{u"Morvalis.mde"_s});
        EXPECT_TRUE(dm().isConnected());
    }

    // A member whose checksum fails (stored, one byte changed).
    const QString crc = archive(u"crc.zip"_s);
    writeTestZip(crc, member(u"Morvalis.mde"_s, database));
    QByteArray bytes = readAll(crc);
    // Searches for 64 bytes taken from offset 2048 to find the stored copy of the database inside
    // the archive; if no match is found the assertion stops the test.
    const qsizetype at = bytes.indexOf(database.mid(2048, 64));
    ASSERT_GT(at, 0);
    // Flipping a single bit keeps the zip structure intact, so only the member's checksum can
    // catch the change.
    bytes[at] ^= 0x01;
    writeAll(crc, bytes);
    EXPECT_THROW(restore(crc), Error);
    EXPECT_EQ(readAll(dbPath()), database);
    EXPECT_EQ(dataFiles(), QStringList{u"Morvalis.mde"_s});
}

TEST_F(BackupTest, RestoreIsRefusedWhileAnotherProgramHoldsTheDatabase) {
    backUp(u"good"_s);
    addColour(u"Зеленый"_s);
    // With the connection closed, the refusal can come only from the lock taken below.
    dm().closeConnection();
    const QByteArray database = readAll(dbPath());
    // Takes the database lock as another program would; tryLock must succeed or the test proves
    // nothing.
    DatabaseLock other(dbPath());
    ASSERT_TRUE(other.tryLock());
    {
        // Calls RestoreCandidate directly, without dialogs. The block ends the candidate before
        // the folder is checked, so anything it leaves behind when destroyed would show up in
        // dataFiles.
        RestoreCandidate candidate(archive(u"good.zip"_s), dbPath(), password());
        try {
            candidate.install();
            ADD_FAILURE() << "the restore went ahead";
        } catch (const Error &e) {
            // e.what() prints the technical message if the user message does not match.
            EXPECT_TRUE(e.userMessage().contains(u"занята другой программой"_s)) << e.what();
        }
    }
    EXPECT_EQ(readAll(dbPath()), database);
    // Nothing but the holder's lock file is beside the database.
    EXPECT_EQ(dataFiles(), QStringList{u"Morvalis.mde"_s});
}

TEST_F(BackupTest, BackupWaitsForNoWriteHalfWay) {
    // Holds a write transaction open on the same connection; backUpDatabase must refuse with an
    // Error and leave no partial archive.
    Transaction writing(*dm().ADOConnection());
    EXPECT_THROW(backUpDatabase(dbPath(), archive(u"x.zip"_s), dm().ADOConnection()), Error);
    EXPECT_FALSE(QFile::exists(archive(u"x.zip"_s)));
}

// Through the main window: a confirmed restore ends the program at once,
// without the exit question and without saving the window's colour; a
// refused one shows the reason and the program goes on with its database.
TEST(BackupMenu, RestoreEndsTheProgramAtOnceAndARefusalKeepsItRunning) {
    test::ProgramFolder folder;
    ScriptedDialogService dialogs;
    Startup::Settings settings;
    settings.programDir = folder.path();
    settings.password = [] {
        return QString::fromUtf16(test::TestPassword);
    };
    // No splash pause, so startup does not slow the test.
    settings.splashPause = {};
    // The process id makes the single-instance name unique, so parallel runs of the suite do not
    // collide.
    settings.instanceName = u"MorvalisBackupTest-%1"_s.arg(QCoreApplication::applicationPid());
    Startup startup(dialogs, settings);
    ASSERT_TRUE(startup.create());
    TZastav &main = startup.zastav();
    // Counts closedForGood to tell a program that has ended from one that goes on.
    QSignalSpy ended(&main, &TZastav::closedForGood);
    QTemporaryDir archives;

    dialogs.queueSaveFileName(archives.filePath(u"copy"_s));
    dialogs.queueAnswer(DialogService::Answer::Yes, u"Данные успешно сохранены !"_s);
    main.trigger(TZastav::Command::BackUp);

    const QString twoMembers = archives.filePath(u"two.zip"_s);
    // Two members are refused, as in the refused-archive cases; the second Ok answers the error
    // box.
    writeTestZip(twoMembers, {{u"Morvalis.mde"_s, "a"}, {u"b"_s, "b"}});
    dialogs.queueOpenFileName(twoMembers);
    dialogs.queueAnswer(DialogService::Answer::Ok, Warning);
    dialogs.queueAnswer(DialogService::Answer::Ok);
    main.trigger(TZastav::Command::Restore);
    EXPECT_EQ(dialogs.calls().back().kind, DialogService::Kind::Error);
    EXPECT_TRUE(startup.dataModule().isConnected());
    EXPECT_EQ(ended.count(), 0);

    // A changed colour that must not reach the ini file when the restore ends the program.
    main.setBackgroundColour(QColor(1, 2, 3));
    dialogs.clearCalls();
    dialogs.queueOpenFileName(archives.filePath(u"copy.zip"_s));
    dialogs.queueAnswer(DialogService::Answer::Ok, Warning);
    main.trigger(TZastav::Command::Restore);
    EXPECT_EQ(ended.count(), 1);
    // Only the open dialog and the warning are shown: neither the exit question nor a success
    // message follows a confirmed restore.
    EXPECT_EQ(dialogs.calls().size(), 2u) << dialogs.messages().join(u'|').toStdString();
    EXPECT_FALSE(IniFile(folder.dataIni()).value(u"Zastav"_s, u"Color"_s).has_value());
    dialogs.expectAllConsumed();
}

// On the server the archive holds an encrypted database file with a
// snapshot of every table; restoring it gives the server those rows back.
TEST(BackupOnServer, BackupAndRestoreGiveBackTheSameRows) {
    OpenDataModule data(Engine::PostgreSQL);
    ScriptedDialogService dialogs;
    QTemporaryDir archives;
    const QString password = QString::fromUtf16(test::TestPassword);
    // Reads through its own database handle opened from DbPath rather than through the data
    // module's connection.
    auto colours = [&] {
        std::unique_ptr<Database> db = openDatabase(data.dm().DbPath(), password, OpenMode::OpenExisting);
        QStringList out;
        for (const auto &row : db->query(u"SELECT IDColor, NameColor FROM SprColor ORDER BY IDColor"_s).rows)
            out << row[0].toString() + u' ' + row[1].toString();
        return out;
    };
    // This row goes into the snapshot. The later DELETE removes rows with KodColor under 5 and the
    // insert adds KodColor 100, so a correct restore must both bring rows back and drop one.
    data.dm().ADOCommand(u"INSERT INTO SprColor (KodColor, NameColor) VALUES (99, 'Изумрудный')"_s);
    const QStringList saved = colours();

    dialogs.queueSaveFileName(archives.filePath(u"server"_s));
    dialogs.queueAnswer(DialogService::Answer::Yes, u"Данные успешно сохранены !"_s);
    backUpFromMenu(dialogs, nullptr, data.dm(), QDate(2007, 12, 25));
    // On the server the suggested name is also placed in the module's DataDir.
    EXPECT_EQ(dialogs.calls().at(0).path, QDir(data.dm().DataDir()).filePath(u"Auto251207"_s));
    const QString made = archives.filePath(u"server.zip"_s);
    ASSERT_TRUE(QFile::exists(made));
    EXPECT_FALSE(readAll(made).contains("SQLite format 3"));
    EXPECT_TRUE(data.dm().isConnected());

    data.dm().ADOCommand(u"DELETE FROM SprColor WHERE KodColor < 5"_s);
    data.dm().ADOCommand(u"INSERT INTO SprColor (KodColor, NameColor) VALUES (100, 'Лишний')"_s);
    ASSERT_NE(colours(), saved);

    dialogs.queueOpenFileName(made);
    dialogs.queueAnswer(DialogService::Answer::Ok, Warning);
    // On the server a confirmed restore also reports true.
    EXPECT_TRUE(restoreFromMenu(dialogs, nullptr, data.dm(), password));
    EXPECT_EQ(colours(), saved);
    // The program starts again on the restored tables, numbering on.
    data.dm().OpenDataSets();
    EXPECT_TRUE(data.dm().ADOTSprColor.isActive());
    const ResultSet added = data.db().insertRow(u"SprColor"_s, {{u"NameColor"_s, Value(u"Новый"_s)}});
    // Numbering goes on after the restored rows: with 5 saved rows numbered 1 to 5, the new row
    // gets IDColor 6.
    EXPECT_EQ(added.rows[0][added.columnIndex(u"IDColor"_s)].toString(), QString::number(saved.size() + 1));
    dialogs.expectAllConsumed();
}

// An archive that is not a database of this system leaves the server's
// tables as they were.
TEST(BackupOnServer, ARefusedArchiveChangesNothing) {
    OpenDataModule data(Engine::PostgreSQL);
    ScriptedDialogService dialogs;
    QTemporaryDir archives;
    const QString bogus = archives.filePath(u"bogus.zip"_s);
    // 8192 bytes of 'x' are not a database, so the restore must throw before any server table is
    // touched.
    writeTestZip(bogus, {TestZipMember{u"Morvalis.mde"_s, QByteArray(8192, 'x')}});
    dialogs.queueOpenFileName(bogus);
    dialogs.queueAnswer(DialogService::Answer::Ok, Warning);
    const std::size_t before = data.db().readTable(u"SprColor"_s).rows.size();
    EXPECT_THROW(restoreFromMenu(dialogs, nullptr, data.dm(), QString::fromUtf16(test::TestPassword)), Error);
    EXPECT_TRUE(data.dm().isConnected());
    EXPECT_EQ(data.db().readTable(u"SprColor"_s).rows.size(), before);
}

TEST(BackupOnServer, CompactionRunsOnTheServerAndTheProgramGoesOn) {
    OpenDataModule data(Engine::PostgreSQL);
    ScriptedDialogService dialogs;
    // The window reads its ini path from the data folder; setDataModule gives it the module and a
    // source for the password.
    TZastav zastav(dialogs, [&] { return data.folder().dataIni(); });
    zastav.setDataModule(data.dm(), [] { return QString::fromUtf16(test::TestPassword); });
    bool started = false;
    // The starter only records a call, so the test can check that compaction on the server
    // launches no outside process.
    zastav.setProcessStarter([&](const QString &, const QStringList &, const QString &) { started = true; });
    QSignalSpy ended(&zastav, &TZastav::closedForGood);
    // Single-button message boxes are acknowledged automatically, so the one message can be read
    // back.
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    zastav.show();
    zastav.trigger(TZastav::Command::Compact);
    ASSERT_EQ(dialogs.messages().size(), 1) << dialogs.messages().join(u'|').toStdString();
    // The message names the server command that was run and ends with the number of schema tables
    // it covered.
    EXPECT_TRUE(dialogs.messages()[0].contains(u"VACUUM ANALYZE"_s)) << dialogs.messages()[0].toStdString();
    EXPECT_TRUE(dialogs.messages()[0].endsWith(u"таблиц: %1."_s.arg(schemaTables().size())))
        << dialogs.messages()[0].toStdString();
    EXPECT_FALSE(started);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(data.dm().isConnected());
}

} // namespace
} // namespace mv
