// The lock beside a database file when its holder cannot be checked: an
// empty or damaged file, or one written on another computer.
#include "platform/storage/DatabaseLock.h"

#include "support/SmallDisk.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

class LockFile : public ::testing::Test {
protected:
    // The database path sits in a fresh temporary directory, so each test starts with no lock
    // file; only the lock path that DatabaseLock::lockFilePath derives from it is ever written
    // here.
    QString database() const { return dir_.filePath(u"Morvalis.mde"_s); }
    // Overwrites the lock file with exactly the given bytes, truncating earlier content, so each
    // loop case sees only its own text; a failed ASSERT_TRUE here returns from this helper only,
    // not from the calling test.
    void writeLock(const QByteArray &bytes) const {
        QFile f(DatabaseLock::lockFilePath(database()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The running test process's id in decimal text, the form these lock contents put on their
    // first line.
    static QByteArray ourPid() { return QByteArray::number(QCoreApplication::applicationPid()); }

    // Deleted with its contents when the fixture is destroyed, which also takes away any lock file
    // a test leaves behind.
    QTemporaryDir dir_;
};

// Each case writes a lock the process cannot confirm. acquire must report Unverifiable, hold
// nothing, still count the database as in use and leave the file alone; removeUnverifiableLock
// must then clear it so a second acquire succeeds under this process's id.
TEST_F(LockFile, UnverifiableHoldersAreReportedAndRemovedOnlyOnRequest) {
    // Our own process id, so "is it running?" would say yes if it were asked.
    const QByteArray foreignId =
        QSysInfo::machineUniqueId().isEmpty() ? QByteArray("") : QByteArray("0123456789abcdef");
    // Each content lacks something a check needs: any line at all, a numeric first line, a nonzero
    // process id, or a host name or machine id matching this computer while the id is our own.
    const struct {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"empty file", QByteArray()},
        {"blank lines", "\n\n\n"},
        {"no process id", "Morvalis\nother-pc\n"},
        {"process 0", "0\nMorvalis\n" + QSysInfo::machineHostName().toUtf8() + "\n"},
        {"another computer by name", ourPid() + "\nMorvalis\nanother-computer-name\n"},
        {"another computer by id",
         ourPid() + "\nMorvalis\nanother-computer-name\n" + foreignId + "\nboot-id\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeLock(c.content);
        DatabaseLock lock(database());
        EXPECT_EQ(lock.acquire(), DatabaseLock::State::Unverifiable);
        EXPECT_FALSE(lock.isLocked());
        EXPECT_TRUE(DatabaseLock::isInUse(database()));
        EXPECT_TRUE(QFile::exists(DatabaseLock::lockFilePath(database()))) << "never removed unasked";

        // ASSERT rather than EXPECT: if the file cannot be removed, the acquire that follows would
        // only repeat the same refusal.
        ASSERT_TRUE(lock.removeUnverifiableLock());
        EXPECT_EQ(lock.acquire(), DatabaseLock::State::Acquired);
        EXPECT_EQ(lock.holderPid(), QCoreApplication::applicationPid());
        // Released before the next case, whose acquire would otherwise meet this process's own
        // live lock instead of the written content.
        lock.unlock();
    }
}

// Two DatabaseLock objects in one process stand for two programs. The second finds a running
// holder on this computer, which is InUse rather than Unverifiable, so it may not remove the lock.
TEST_F(LockFile, LiveHolderOnThisComputerIsInUseAndNeverRemoved) {
    DatabaseLock program(database());
    ASSERT_EQ(program.acquire(), DatabaseLock::State::Acquired);

    DatabaseLock other(database());
    EXPECT_EQ(other.acquire(), DatabaseLock::State::InUse);
    // Returns false for a verifiable live holder and keeps its file, so the retry on the next line
    // still reports InUse.
    EXPECT_FALSE(other.removeUnverifiableLock());
    EXPECT_EQ(other.acquire(), DatabaseLock::State::InUse);
    EXPECT_TRUE(program.isLocked());
    EXPECT_TRUE(QFile::exists(DatabaseLock::lockFilePath(database())));
}

// Whatever stands in the way, the refusal names the lock file or the
// computer that holds it and says what to do; never "process 0".
TEST_F(LockFile, RefusalsSayWhatStandsInTheWayAndWhatToDo) {
    // The full lock-file path that every refusal below must quote.
    const QString lockFile = DatabaseLock::lockFilePath(database());
    // Each content pairs with the phrase its refusal must contain; the garbled bytes have no
    // numeric first line and give the same wording as an empty file.
    const struct {
        const char *what;
        QByteArray content;
        QString says;
    } cases[] = {
        {"empty file", QByteArray(), u"пуст или поврежден"_s},
        {"garbled", "\x01\x02garbage\n", u"пуст или поврежден"_s},
        {"another computer", ourPid() + "\nMorvalis\nkassa-2\n", u"на другом компьютере, «kassa-2»"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        writeLock(c.content);
        DatabaseLock lock(database());
        const DatabaseLock::State state = lock.acquire();
        ASSERT_EQ(state, DatabaseLock::State::Unverifiable);
        const QString refusal = lock.refusal(state);
        EXPECT_TRUE(refusal.contains(c.says)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(lockFile)) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(u"удалите"_s)) << refusal.toStdString();
        EXPECT_FALSE(refusal.contains(u"процесс 0"_s)) << refusal.toStdString();
    }
    // Removed so the temporary directory keeps no leftover lock; the disk checks below use their
    // own small disks and paths.
    QFile::remove(lockFile);

    // A disk with no room left for the lock file, and a folder that takes no
    // new file.
    test::SmallDisk full;
    // mounted() is false when the small disk could not be set up, and why() puts the reason into
    // the failure message.
    ASSERT_TRUE(full.mounted()) << full.why().toStdString();
    // Filling the disk first leaves no room to create the lock file, which is reported as
    // NotWritable with a DiskFull obstacle instead of as a lock held by someone.
    full.fill();
    DatabaseLock onFull(full.filePath(u"Morvalis.mde"_s));
    DatabaseLock::State state = onFull.acquire();
    EXPECT_EQ(state, DatabaseLock::State::NotWritable);
    EXPECT_EQ(onFull.obstacle(), DatabaseLock::Obstacle::DiskFull);
    EXPECT_TRUE(onFull.refusal(state).contains(u"на диске не осталось места"_s))
        << onFull.refusal(state).toStdString();
    EXPECT_TRUE(onFull.refusal(state).contains(DatabaseLock::lockFilePath(full.filePath(u"Morvalis.mde"_s))));

    test::SmallDisk readOnly;
    ASSERT_TRUE(readOnly.mounted()) << readOnly.why().toStdString();
    // Remounted read-only before acquire, so creating the lock file fails for lack of write access
    // and not for lack of space.
    ASSERT_TRUE(readOnly.remountReadOnly());
    DatabaseLock onReadOnly(readOnly.filePath(u"Morvalis.mde"_s));
    state = onReadOnly.acquire();
    EXPECT_EQ(state, DatabaseLock::State::NotWritable);
    EXPECT_EQ(onReadOnly.obstacle(), DatabaseLock::Obstacle::ReadOnly);
    EXPECT_TRUE(onReadOnly.refusal(state).contains(u"доступна только для чтения"_s))
        << onReadOnly.refusal(state).toStdString();
    // The read-only refusal must not blame another program, because no lock file exists there at
    // all.
    EXPECT_FALSE(onReadOnly.refusal(state).contains(u"другой программой"_s));
}

} // namespace
} // namespace mv
