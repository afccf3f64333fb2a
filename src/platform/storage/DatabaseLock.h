#pragma once

#include <QLockFile>
#include <QString>

namespace mv {

// A lock of our own beside a database file ("<database>.lock"). The engine
// holds no lock while a connection is idle, so the program takes this one
// for its whole run, and every other process that must have the file to
// itself (the compactor, a restore) takes it first. A lock left behind by a
// process of this computer that no longer runs is taken over; a lock is
// never considered stale merely because it is old.
//
// A lock whose holder cannot be checked from here (an empty or damaged lock
// file, or one written on another computer: a data folder restored from a
// backup or copied from another PC, or one shared over the network) is
// neither taken over nor trusted for ever: acquire() reports it as
// Unverifiable, and the caller asks the user whether any other program
// still uses the database before calling removeUnverifiableLock().
class DatabaseLock {
public:
    enum class State {
        Acquired,     // the lock is ours
        InUse,        // a running process of this computer holds it
        Unverifiable, // its holder cannot be checked (see above)
        NotWritable,  // the lock file cannot be written (see obstacle())
    };

    // Why the lock file cannot be written.
    enum class Obstacle {
        None,
        DiskFull, // no room left for it
        ReadOnly, // the folder (or its disk) takes no new files
        Other,
    };

    // What the lock file says about its holder.
    struct Holder {
        qint64 pid = 0;        // 0 when the file does not name a process
        QString host;          // the computer's name as written, may be empty
        QString program;       // the holder's program name as written
        bool readable = false; // the file names a process at all
        bool thisComputer = false;
    };

    explicit DatabaseLock(const QString &databasePath);
    ~DatabaseLock(); // releases the lock when held
    DatabaseLock(const DatabaseLock &) = delete;
    DatabaseLock &operator=(const DatabaseLock &) = delete;

    // Takes the lock, waiting up to `timeoutMs` for another holder to let go
    // (0: do not wait), and says why not when it cannot.
    State acquire(int timeoutMs = 0);
    // acquire() == State::Acquired.
    bool tryLock(int timeoutMs = 0);
    void unlock();
    bool isLocked() const { return lock_.isLocked(); }

    // Removes a lock file acquire() reported as Unverifiable, once the user
    // has confirmed that no other program uses the database. Refuses (false)
    // while a process of this computer holds the lock.
    bool removeUnverifiableLock();

    // The holder as the lock file names it.
    Holder holder() const;
    // Why the last acquire() gave State::NotWritable.
    Obstacle obstacle() const { return obstacle_; }
    // What stands in the way after acquire() gave `state`, for the user, in
    // Russian: the holder (process, or another computer by its name), or the
    // lock file that cannot be checked or written, named, and what to do.
    // Empty for State::Acquired.
    QString refusal(State state) const;
    // The process id of the holder, 0 when nobody holds the lock.
    qint64 holderPid() const;

    // True when a running process (this one included) holds the lock of
    // the database at `databasePath`, or when its holder cannot be checked.
    static bool isInUse(const QString &databasePath);
    static QString lockFilePath(const QString &databasePath);

private:
    QString path_;
    mutable QLockFile lock_;
    Obstacle obstacle_ = Obstacle::None;
};

} // namespace mv
