#include "platform/system/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString zipErrorText(zip_t *archive) {
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

// Flushes a written file, or a folder's entry of a renamed file, to disk.
bool syncPath(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

void writeSingleMemberZip(const QString &archivePath, const QString &memberName, const QString &sourcePath) {
    const QFileInfo source(sourcePath);
    if (!source.isFile() || !source.isReadable())
        throw ArchiveError(u"Не удалось прочитать файл «%1»"_s.arg(shown(sourcePath)));
    const QFileInfo target(archivePath);
    const QString cannotCreate = u"Не удалось создать архив «%1»"_s.arg(shown(archivePath));
    if (target.isDir())
        throw ArchiveError(cannotCreate, u"a folder has this name"_s);

    // The archive is built under a temporary name in the same folder so that
    // the final rename cannot cross file systems.
    QTemporaryFile temporary(target.absoluteDir().filePath(target.fileName() + u".XXXXXX.part"_s));
    temporary.setAutoRemove(true);
    if (!temporary.open())
        throw ArchiveError(cannotCreate, temporary.errorString());
    const QString temporaryPath = temporary.fileName();
    temporary.close();

    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(temporaryPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr)
        throw ArchiveError(cannotCreate, zipErrorText(code));
    const auto fail = [&](const QString &detail) {
        zip_discard(archive);
        throw ArchiveError(cannotCreate, detail);
    };
    zip_source_t *data = zip_source_file(archive, QFile::encodeName(sourcePath).constData(), 0, 0);
    if (data == nullptr)
        fail(zipErrorText(archive));
    const QByteArray name = memberName.toUtf8();
    const zip_int64_t index = zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        fail(zipErrorText(archive));
    }
    const auto member = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, member, ZIP_CM_DEFLATE, 1) != 0 ||
        zip_file_set_external_attributes(archive, member, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | 0600) << 16) != 0)
        fail(zipErrorText(archive));
    // The member's data is read and compressed here.
    if (zip_close(archive) != 0)
        fail(zipErrorText(archive));

    if (!syncPath(temporaryPath))
        throw ArchiveError(cannotCreate, u"cannot flush the archive to disk"_s);
    if (std::rename(QFile::encodeName(temporaryPath).constData(),
                    QFile::encodeName(archivePath).constData()) != 0)
        throw ArchiveError(cannotCreate, u"cannot rename the finished archive"_s);
    temporary.setAutoRemove(false); // it is the archive now
    syncPath(target.absolutePath());
}

ZipReader::ZipReader(const QString &archivePath) : path_(archivePath) {
    if (!QFileInfo(archivePath).isFile())
        throw ArchiveError(u"Нет файла архива «%1»"_s.arg(shown(archivePath)));
    int code = 0;
    archive_ = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive_ == nullptr)
        throw ArchiveError(u"Файл «%1» не является архивом ZIP или поврежден"_s.arg(shown(archivePath)),
                           zipErrorText(code));
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive_, index, 0, &st) != 0) {
            const QString detail = zipErrorText(archive_);
            zip_discard(archive_);
            throw ArchiveError(u"Архив «%1» поврежден"_s.arg(shown(archivePath)), detail);
        }
        ZipMember m;
        m.name = QString::fromUtf8(st.name);
        m.size = st.size;
        m.compressedSize = st.comp_size;
        m.crc = st.crc;
        m.encrypted = st.encryption_method != ZIP_EM_NONE;
        m.knownMethod = st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE;
        m.directory = m.name.endsWith(u'/');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const zip_uint32_t type = (attributes >> 16) & S_IFMT;
            m.link = type == S_IFLNK;
            m.directory = m.directory || type == S_IFDIR;
        }
        members_.push_back(m);
    }
}

ZipReader::~ZipReader() {
    if (archive_ != nullptr)
        zip_discard(archive_);
}

void ZipReader::extract(std::size_t index, const QString &targetPath) {
    const ZipMember &m = members_.at(index);
    const QString damaged = u"Файл «%1» в архиве «%2» поврежден"_s.arg(m.name, shown(path_));
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw ArchiveError(u"Не удалось создать файл «%1»"_s.arg(shown(targetPath)), target.errorString());
    const auto fail = [&](const QString &message, const QString &detail) {
        target.close();
        target.remove();
        throw ArchiveError(message, detail);
    };

    zip_file_t *file = zip_fopen_index(archive_, index, 0);
    if (file == nullptr)
        fail(damaged, zipErrorText(archive_));
    std::uint64_t total = 0;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), static_cast<zip_uint64_t>(buffer.size()));
        if (n < 0) {
            // A checksum that does not match shows here, at the member's end.
            const QString detail = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
            zip_fclose(file);
            fail(damaged, detail);
        }
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        // More data than the directory announces: never write past it.
        if (total > m.size) {
            zip_fclose(file);
            fail(damaged, u"the member is longer than its recorded size"_s);
        }
        if (target.write(buffer.constData(), n) != n) {
            zip_fclose(file);
            fail(u"Не удалось записать файл «%1»"_s.arg(shown(targetPath)), target.errorString());
        }
    }
    zip_fclose(file);
    if (total != m.size)
        fail(damaged, u"the member is shorter than its recorded size"_s);
    if (!target.flush() || ::fsync(target.handle()) != 0)
        fail(u"Не удалось записать файл «%1»"_s.arg(shown(targetPath)), target.errorString());
    target.close();
}

} // namespace mv
