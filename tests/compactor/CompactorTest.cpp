// The compactor on a real database of the program: a smaller file with the
// same rows and password, and a source left exactly as it was whenever the
// compaction does not go through.
#include "compactor/Compactor.h"

#include "platform/storage/DatabaseLock.h"
#include "platform/storage/SqlCipherDatabase.h"
#include "support/ProgramFolder.h"
#include "support/TestDatabases.h"
#include "tool/ToolCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <thread>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::testPassword;

using test::ProgramFolder;

// Every table's rows as text, to compare a file before and after.
std::map<QString, QStringList> fileContents(const QString &path) {
    // Opens the existing file with the test password. Each table's rows become their cells joined
    // by '|', in the order readTable returns them, so two equal maps mean the same tables holding
    // the same rows in the same order.
    auto db = openSqlCipherDatabase(path, testPassword(), OpenMode::OpenExisting);
    std::map<QString, QStringList> all;
    for (const QString &table : db->userTables()) {
        QStringList &rows = all[table];
        for (const auto &row : db->readTable(table).rows) {
            QStringList cells;
            for (const Value &v : row)
                cells << v.toString();
            rows << cells.join(u'|');
        }
    }
    return all;
}

qint64 userVersion(const QString &path) {
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key = testPassword().toUtf8();
    sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    const qint64 version = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return version;
}

// Files in the folder matching mdb*.tmp*, journals included. The tests expect this list to be
// empty after every run that cleans up.
QStringList temporaryFiles(const QString &folder) {
    return QDir(folder).entryList({u"mdb*.tmp*"_s}, QDir::Files);
}

class Compactor : public ::testing::Test {
protected:
    // `rows` rows of padding in a table of their own and a firm, then most of
    // the padding deleted: free pages the compaction gives back.
    void fill(int rows) {
        auto db = openSqlCipherDatabase(database(), testPassword(), OpenMode::OpenExisting);
        db->execute(u"Create Table Junk (ID Counter, Keep Long, Note String(250))"_s);
        // All inserts and the delete are committed together.
        db->begin();
        // Every tenth row is kept (i % 10 == 0), so fill(3000) leaves 300 rows, fill(200) leaves
        // 20 and fill(100) leaves 10.
        for (int i = 0; i < rows; ++i)
            db->execute(u"Insert Into Junk (Keep, Note) Values (:k, :n)"_s,
                        {{u"k"_s, Value(std::int64_t{i % 10 == 0 ? 1 : 0})},
                         {u"n"_s, Value(u"строка %1 "_s.arg(i) + QString(200, u'ж'))}});
        db->execute(u"Delete From Junk Where Keep = 0"_s);
        db->commit();
    }
    QString database() const { return folder_.databasePath(); }

    // A fresh program folder for each test; database() is the file inside it that gets compacted.
    ProgramFolder folder_;
};

TEST_F(Compactor, WritesASmallerFileWithTheSameRowsPasswordAndVersion) {
    fill(3000);
    const auto before = fileContents(database());
    const qint64 version = userVersion(database());
    const qint64 size = QFileInfo(database()).size();
    // 3000 rows filled, every tenth kept: 300.
    ASSERT_EQ(before.at(u"Junk"_s).size(), 300);

    const CompactResult result = compactDatabaseFile(database(), testPassword());

    EXPECT_EQ(result.path, QFileInfo(database()).absoluteFilePath());
    EXPECT_EQ(result.sizeBefore, size);
    // Only 300 of the 3000 padding rows remain, so the file must shrink below a third of its size
    // before the run.
    EXPECT_LT(result.sizeAfter, size / 3);
    EXPECT_EQ(QFileInfo(database()).size(), result.sizeAfter);
    EXPECT_EQ(fileContents(database()), before);
    EXPECT_EQ(userVersion(database()), version);
    // A successful run leaves no temporary file and no lock behind.
    EXPECT_TRUE(temporaryFiles(folder_.dataDir()).isEmpty());
    EXPECT_FALSE(DatabaseLock::isInUse(database()));
}

// Temporary files a killed compactor left are removed by the next run; one
// a compactor still at work holds (on another database of the folder) and
// files that only look alike stay.
TEST_F(Compactor, RemovesTheTemporaryFilesOfKilledRuns) {
    const QDir data(folder_.dataDir());
    // mdb1A2B.tmp, its journal and mdbF.tmp are expected to be removed. mdbC0DE.tmp is held by a
    // lock below, and mdbNOTE.tmp and mdb12345.tmp must stay.
    for (const QString &name : {u"mdb1A2B.tmp"_s, u"mdb1A2B.tmp-journal"_s, u"mdbF.tmp"_s, u"mdbC0DE.tmp"_s,
                                u"mdbNOTE.tmp"_s, u"mdb12345.tmp"_s})
        folder_.writeFile(u"Data/"_s + name, "left behind");
    // An exclusive, non-blocking flock on this file stands for a compactor still at work. A file
    // locked this way must survive the run.
    const int held = ::open(QFile::encodeName(data.filePath(u"mdbC0DE.tmp"_s)).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    // The lock is released only after the run, so the compactor finds it held for the whole run.
    compactDatabaseFile(database(), testPassword());
    ::close(held);
    // entryList returns the names sorted, so the expected list is in sorted order.
    EXPECT_EQ(temporaryFiles(folder_.dataDir()),
              (QStringList{u"mdb12345.tmp"_s, u"mdbC0DE.tmp"_s, u"mdbNOTE.tmp"_s}));
}

TEST(CompactorName, IsFoundWithoutRegardToCaseAndTheTrailingBlank) {
    ProgramFolder folder(ProgramFolder::Content::Empty);
    folder.writeFile(u"Data/Morvalis.mde"_s, "x");
    const QString data = folder.dataDir();
    const QString found = QDir(data).filePath(u"Morvalis.mde"_s);
    struct Case {
        QString folder;
        QString name;
        QString expected;
    };
    // The folder part of a name is taken literally and only the file name is matched without
    // regard to case. So "data/morvalis.mde " under the program folder resolves to a lower-case
    // "data" path, while "Data/..." finds the file. A name with no match, such as "other.mde ", is
    // kept with its trailing blank dropped.
    const Case cases[] = {
        {data, u"morvalis.mde "_s, found},
        {data, u"MORVALIS.MDE"_s, found},
        {data, u"Morvalis.mde"_s, found},
        {folder.path(), u"data/morvalis.mde "_s, QDir(folder.path()).filePath(u"data/morvalis.mde"_s)},
        {folder.path(), u"Data/morvalis.mde "_s, found},
        {data, found, found}, // an absolute path
        {data, u"other.mde "_s, QDir(data).filePath(u"other.mde"_s)},
    };
    // Both sides go through cleanPath, so a separator spelled differently does not fail an equal
    // path.
    for (const Case &c : cases)
        EXPECT_EQ(QDir::cleanPath(resolveDatabaseName(c.folder, c.name)), QDir::cleanPath(c.expected))
            << c.name.toStdString();
}

TEST_F(Compactor, RefusesWhileAnotherProgramHoldsTheDatabase) {
    fill(100);
    const QByteArray checksum = test::fileChecksum(database());
    // This DatabaseLock plays the main program that still has the database open.
    DatabaseLock program(database());
    ASSERT_TRUE(program.tryLock());
    try {
        // The compactor waits 300 ms for the lock, then gives up with InUse. Its message names the
        // holder's process id, which here is this test's own.
        compactDatabaseFile(database(), testPassword(), {.lockTimeoutMs = 300, .onStep = {}});
        FAIL() << "compacted a database in use";
    } catch (const CompactError &e) {
        EXPECT_EQ(e.kind(), CompactError::Kind::InUse);
        EXPECT_TRUE(e.userMessage().contains(u"открыта другой программой"_s)) << e.what();
        EXPECT_TRUE(e.userMessage().contains(QString::number(QCoreApplication::applicationPid())))
            << e.what();
    }
    // A refused run leaves the file byte for byte as it was, with no temporary file.
    EXPECT_EQ(test::fileChecksum(database()), checksum);
    EXPECT_TRUE(temporaryFiles(folder_.dataDir()).isEmpty());
}

// The program that started the compactor is still ending: the compaction
// waits for it to let go.
TEST_F(Compactor, WaitsForAProgramThatIsEnding) {
    fill(100);
    DatabaseLock program(database());
    ASSERT_TRUE(program.tryLock());
    // The holder lets go after 400 ms, well inside the 10 s timeout, so the compactor has to wait
    // for the lock rather than fail at once.
    std::thread ending([&program] {
        QThread::msleep(400);
        program.unlock();
    });
    EXPECT_NO_THROW(compactDatabaseFile(database(), testPassword(), {.lockTimeoutMs = 10000, .onStep = {}}));
    ending.join();
    // fill(100) keeps every tenth row, so 10 rows remain after compaction.
    EXPECT_EQ(fileContents(database()).at(u"Junk"_s).size(), 10);
}

// A failure at any point before the rename, the rename's own included
// (a folder that stops taking changes), leaves the source as it was.
TEST_F(Compactor, AFailureAtAnyStepLeavesTheSourceUntouched) {
    fill(200);
    const QByteArray checksum = test::fileChecksum(database());
    // onStep is called at each named step, and throwing from it makes the run fail at that point.
    // Each step is tried in turn against the same source.
    for (CompactStep failAt :
         {CompactStep::Locked, CompactStep::Exported, CompactStep::Checked, CompactStep::Replacing}) {
        const auto stop = [failAt](CompactStep s) {
            if (s == failAt)
                throw CompactError(CompactError::Kind::Failed, u"остановлено"_s);
        };
        EXPECT_THROW(compactDatabaseFile(database(), testPassword(), {.lockTimeoutMs = 0, .onStep = stop}),
                     CompactError)
            << static_cast<int>(failAt);
        // After each failure the checksum, the absence of temporary files and the released lock
        // are checked, so the next round starts from the same state.
        EXPECT_EQ(test::fileChecksum(database()), checksum) << static_cast<int>(failAt);
        EXPECT_TRUE(temporaryFiles(folder_.dataDir()).isEmpty()) << static_cast<int>(failAt);
        EXPECT_FALSE(DatabaseLock::isInUse(database()));
    }
    // The rename itself fails: the database's name is taken by a folder.
    const QString elsewhere = folder_.path() + u"/saved.mde"_s;
    // At Replacing the database is moved aside and a folder with a child takes its name. The final
    // rename onto that name then fails, and the moved file must still match the original checksum.
    const auto blockName = [&](CompactStep s) {
        if (s == CompactStep::Replacing) {
            ASSERT_TRUE(QFile::rename(database(), elsewhere));
            ASSERT_TRUE(QDir().mkpath(database() + u"/inside"_s));
        }
    };
    EXPECT_THROW(compactDatabaseFile(database(), testPassword(), {.lockTimeoutMs = 0, .onStep = blockName}),
                 CompactError);
    EXPECT_TRUE(temporaryFiles(folder_.dataDir()).isEmpty());
    EXPECT_EQ(test::fileChecksum(elsewhere), checksum);
}

TEST_F(Compactor, RefusesWhatItCannotCompactAndChangesNothing) {
    struct Case {
        const char *label;
        // prepare runs inside the loop, after fill(500), so the cases that copy or return
        // database() see the filled file.
        std::function<QString(const QString &folder)> prepare; // returns the file to compact
        QString password;
        CompactError::Kind kind;
    };
    const Case cases[] = {
        {"missing file", [](const QString &f) { return f + u"/none.mde"_s; }, testPassword(),
         CompactError::Kind::NotFound},
        {"not a database",
         [](const QString &f) {
             QFile file(f + u"/noise.mde"_s);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly));
             // 8192 bytes of 'z': a file with the database's extension that is no database at all.
             file.write(QByteArray(8192, 'z'));
             return file.fileName();
         },
         testPassword(), CompactError::Kind::Damaged},
        {"wrong password", [this](const QString &) { return database(); }, u"другой"_s,
         CompactError::Kind::Damaged},
        {"damaged pages",
         [this](const QString &f) {
             // A copy of the filled database with 4096 zero bytes written from its middle offset.
             // The original is left intact for the later cases.
             QString copy = f + u"/damaged.mde"_s;
             EXPECT_TRUE(QFile::copy(database(), copy));
             QFile file(copy);
             EXPECT_TRUE(file.open(QIODevice::ReadWrite));
             const qint64 size = file.size();
             file.seek(size / 2);
             file.write(QByteArray(4096, '\0'));
             return copy;
         },
         testPassword(), CompactError::Kind::Damaged},
    };
    fill(500);
    for (const Case &c : cases) {
        const QString path = c.prepare(folder_.dataDir());
        // The checksum is taken before the run, so the check afterwards proves that a refused file
        // was not touched.
        const QByteArray checksum = test::fileChecksum(path);
        try {
            compactDatabaseFile(path, c.password, {.lockTimeoutMs = 0, .onStep = {}});
            ADD_FAILURE() << c.label << ": compacted";
        } catch (const CompactError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.label << ": " << e.what();
            EXPECT_FALSE(e.userMessage().isEmpty());
        }
        EXPECT_EQ(test::fileChecksum(path), checksum) << c.label;
        EXPECT_TRUE(temporaryFiles(folder_.dataDir()).isEmpty()) << c.label;
    }
}

TEST_F(Compactor, ToolCommandReportsFailuresWithAnErrorCode) {
    fill(100);
    // Runs the tool command with both streams captured into strings, flushed before they are
    // returned.
    const auto run = [](const QStringList &args) {
        QString out;
        QString err;
        QTextStream o(&out);
        QTextStream e(&err);
        const int code = runToolCommand(args, o, e);
        o.flush();
        e.flush();
        return std::tuple{code, out, err};
    };
    // The compact command gets its password from the file this variable names. That file is
    // written and made owner-only before the command runs.
    qputenv("MORVALIS_PASSWORD_FILE", QFile::encodeName(folder_.path() + u"/password"_s));
    folder_.writeFile(u"password"_s, testPassword().toUtf8() + '\n');
    QFile::setPermissions(folder_.path() + u"/password"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const auto [okCode, okOut, okErr] = run({u"compact"_s, database()});
    EXPECT_EQ(okCode, 0) << okErr.toStdString();
    EXPECT_TRUE(okOut.startsWith(u"База данных сжата"_s)) << okOut.toStdString();

    const auto [missingCode, missingOut, missingErr] =
        run({u"compact"_s, folder_.dataDir() + u"/none.mde"_s});
    // A missing file is a failure rather than a usage error: code 1, with the "not found" text on
    // err.
    EXPECT_EQ(missingCode, 1);
    EXPECT_TRUE(missingErr.contains(u"не найден"_s)) << missingErr.toStdString();

    // Unset so that later tests in the process do not inherit the password file.
    qunsetenv("MORVALIS_PASSWORD_FILE");
}

// The compactor program, started as the main program starts it: in the data
// folder with the name "morvalis.mde ".
class ZimbrelProcess : public Compactor {
protected:
    // The child gets the password file and the offscreen platform through its environment. It
    // starts in the data folder, so the relative name "morvalis.mde " is resolved there.
    void SetUp() override {
        folder_.writeFile(u"password"_s, testPassword().toUtf8() + '\n');
        QFile::setPermissions(folder_.path() + u"/password"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"MORVALIS_PASSWORD_FILE"_s, folder_.path() + u"/password"_s);
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        process_.setProcessEnvironment(environment);
        process_.setWorkingDirectory(folder_.dataDir());
    }
    // `limitKb`: a file-size limit for the process, as a full disk.
    void start(int limitKb = 0) {
        // With a limit, bash sets ulimit -f (in 1024-byte blocks) and then execs the compactor,
        // passing $0 and $1 as the program and its argument, so the limit binds the compactor
        // itself.
        if (limitKb > 0)
            process_.start(u"bash"_s, {u"-c"_s, u"ulimit -f %1; exec \"$0\" \"$1\""_s.arg(limitKb),
                                       QStringLiteral(ZIMBREL_BINARY), u"morvalis.mde "_s});
        else
            process_.start(QStringLiteral(ZIMBREL_BINARY), {u"morvalis.mde "_s});
        // ASSERT only ends start() itself; a failed start still lets the calling test go on to its
        // checks.
        ASSERT_TRUE(process_.waitForStarted());
    }
    // Waits up to 60 s. Every awaited run must exit normally with code 0, the full-disk one
    // included; the returned standard error carries any message.
    QString finish() {
        EXPECT_TRUE(process_.waitForFinished(60000));
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process_.exitCode(), 0);
        return QString::fromUtf8(process_.readAllStandardError());
    }

    QProcess process_;
};

TEST_F(ZimbrelProcess, CompactsTheDataFolderDatabaseUnderItsOwnName) {
    fill(2000);
    const auto before = fileContents(database());
    const qint64 size = QFileInfo(database()).size();
    start();
    EXPECT_EQ(finish(), QString());
    // Only Morvalis.mde remains: the compacted file took the original's exact name despite the
    // lower-case argument with its blank.
    EXPECT_EQ(QDir(folder_.dataDir()).entryList(QDir::Files), QStringList{u"Morvalis.mde"_s});
    EXPECT_LT(QFileInfo(database()).size(), size);
    EXPECT_EQ(fileContents(database()), before);
}

TEST_F(ZimbrelProcess, AFullDiskLeavesTheDatabaseAsItWas) {
    fill(2000);
    const QByteArray checksum = test::fileChecksum(database());
    // A 32 KB file-size limit; the run must still exit 0, leave the database unchanged, remove its
    // temporary file and report a message that mentions the disk.
    start(32);
    const QString message = finish();
    EXPECT_TRUE(message.contains(u"диск"_s)) << message.toStdString();
    EXPECT_EQ(test::fileChecksum(database()), checksum);
    EXPECT_TRUE(temporaryFiles(folder_.dataDir()).isEmpty());
}

// Killed at any moment, the process leaves either the old or the compacted
// database under the name, whole; at worst a temporary file beside it.
TEST_F(ZimbrelProcess, KilledAtAnyPointLeavesADatabaseWithEveryRow) {
    fill(5000);
    const auto before = fileContents(database());
    // Kills after growing delays, from at once to half a second, so as to land at different points
    // of the run. Each time the name must still give every row.
    for (int delayMs : {0, 20, 60, 120, 250, 500}) {
        start();
        QThread::msleep(static_cast<unsigned long>(delayMs));
        process_.kill();
        // Waits for the killed process to be gone before the file is read.
        process_.waitForFinished(10000);
        EXPECT_EQ(fileContents(database()), before) << delayMs;
    }
    // The next run clears what the killed ones left.
    start();
    EXPECT_EQ(finish(), QString());
    EXPECT_EQ(fileContents(database()), before);
    EXPECT_TRUE(temporaryFiles(folder_.dataDir()).isEmpty());
}

} // namespace
} // namespace mv
