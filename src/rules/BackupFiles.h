#pragma once

#include <QRegularExpression>
#include <QString>

#include <cstdint>

// The files around a backup and a restore: where an archive may be written,
// what a database member may be, and the temporary files a killed backup or
// restore leaves behind.
namespace mv {

struct ZipMember;

// Refuses (mv::Error) to write an archive at `archivePath` over anything but
// an archive: the database itself (`databasePath`, also through a link or
// another name), or any existing file that is not a ZIP archive (another
// database, a document). A missing or empty file is fine.
void checkArchiveTarget(const QString &archivePath, const QString &databasePath);

// The largest database file this program can have written: the engine's
// limit of pages times the page size of its encrypted files.
inline constexpr std::uint64_t MaxDatabaseFileSize = std::uint64_t{1073741823} * 1024;

// Why `member` cannot be a database file of this program, judged by the
// sizes its archive declares before anything is unpacked; empty when it may
// be one. The encrypted file does not compress: a member that would unpack
// to many times its packed size is an archive bomb, not a backup.
QString implausibleDatabaseMember(const ZipMember &member);

// The unpacked archives a restore of `databaseFileName` keeps beside the
// database while it checks them ("Morvalis.mde.XXXXXX.restore").
QString restoreFilePattern(const QString &databaseFileName);
QRegularExpression restoreFilesOf(const QString &databaseFileName);

// The archives under construction that a killed backup left in a folder
// ("Auto251207.zip.XXXXXX.part").
QRegularExpression unfinishedArchives();

} // namespace mv
