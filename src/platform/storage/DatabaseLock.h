#pragma once

#include <QLockFile>
#include <QString>

namespace mv {

// A lock of our own beside a database file ("<database>.lock"). The engine
// holds no lock while a connection is idle, so the program takes this one
// for its whole run, and every other process that must have the file to
// itself (the compactor, a restore) takes it first. A lock left behind by a
// process that no longer runs is taken over; a lock is never considered
// stale merely because it is old.
class DatabaseLock {
public:
    explicit DatabaseLock(const QString &databasePath);
    ~DatabaseLock(); // releases the lock when held
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    // Takes the lock, waiting up to `timeoutMs` for another holder to let go
    // (0: do not wait). False when another running process holds it.
    bool tryLock(int timeoutMs = 0);
    void unlock();
    bool isLocked() const { return lock_.isLocked(); }

    // The process id of the holder, 0 when nobody holds the lock.
    qint64 holderPid() const;

    // True when a running process (this one included) holds the lock of
    // the database at `databasePath`.
    static bool isInUse(const QString &databasePath);
    static QString lockFilePath(const QString &databasePath);

private:
    mutable QLockFile lock_;
};

} // namespace mv
