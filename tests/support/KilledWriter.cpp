/*
 * Helpers that end processes at chosen moments for crash tests. killWriteHalfWay forks a child
 * that runs SQL inside an open transaction on a keyed SQLite database and is killed with SIGKILL
 * before it can commit. killWhenFileAppears starts a program and kills it as soon as a file
 * matching the pattern shows up in a folder.
 */
#include "support/KilledWriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace mv::test {

void killWriteHalfWay(const QString &path, const QString &password, const QByteArray &sql) {
    int ready[2];
    // The pipe carries one byte from the child, 'w' when the statement succeeded or 'f' when it
    // failed; the parent waits for it so the kill lands after the statement and before any commit.
    ASSERT_EQ(::pipe(ready), 0);
    const QByteArray file = QFile::encodeName(path);
    const QByteArray key = password.toUtf8();
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Only the engine's C interface from here on.
        sqlite3 *db = nullptr;
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
        // A tiny page cache makes a large statement spill changed pages into the file while the
        // transaction is still open.
        sqlite3_exec(db, "PRAGMA cache_size = 2", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        const char verdict =
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK ? 'w' : 'f';
        (void)!::write(ready[1], &verdict, 1);
        // The child never commits, closes or exits on its own; only the parent's SIGKILL ends it.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char verdict = 0;
    // read returns 0 if the child died without writing, so heard stays false.
    const bool heard = ::read(ready[0], &verdict, 1) == 1;
    ::close(ready[0]);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    ASSERT_TRUE(heard);
    ASSERT_EQ(verdict, 'w') << "the statement failed in the writer";
}

// Returns true only when this function killed the process and it ended as a crash; it returns
// false if the program did not start, ended on its own, or no matching file appeared within 60
// seconds.
bool killWhenFileAppears(const QString &program, const QStringList &arguments, const QString &folder,
                         const QString &pattern) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted())
        return false;
    const QDir dir(folder);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        if (!dir.entryList({pattern}, QDir::Files | QDir::Hidden).isEmpty()) {
            ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
            process.waitForFinished();
            return process.exitStatus() == QProcess::CrashExit;
        }
        // Also stops as soon as the process ends by itself before the file appears.
        if (process.state() == QProcess::NotRunning || process.waitForFinished(0))
            return false;
        ::usleep(200);
    }
    process.kill();
    process.waitForFinished();
    return false;
}

} // namespace mv::test
