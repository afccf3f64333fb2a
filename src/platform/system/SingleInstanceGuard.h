#pragma once

#include <QString>

namespace mv {

// A system-wide named marker that one running copy of a program holds for
// its whole run, so a second copy can tell at once that it is not alone.
//
// The marker is an exclusive flock() on a file "<name>-<uid>.lock" in the
// user's runtime folder ($XDG_RUNTIME_DIR when it is a private folder of
// ours, otherwise the temporary folder). The kernel drops the lock the
// moment the holding process ends, however it ends, so the file a dead
// copy leaves behind is simply taken over. The descriptor is opened with
// close-on-exec: programs this one starts do not inherit the lock.
class SingleInstanceGuard {
public:
    // `name` names the marker (e.g. the program's name); `directory`
    // overrides the folder of the lock file (tests).
    explicit SingleInstanceGuard(QString name, QString directory = {});
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // True when this object now holds the marker (or already did); false
    // when another holder exists or the lock file cannot be opened. Never
    // waits: the answer comes in well under a millisecond.
    bool acquire();
    // Gives the marker up; the lock file stays for the next holder.
    void release();
    bool isHeld() const { return fd_ >= 0; }

    QString lockFilePath() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace mv
