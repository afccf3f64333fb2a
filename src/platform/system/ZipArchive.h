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
// the fastest level. The archive is written to a temporary file beside
// `archivePath`, flushed to disk and only then renamed over it, so a failed
// or interrupted write never leaves a half archive under the chosen name
// (an existing file of that name is replaced only when the new one is
// complete). The source file is read while this runs: the caller keeps it
// from changing until it returns.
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
    // it exists), checking its checksum and its size against the directory,
    // and flushes it to disk. On any failure the partial file is removed.
    void extract(std::size_t index, const QString &targetPath);

private:
    QString path_;
    zip *archive_ = nullptr;
    std::vector<ZipMember> members_;
};

} // namespace mv
