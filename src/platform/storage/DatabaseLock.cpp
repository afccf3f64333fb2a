#include "platform/storage/DatabaseLock.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace mv {

QString DatabaseLock::lockFilePath(const QString &databasePath) {
    return QFileInfo(databasePath).absoluteFilePath() + u".lock"_s;
}

DatabaseLock::DatabaseLock(const QString &databasePath) : lock_(lockFilePath(databasePath)) {
    // The holder keeps the lock for hours; only a dead holder makes it stale.
    lock_.setStaleLockTime(0);
}

DatabaseLock::~DatabaseLock() {
    unlock();
}

bool DatabaseLock::tryLock(int timeoutMs) {
    if (lock_.isLocked())
        return true;
    return lock_.tryLock(timeoutMs);
}

void DatabaseLock::unlock() {
    if (lock_.isLocked())
        lock_.unlock();
}

qint64 DatabaseLock::holderPid() const {
    qint64 pid = 0;
    QString host, app;
    if (!lock_.getLockInfo(&pid, &host, &app))
        return 0;
    return pid;
}

bool DatabaseLock::isInUse(const QString &databasePath) {
    DatabaseLock probe(databasePath);
    if (!probe.tryLock(0))
        return true;
    probe.unlock();
    return false;
}

} // namespace mv
