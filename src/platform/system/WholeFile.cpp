/*
 * Implements FileReplacement. Bytes reach a HeldFile beside the target through write(), the raw
 * handle, a path the caller's library writes, or the unbuffered Device. commit() checks them,
 * flushes, renames the file over the target and flushes the folder. written_ counts bytes that
 * went out and writeError_ keeps the first failed write, so commit refuses a file whose length on
 * disk disagrees or whose writes failed. Every failure goes through fail(), which throws FileError
 * naming the target and saying whether the old file survives. After a successful commit file_ is
 * null, so handle() and temporaryPath() must not be called again.
 */
#include "platform/system/WholeFile.h"

#include "platform/system/FileErrors.h"
#include "platform/system/FolderSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// An error number of 0 gives an empty text, so failures without a system error carry no system
// detail.
QString systemText(int error) {
    return error == 0 ? QString() : QString::fromLocal8Bit(std::strerror(error));
}

// Writes all of `size` bytes, retrying after interruptions; the error number
// of a failure, 0 on success.
int writeAll(int fd, const char *data, qint64 size, qint64 &done) {
    // A write may take only part of the data, so the loop goes on from where it stopped, and an
    // interrupted write is retried. `done` counts what went even on failure: for 10 bytes where
    // write takes 6 and then fails with ENOSPC, done is 6 and ENOSPC is returned.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write that takes nothing counts as a full medium, so the loop cannot spin forever.
        if (n == 0)
            return ENOSPC;
        data += n;
        size -= n;
        done += n;
    }
    return 0;
}

} // namespace

// Writes straight to the descriptor: no buffer in between whose flush could
// fail unseen.
class FileReplacement::Device : public QIODevice {
public:
    explicit Device(FileReplacement &owner) : owner_(owner) {
        // Opened in the constructor, so the device is usable the moment device() hands it out.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override {
        // After the first failure every further write is refused at once; the recorded error makes
        // commit() fail.
        if (owner_.writeError_ != 0)
            return -1;
        qint64 done = 0;
        const int error = writeAll(owner_.handle(), data, size, done);
        owner_.written_ += done;
        if (error != 0) {
            owner_.writeError_ = error;
            setErrorString(fileErrorText(error));
            return -1;
        }
        return size;
    }

private:
    FileReplacement &owner_;
};

QRegularExpression replacementFilesOf(const QString &fileName) {
    // The name is escaped, so its dots match only dots: "a.txt" matches "a.txt.Q1w2E3.part" but
    // not "aXtxt.Q1w2E3.part".
    return QRegularExpression(u"^"_s + QRegularExpression::escape(fileName) +
                              uR"(\.[A-Za-z0-9]{6}\.part$)"_s);
}

FileReplacement::FileReplacement(const QString &targetPath, FileAccess access)
    : target_(QFileInfo(targetPath).absoluteFilePath()) {
    const QFileInfo target(target_);
    const QString folder = target.absolutePath();
    // A directory under the target's name is refused. A link to a directory is not, since the
    // rename replaces the link itself.
    if (target.isDir() && !target.isSymLink())
        fail(fileErrorText(EISDIR), EISDIR);
    if (!QFileInfo(folder).isDir())
        fail(fileErrorText(ENOENT), ENOENT);
    // A dangling link does not exist for QFileInfo but still counts, so the failure message says
    // the old file was left as it was.
    targetExisted_ = target.exists() || target.isSymLink();

    removeAbandonedFiles(folder, replacementFilesOf(target.fileName()));
    // What the file it replaces allowed (through a link: its target's), else
    // what the umask leaves of the usual 0666.
    std::optional<unsigned> mode = 0600;
    struct stat old {};
    // With AsBefore, stat follows a link and the permission bits of a regular file are kept.
    // Anything else gives nullopt, which leaves the mode to HeldFile. OwnerOnly keeps 0600.
    if (access == FileAccess::AsBefore)
        mode = ::stat(QFile::encodeName(target_).constData(), &old) == 0 && S_ISREG(old.st_mode)
                   ? std::optional<unsigned>(old.st_mode & 07777)
                   : std::nullopt;
    try {
        file_ = std::make_unique<HeldFile>(folder, target.fileName() + u".XXXXXX.part"_s, mode);
    } catch (const FileError &e) {
        // HeldFile's error is thrown again through fail(), so the message names the target rather
        // than the temporary file.
        fail(fileErrorText(e.systemError()), e.systemError(), e.detail());
    }
}

FileReplacement::~FileReplacement() = default;

const QString &FileReplacement::temporaryPath() {
    // Once a path has left this object, bytes may arrive without passing written_, which changes
    // the length check in commit().
    pathGiven_ = true;
    return file_->path();
}

QIODevice &FileReplacement::device() {
    if (!device_)
        device_ = std::make_unique<Device>(*this);
    return *device_;
}

void FileReplacement::write(const QByteArray &bytes) {
    qint64 done = 0;
    const int error = writeAll(handle(), bytes.constData(), bytes.size(), done);
    written_ += done;
    if (error != 0)
        writeFailed(error);
}

void FileReplacement::writeFailed(int error) {
    writeError_ = error;
    fail(fileErrorText(error), error, systemText(error));
}

void FileReplacement::commit(const std::function<void(const QString &)> &check) {
    if (writeError_ != 0)
        fail(fileErrorText(writeError_), writeError_, systemText(writeError_));
    if (::fsync(handle()) != 0) {
        const int error = errno;
        fail(fileErrorText(error), error, systemText(error));
    }
    struct stat written {};
    if (::fstat(handle(), &written) != 0) {
        const int error = errno;
        fail(fileErrorText(error), error, systemText(error));
    }
    // Never a short file in place of a good one.
    if (pathGiven_ ? written.st_size == 0 : written.st_size != written_)
        fail(u"файл записан не полностью"_s, 0,
             u"%1 bytes on disk, %2 written"_s.arg(qint64(written.st_size)).arg(written_));
    // The check runs after fsync and before the rename, so when it throws the target is left
    // untouched.
    if (check)
        check(file_->path());
    if (std::rename(QFile::encodeName(file_->path()).constData(), QFile::encodeName(target_).constData()) !=
        0) {
        const int error = errno;
        fail(fileErrorText(error), error, systemText(error));
    }
    // Called only after the rename has succeeded.
    file_->keep();
    // Flushing the folder makes the rename itself survive a crash, not just the file's content.
    syncFolder(QFileInfo(target_).absolutePath());
    file_.reset();
}

void FileReplacement::fail(const QString &reason, int error, const QString &detail) const {
    throw FileError(u"Не удалось записать файл «%1»: %2. %3"_s.arg(
                        QDir::toNativeSeparators(target_), reason,
                        targetExisted_ ? u"Прежний файл не изменён."_s : u"Файл не записан."_s),
                    error, detail);
}

void writeFileWhole(const QString &path, const QByteArray &bytes, FileAccess access) {
    FileReplacement file(path, access);
    file.write(bytes);
    file.commit();
}

} // namespace mv
