// The lock beside a database file when its holder cannot be checked: an
// empty or damaged file, or one written on another computer.
#include "platform/storage/DatabaseLock.h"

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
    QString database() const { return dir_.filePath(u"Morvalis.mde"_s); }
    void writeLock(const QByteArray &bytes) const {
        QFile f(DatabaseLock::lockFilePath(database()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray ourPid() { return QByteArray::number(QCoreApplication::applicationPid()); }

    QTemporaryDir dir_;
};

TEST_F(LockFile, UnverifiableHoldersAreReportedAndRemovedOnlyOnRequest) {
    // Our own process id, so "is it running?" would say yes if it were asked.
    const QByteArray foreignId =
        QSysInfo::machineUniqueId().isEmpty() ? QByteArray("") : QByteArray("0123456789abcdef");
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

        ASSERT_TRUE(lock.removeUnverifiableLock());
        EXPECT_EQ(lock.acquire(), DatabaseLock::State::Acquired);
        EXPECT_EQ(lock.holderPid(), QCoreApplication::applicationPid());
        lock.unlock();
    }
}

TEST_F(LockFile, LiveHolderOnThisComputerIsInUseAndNeverRemoved) {
    DatabaseLock program(database());
    ASSERT_EQ(program.acquire(), DatabaseLock::State::Acquired);

    DatabaseLock other(database());
    EXPECT_EQ(other.acquire(), DatabaseLock::State::InUse);
    EXPECT_FALSE(other.removeUnverifiableLock());
    EXPECT_EQ(other.acquire(), DatabaseLock::State::InUse);
    EXPECT_TRUE(program.isLocked());
    EXPECT_TRUE(QFile::exists(DatabaseLock::lockFilePath(database())));
}

} // namespace
} // namespace mv
