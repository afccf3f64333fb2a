#pragma once

#include <QRegularExpression>
#include <QString>

#include <optional>

namespace mv {

// A new file of this process under a fresh name, created exclusively and held
// with an advisory lock (flock) while the object lives. By that lock a later
// run tells the file of a process still at work from one that a killed
// process left behind (removeAbandonedFiles). The file is removed on
// destruction unless keep() was called (it was renamed into place).
class HeldFile {
public:
    // `folder` and a `pattern` whose "XXXXXX" becomes six random letters and
    // digits ("Morvalis.mde.XXXXXX.restore"); `mode` is the file's access
    // (0600: its owner only), none for what the umask leaves of 0666.
    // Throws FileError naming the folder.
    HeldFile(const QString &folder, const QString &pattern, std::optional<unsigned> mode = 0600);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

    const QString &path() const { return path_; }
    int handle() const { return fd_; }
    // The file is no longer ours to remove; the lock goes when this object does.
    void keep() { kept_ = true; }

private:
    QString path_;
    int fd_ = -1;
    bool kept_ = false;
};

// Removes the plain files of `folder` whose whole name matches `name` and
// that no running process holds with an advisory lock: the temporary files
// of killed writers. Links, folders and files that cannot be checked are
// left alone. Returns how many were removed.
int removeAbandonedFiles(const QString &folder, const QRegularExpression &name);

// True when a running process holds the file at `path` with an advisory lock.
bool isHeldByAnotherProcess(const QString &path);

} // namespace mv
