#include "platform/system/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mv {
namespace {

const QString Name = QStringLiteral("GuardTest");

// A second process that takes the guard, reports whether it got it, and
// holds it until its pipe closes or it is killed.
class GuardChild {
public:
    explicit GuardChild(const QString &directory) {
        if (::pipe(report_) != 0 || ::pipe(hold_) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(report_[0]);
            ::close(hold_[1]);
            SingleInstanceGuard guard(Name, directory);
            const char got = guard.acquire() ? '1' : '0';
            [[maybe_unused]] auto w = ::write(report_[1], &got, 1);
            char c;
            [[maybe_unused]] auto r = ::read(hold_[0], &c, 1); // until the parent lets go
            ::_exit(0);
        }
        ::close(report_[1]);
        ::close(hold_[0]);
    }
    ~GuardChild() {
        if (pid_ > 0) {
            ::close(hold_[1]);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(report_[0]);
    }
    bool started() const { return pid_ > 0; }
    bool acquired() {
        char c = 0;
        return ::read(report_[0], &c, 1) == 1 && c == '1';
    }
    // Ends the child without any clean-up, as a crash would.
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(hold_[1]);
        pid_ = -1;
    }

private:
    int report_[2] = {-1, -1};
    int hold_[2] = {-1, -1};
    pid_t pid_ = -1;
};

TEST(SingleInstanceGuard, SecondHolderInTheSameProcessIsRefusedUntilRelease) {
    QTemporaryDir dir;
    SingleInstanceGuard first(Name, dir.path());
    SingleInstanceGuard second(Name, dir.path());
    SingleInstanceGuard other(QStringLiteral("OtherProgram"), dir.path());
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(first.acquire()); // holding already
    EXPECT_FALSE(second.acquire());
    EXPECT_TRUE(other.acquire()); // another name is another marker
    first.release();
    EXPECT_TRUE(second.acquire());
}

TEST(SingleInstanceGuard, AnotherProcessIsRefusedWhileHeldAndGetsItAfterRelease) {
    QTemporaryDir dir;
    SingleInstanceGuard guard(Name, dir.path());
    ASSERT_TRUE(guard.acquire());
    {
        GuardChild child(dir.path());
        ASSERT_TRUE(child.started());
        EXPECT_FALSE(child.acquired());
    }
    guard.release();
    GuardChild child(dir.path());
    ASSERT_TRUE(child.started());
    EXPECT_TRUE(child.acquired());
    // ... and while that process holds it, this one is refused.
    EXPECT_FALSE(guard.acquire());
}

TEST(SingleInstanceGuard, MarkerOfAKilledProcessIsTakenOver) {
    QTemporaryDir dir;
    GuardChild child(dir.path());
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.acquired());
    SingleInstanceGuard guard(Name, dir.path());
    EXPECT_FALSE(guard.acquire());
    child.kill();
    EXPECT_TRUE(QFile::exists(guard.lockFilePath())); // the file stays behind
    EXPECT_TRUE(guard.acquire());
}

TEST(SingleInstanceGuard, ProgramsStartedByTheHolderDoNotInheritTheMarker) {
    QTemporaryDir dir;
    SingleInstanceGuard guard(Name, dir.path());
    ASSERT_TRUE(guard.acquire());
    // A plain spawn, which (unlike QProcess) passes every inheritable
    // descriptor on, as starting another program does.
    char sleepName[] = "sleep", seconds[] = "30";
    char *args[] = {sleepName, seconds, nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawnp(&pid, "sleep", nullptr, nullptr, args, environ), 0);
    // Wait until the child runs "sleep" itself, not the copy of this program.
    const QString exe = QStringLiteral("/proc/%1/exe").arg(pid);
    // The limit only keeps a broken spawn from hanging the run.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QFile::symLinkTarget(exe).endsWith(QStringLiteral("/sleep")); }, 60000));
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QStringList entries = fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_FALSE(entries.isEmpty());
    for (const QString &fd : entries)
        EXPECT_NE(QFile::symLinkTarget(fds.filePath(fd)), guard.lockFilePath())
            << "descriptor " << fd.toStdString();
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

TEST(SingleInstanceGuard, RefusesALinkPlantedUnderItsName) {
    QTemporaryDir dir;
    SingleInstanceGuard guard(Name, dir.path());
    const QString target = dir.filePath(QStringLiteral("victim"));
    ASSERT_TRUE(QFile::link(target, guard.lockFilePath()));
    EXPECT_FALSE(guard.acquire());
    EXPECT_FALSE(QFile::exists(target));
}

TEST(SingleInstanceGuard, NameCannotLeaveTheFolder) {
    QTemporaryDir dir;
    SingleInstanceGuard guard(QStringLiteral("../escape"), dir.path());
    EXPECT_EQ(QFileInfo(guard.lockFilePath()).absolutePath(), QDir(dir.path()).absolutePath());
    EXPECT_TRUE(guard.acquire());
}

} // namespace
} // namespace mv
