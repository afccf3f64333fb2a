#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace mv::test {

// A small file system of its own for one test: a tmpfs of `bytes` mounted on
// a temporary folder (the tests run as root) and unmounted when the object
// goes, whatever the test did. Where nothing can be mounted, mounted() is
// false and why() says why; the test then runs its writer under a file-size
// limit instead (runWithFileSizeLimit).
class SmallDisk {
public:
    enum class Access { ReadWrite, ReadOnly };
    explicit SmallDisk(qint64 bytes = qint64{512} * 1024, Access access = Access::ReadWrite);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return mounted_; }
    const QString &why() const { return why_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString &name) const { return dir_.filePath(name); }

    // Takes every byte left with a file of its own ("filler"), so that the
    // next write of any file fails for want of space.
    void fill();
    // Gives the space back.
    void release();
    // Mounts the disk again read-only (a folder that takes no new file).
    bool remountReadOnly();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    QString why_;
};

// What a writer run in a child process under a file-size limit gave: its
// error message (empty when it succeeded) and whether it ended normally.
struct LimitedRun {
    bool ended = false;
    bool threw = false;
    QString message;
};

// Runs `work` in a child process whose files may not grow past `limitBytes`
// (RLIMIT_FSIZE, the signal ignored so that writes fail with EFBIG): the
// fault a full disk shows, where no small disk can be mounted.
LimitedRun runWithFileSizeLimit(qint64 limitBytes, const std::function<void()> &work);

} // namespace mv::test
