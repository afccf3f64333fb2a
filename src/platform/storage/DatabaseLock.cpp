#include "platform/storage/DatabaseLock.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace mv {

QString DatabaseLock::lockFilePath(const QString &databasePath) {
    return QFileInfo(databasePath).absoluteFilePath() + u".lock"_s;
}

DatabaseLock::DatabaseLock(const QString &databasePath) : path_(lockFilePath(databasePath)), lock_(path_) {
    // The holder keeps the lock for hours; only a dead holder makes it stale.
    lock_.setStaleLockTime(0);
}

DatabaseLock::~DatabaseLock() {
    unlock();
}

DatabaseLock::State DatabaseLock::acquire(int timeoutMs) {
    if (lock_.isLocked() || lock_.tryLock(timeoutMs))
        return State::Acquired;
    // QLockFile has already taken over a lock whose holder, on this
    // computer, has ended. What is left is a live holder here, or a file
    // that does not tell.
    const Holder h = holder();
    if (h.readable && h.thisComputer)
        return State::InUse;
    if (!QFileInfo::exists(path_)) // let go of in the meantime
        return lock_.tryLock(0) ? State::Acquired : State::InUse;
    return State::Unverifiable;
}

bool DatabaseLock::tryLock(int timeoutMs) {
    return acquire(timeoutMs) == State::Acquired;
}

void DatabaseLock::unlock() {
    if (lock_.isLocked())
        lock_.unlock();
}

bool DatabaseLock::removeUnverifiableLock() {
    if (lock_.isLocked())
        return false;
    const Holder h = holder();
    if (h.readable && h.thisComputer)
        return false;
    if (!QFileInfo::exists(path_))
        return true;
    // Fails while a process of this computer holds the file's own lock,
    // whatever the file says.
    return lock_.removeStaleLockFile();
}

// The file written by QLockFile: process id, program name, computer name,
// then (newer writers) the computer's and the boot's unique ids, one a line.
DatabaseLock::Holder DatabaseLock::holder() const {
    Holder h;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return h;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    const auto line = [&](qsizetype i) {
        return i < lines.size() ? lines[i].trimmed() : QByteArray();
    };
    bool ok = false;
    h.pid = line(0).toLongLong(&ok);
    if (!ok || h.pid <= 0) {
        h.pid = 0;
        return h;
    }
    h.readable = true;
    h.program = QString::fromUtf8(line(1));
    h.host = QString::fromUtf8(line(2));
    const QByteArray hostId = line(3);
    const QByteArray ourHostId = QSysInfo::machineUniqueId();
    if (!hostId.isEmpty() && !ourHostId.isEmpty())
        h.thisComputer = hostId == ourHostId;
    else
        h.thisComputer = h.host.isEmpty() || h.host == QSysInfo::machineHostName();
    return h;
}

qint64 DatabaseLock::holderPid() const {
    return holder().pid;
}

bool DatabaseLock::isInUse(const QString &databasePath) {
    DatabaseLock probe(databasePath);
    if (!probe.tryLock(0))
        return true;
    probe.unlock();
    return false;
}

} // namespace mv
