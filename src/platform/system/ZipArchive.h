#pragma once

#include "platform/values/Error.h"

#include <QString>

#include <cstdint>
#include <vector>

struct zip;

namespace mv {

// The archive layer's error: an archive that cannot be created, read or
// written, or a member that does not extract whole.
class ArchiveError : public Error {
public:
    explicit ArchiveError(const QString &message, const QString &detail = {}) : Error(message, detail) {}
};

// Writes a standard ZIP archive at `archivePath` holding the file
// `sourcePath` as the one member `memberName`, compressed with Deflate at
// the fastest level, readable by its owner only. The archive is written
// whole or not at all (FileReplacement: every write checked, flushed to
// disk, read back, then renamed over the name), so a failed or interrupted
// write never leaves a half archive under the chosen name. The source file
// is read while this runs: the caller keeps it from changing until it
// returns. Throws ArchiveError, or FileError for a failed write (a full disk).
void writeSingleMemberZip(const QString &archivePath, const QString &memberName, const QString &sourcePath);

// One member of an archive as its central directory describes it.
struct ZipMember {
    QString name; // as stored, folders and all
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    std::uint32_t crc = 0;
    bool encrypted = false;
    bool link = false;        // a symbolic link (Unix attributes)
    bool directory = false;   // a folder entry
    bool knownMethod = false; // stored or Deflate
};

// Reads an archive. Opening checks that the file is a ZIP archive whose
// central directory agrees with its members (a truncated or damaged file is
// refused).
class ZipReader {
public:
    explicit ZipReader(const QString &archivePath);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    const std::vector<ZipMember> &members() const { return members_; }

    // Extracts member `index` into the new file `targetPath` (refused when
    // it exists; its owner alone may read it), checking its checksum and its
    // size against the directory, and flushes it to disk. Never writes more
    // than the size the directory declares. On any failure the partial file
    // is removed.
    void extract(std::size_t index, const QString &targetPath);
    // The same into the open file `fd` (emptied first); `targetPath` names
    // it in messages. On failure the caller removes the file.
    void extract(std::size_t index, int fd, const QString &targetPath);

private:
    QString path_;
    zip *archive_ = nullptr;
    std::vector<ZipMember> members_;
};

} // namespace mv
