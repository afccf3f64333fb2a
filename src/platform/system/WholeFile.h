#pragma once

#include "platform/system/HeldFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace mv {

// Who may read a file written whole.
enum class FileAccess {
    AsBefore,  // as the file it replaces; a new file as the process's umask allows
    OwnerOnly, // its owner only (0600): archives of the database and the like
};

// Writes a file whole or not at all. The data goes into a temporary file
// beside the target ("<name>.XXXXXX.part", held while it is written), every
// write is checked, the file is flushed to the medium (fsync) and checked
// for its length, and only then renamed over the target in one step; the
// folder is flushed after. A failure at any point removes the temporary file,
// leaves the target as it was and throws FileError saying so in Russian.
// A symbolic link under the target's name is replaced, never written
// through. Temporary files of the same target that a killed writer left
// behind are removed first.
class FileReplacement {
public:
    explicit FileReplacement(const QString &targetPath, FileAccess access = FileAccess::AsBefore);
    ~FileReplacement();
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    const QString &targetPath() const { return target_; }
    // For a library that writes to a path itself (libxlsxwriter): it must
    // write the file in place, not rename another over it. commit() then
    // requires a non-empty file and the caller's check of its content.
    const QString &temporaryPath();
    // The open temporary file, for writers that take a descriptor.
    int handle() const { return file_->handle(); }
    // An unbuffered device on the temporary file for writers that take one
    // (QPdfWriter); a failed write is kept and reported by commit().
    QIODevice &device();
    // Appends `bytes`; throws FileError at once when they do not all go.
    void write(const QByteArray &bytes);
    // Records a write made through handle() by the caller's own code:
    // `count` bytes, or the error number of a failed write.
    void wrote(qint64 count) { written_ += count; }
    void writeFailed(int error);

    // Puts the file in place. `check`, when given, runs on the temporary file
    // once it is on the medium (a library's output read back) and throws to
    // refuse it.
    void commit(const std::function<void(const QString &temporaryPath)> &check = {});

    // Throws the FileError of this write for `reason` (Russian, without the
    // file's name) with the system's `error` number.
    [[noreturn]] void fail(const QString &reason, int error = 0, const QString &detail = {}) const;

private:
    class Device;

    QString target_;
    bool targetExisted_ = false;
    std::unique_ptr<HeldFile> file_;
    std::unique_ptr<Device> device_;
    qint64 written_ = 0;
    int writeError_ = 0;
    bool pathGiven_ = false;
};

// Writes `bytes` as the whole content of `path` (see FileReplacement).
void writeFileWhole(const QString &path, const QByteArray &bytes, FileAccess access = FileAccess::AsBefore);

// The pattern of the temporary files FileReplacement writes for `fileName`.
QRegularExpression replacementFilesOf(const QString &fileName);

} // namespace mv
