/*
 * These checks guard the files around a backup and a restore before anything is written or
 * unpacked. checkArchiveTarget refuses to write over the database or over a file without a ZIP
 * signature. implausibleDatabaseMember judges a member by its declared sizes alone.
 * restoreFilePattern and restoreFilesOf must stay in step: the six characters the pattern leaves
 * open are what the expression matches.
 */
#include "rules/BackupFiles.h"

#include "platform/system/ZipArchive.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Device and inode are compared, so a hard link or a symlink (stat follows it) counts as the same
// file; if either stat fails, as for an archive not yet written, the answer is false.
bool isSameFile(const QString &a, const QString &b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Deflate packs at most 1032 bytes into one, and an encrypted database does
// not compress at all; a little room stays for the archive's own records.
constexpr std::uint64_t SlackBytes = std::uint64_t{64} * 1024;

} // namespace

void checkArchiveTarget(const QString &archivePath, const QString &databasePath) {
    // An empty databasePath, as passed for a server database, skips the identity check.
    if (!databasePath.isEmpty() && isSameFile(archivePath, databasePath))
        throw Error(u"Архив нельзя записать на место самой базы данных «%1». Выберите другое имя файла "
                    u"архива; база данных не изменена."_s.arg(QDir::toNativeSeparators(databasePath)));
    QFile existing(archivePath);
    const QFileInfo info(archivePath);
    if (!info.exists() || info.isDir() || info.size() == 0)
        return;
    QByteArray head;
    // If the file cannot be opened, head stays empty and matches neither signature, so an
    // unreadable file is refused.
    if (existing.open(QIODevice::ReadOnly))
        head = existing.read(4);
    // A local file header, or the end record of an empty archive.
    if (head == QByteArrayLiteral("PK\x03\x04") || head == QByteArrayLiteral("PK\x05\x06"))
        return;
    throw Error(u"Файл «%1» уже существует и не является архивом ZIP: архив поверх него не записан. "
                u"Выберите другое имя файла архива."_s.arg(QDir::toNativeSeparators(archivePath)));
}

QString implausibleDatabaseMember(const ZipMember &member) {
    // Rounds up to whole MiB: 1 byte gives 1, 1048577 bytes give 2.
    const auto mib = [](std::uint64_t bytes) {
        return QString::number((bytes + (1 << 20) - 1) >> 20);
    };
    if (member.size > MaxDatabaseFileSize)
        return u"файл в архиве объявлен размером %1 МБ, больше наибольшей возможной базы данных (1 ТБ)"_s.arg(
            mib(member.size));
    // A 16 MiB packed member may declare at most 16 + 1 + 0.0625 = 17.0625 MiB unpacked; one
    // declaring 100 MiB is refused.
    if (member.size > member.compressedSize + member.compressedSize / 16 + SlackBytes)
        return u"файл в архиве при распаковке занял бы %1 МБ при %2 МБ в архиве, а зашифрованная база данных "
               u"программы почти не сжимается: это не ее копия"_s.arg(mib(member.size),
                                                                      mib(member.compressedSize));
    return {};
}

QString restoreFilePattern(const QString &databaseFileName) {
    return databaseFileName + u".XXXXXX.restore"_s;
}

QRegularExpression restoreFilesOf(const QString &databaseFileName) {
    // Escaping keeps the dots of the name literal, and the anchors make the whole name match, so
    // another database's restore files are never selected.
    return QRegularExpression(u"^"_s + QRegularExpression::escape(databaseFileName) +
                              uR"(\.[A-Za-z0-9]{6}\.restore$)"_s);
}

QRegularExpression unfinishedArchives() {
    return QRegularExpression(uR"(^.+\.zip\.[A-Za-z0-9]{6}\.part$)"_s);
}

} // namespace mv
