/*
 * Writes a one-member ZIP archive through a libzip source whose every write goes to a
 * FileReplacement's descriptor, then reads the result back with ZipReader before the replacement
 * is committed. ZipReader opens an archive with libzip's consistency check and builds its member
 * list from each entry's stat and Unix external attributes. Extraction streams one member into a
 * descriptor, reading at most one byte past the declared size. It relies on libzip's read error
 * for checksum mismatches, compares the total with the directory's size, and fsyncs. System errors
 * recorded by the sink are passed to the replacement, so a full disk is reported as a file error
 * rather than as a libzip message.
 */
#include "platform/system/ZipArchive.h"

#include "platform/system/FileErrors.h"
#include "platform/system/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Paths in messages use the platform's separators, so users see the path as their system writes
// it.
QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// zip_open reports only an error code, with no archive to ask, so a temporary zip_error_t is built
// from the code to get its text and then released.
QString zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// Text of the last error libzip recorded on an open archive.
QString zipErrorText(zip_t *archive) {
    return QString::fromUtf8(zip_error_strerror(zip_get_error(archive)));
}

} // namespace

namespace {

// The archive being written, as libzip sees it: a new, empty archive whose
// every write goes to the replacement's descriptor, so that each one is
// checked and libzip makes no files of its own beside it.
struct ArchiveSink {
    // Borrowed from the FileReplacement: nothing in the sink ever closes it, not even
    // ZIP_SOURCE_FREE.
    int fd = -1;
    // Handed back to libzip when it sends ZIP_SOURCE_ERROR after a command returned -1.
    zip_error_t error{};
    // The first nonzero errno of any failed command, kept apart because libzip turns it into its
    // own text; the caller uses it to report a write failure.
    int systemError = 0;

    // Records the system error only if none is recorded yet, so the first cause survives later
    // failures; then sets libzip's error and returns the -1 libzip expects.
    zip_int64_t failed(int zipCode, int system) {
        if (system != 0 && systemError == 0)
            systemError = system;
        zip_error_set(&error, zipCode, system);
        return -1;
    }
};

zip_int64_t archiveSink(void *userdata, void *data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto *sink = static_cast<ArchiveSink *>(userdata);
    switch (cmd) {
    case ZIP_SOURCE_SUPPORTS:
        // Listing the write commands makes libzip treat the source as writable; -1 ends the list.
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE,
            ZIP_SOURCE_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_SEEK_WRITE,
            ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT: // nothing there yet: the archive is new
        // With ZIP_CREATE, a stat that fails with ENOENT lets libzip start an empty archive
        // instead of reading a directory from the descriptor.
        zip_error_set(&sink->error, ZIP_ER_READ, ENOENT);
        return -1;
    case ZIP_SOURCE_ERROR:
        // Copies the stored error into libzip's buffer.
        return zip_error_to_data(&sink->error, data, len);
    case ZIP_SOURCE_BEGIN_WRITE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
        // Starting, abandoning or removing the write all empty the descriptor and rewind it, so
        // each write pass begins at offset 0 on an empty file.
        if (::ftruncate(sink->fd, 0) != 0 || ::lseek(sink->fd, 0, SEEK_SET) < 0)
            return sink->failed(ZIP_ER_WRITE, errno);
        return 0;
    case ZIP_SOURCE_WRITE: {
        const auto *bytes = static_cast<const char *>(data);
        zip_uint64_t left = len;
        // Loops over short writes and retries on EINTR; a write of zero bytes counts as ENOSPC, so
        // the loop cannot spin forever.
        while (left > 0) {
            const ssize_t n = ::write(sink->fd, bytes, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return sink->failed(ZIP_ER_WRITE, n < 0 ? errno : ENOSPC);
            bytes += n;
            left -= static_cast<zip_uint64_t>(n);
        }
        // Reports the full length only after every byte is on the descriptor.
        return static_cast<zip_int64_t>(len);
    }
    case ZIP_SOURCE_SEEK_WRITE: {
        // The macro checks that len matches the argument struct; on a mismatch it sets the error
        // and yields null.
        const auto *args = ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, len, &sink->error);
        if (args == nullptr)
            return -1;
        // The offset and whence from libzip go straight to lseek.
        if (::lseek(sink->fd, static_cast<off_t>(args->offset), args->whence) < 0)
            return sink->failed(ZIP_ER_SEEK, errno);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE: {
        // The descriptor's current offset is the position libzip is told it is writing at.
        const off_t at = ::lseek(sink->fd, 0, SEEK_CUR);
        if (at < 0)
            return sink->failed(ZIP_ER_TELL, errno);
        return static_cast<zip_int64_t>(at);
    }
    case ZIP_SOURCE_COMMIT_WRITE: // the replacement puts the file in place
    // The read-side commands do nothing; a READ that returns 0 means no data.
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_READ:
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        // Any other command is refused without a system error, so systemError stays as it was.
        return sink->failed(ZIP_ER_OPNOTSUPP, 0);
    }
}

} // namespace

// Order: check the source, open the replacement, build the sink and archive, add and configure the
// member, close (which writes), pass on any system error, then commit with a read-back check.
void writeSingleMemberZip(const QString &archivePath, const QString &memberName, const QString &sourcePath) {
    const QFileInfo source(sourcePath);
    // Checked first so a missing or unreadable source gets its own message instead of a libzip
    // one.
    if (!source.isFile() || !source.isReadable())
        throw ArchiveError(u"Не удалось прочитать файл «%1»"_s.arg(shown(sourcePath)));
    // The archive holds the database: its owner alone may read it.
    FileReplacement file(archivePath, FileAccess::OwnerOnly);
    // One message for every creation failure; only the detail differs.
    const QString cannotCreate = u"Не удалось создать архив «%1»"_s.arg(shown(archivePath));

    ArchiveSink sink;
    sink.fd = file.handle();
    // Initialised before libzip can call archiveSink, which writes into it.
    zip_error_init(&sink.error);
    zip_error_t error;
    zip_error_init(&error);
    // The source stays the caller's until zip_open_from_source succeeds; on failure it is freed
    // here.
    zip_source_t *target = zip_source_function_create(archiveSink, &sink, &error);
    // ZIP_CREATE with ZIP_TRUNCATE starts from an empty archive whatever the sink reports.
    zip_t *archive = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &error) : nullptr;
    if (archive == nullptr) {
        // The text is taken before the error is finalised.
        const QString detail = QString::fromUtf8(zip_error_strerror(&error));
        if (target)
            zip_source_free(target);
        zip_error_fini(&error);
        zip_error_fini(&sink.error);
        throw ArchiveError(cannotCreate, detail);
    }
    zip_error_fini(&error);
    // Shared failure path: discards the archive so nothing more is written, then hands any
    // recorded system error to file.writeFailed before throwing the ArchiveError.
    const auto fail = [&](const QString &detail) {
        zip_discard(archive);
        const int system = sink.systemError;
        zip_error_fini(&sink.error);
        if (system != 0)
            file.writeFailed(system);
        throw ArchiveError(cannotCreate, detail);
    };
    // Start and length 0 take the whole file from its beginning.
    zip_source_t *data = zip_source_file(archive, QFile::encodeName(sourcePath).constData(), 0, 0);
    if (data == nullptr)
        fail(zipErrorText(archive));
    const QByteArray name = memberName.toUtf8();
    // The name is converted to UTF-8 and flagged as such in the archive.
    const zip_int64_t index = zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // After a failed add the data source is still ours to free; after a successful add the
        // archive owns it.
        zip_source_free(data);
        fail(zipErrorText(archive));
    }
    const auto member = static_cast<zip_uint64_t>(index);
    // Deflate at level 1. The external attributes put a Unix regular-file mode 0600 in the top 16
    // bits, the same bits ZipReader reads back to detect links and folders.
    if (zip_set_file_compression(archive, member, ZIP_CM_DEFLATE, 1) != 0 ||
        zip_file_set_external_attributes(archive, member, 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | 0600) << 16) != 0)
        fail(zipErrorText(archive));
    // The member's data is read, compressed and written here.
    if (zip_close(archive) != 0)
        fail(zipErrorText(archive));
    // Any errno the sink recorded is still reported as a write failure here.
    const int system = sink.systemError;
    zip_error_fini(&sink.error);
    if (system != 0)
        file.writeFailed(system);

    // The written archive read back: one member, of the source's size.
    const qint64 size = source.size();
    file.temporaryPath();
    // The check runs on the written file before it takes the archive's name. It reopens the file
    // with ZipReader, which also checks consistency, and requires exactly one member of the
    // source's size; any ArchiveError, including one from opening, goes to file.fail.
    file.commit([&](const QString &written) {
        try {
            const ZipReader check(written);
            if (check.members().size() != 1 || check.members().front().size != static_cast<quint64>(size))
                throw ArchiveError(cannotCreate, u"the archive read back does not hold the file whole"_s);
        } catch (const ArchiveError &e) {
            file.fail(u"архив при проверке оказался неполным"_s, 0, e.detail());
        }
    });
}

ZipReader::ZipReader(const QString &archivePath) : path_(archivePath) {
    // Checked first so a missing file gets its own message instead of a libzip open error.
    if (!QFileInfo(archivePath).isFile())
        throw ArchiveError(u"Нет файла архива «%1»"_s.arg(shown(archivePath)));
    int code = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with the file; on failure code
    // holds the reason.
    archive_ = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (archive_ == nullptr)
        throw ArchiveError(u"Файл «%1» не является архивом ZIP или поврежден"_s.arg(shown(archivePath)),
                           zipErrorText(code));
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        // A throwing constructor never runs the destructor, so the archive is discarded here
        // before the throw.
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
        // Only stored and Deflate count as known methods.
        m.knownMethod = st.comp_method == ZIP_CM_STORE || st.comp_method == ZIP_CM_DEFLATE;
        // A trailing slash marks a folder whatever the attributes say.
        m.directory = m.name.endsWith(u'/');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive_, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // The top 16 bits hold a Unix st_mode; for example, an entry written with (S_IFREG |
            // 0600) << 16 masks to S_IFREG, so it is neither a link nor a folder.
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
    // O_EXCL refuses an existing file, mode 0600 leaves it to its owner, and O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd =
        ::open(QFile::encodeName(targetPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        throw ArchiveError(
            u"Не удалось создать файл «%1»: %2"_s.arg(shown(targetPath), fileErrorText(error)));
    }
    try {
        extract(index, fd, targetPath);
    } catch (...) {
        ::close(fd);
        QFile::remove(targetPath);
        throw;
    }
    ::close(fd);
}

void ZipReader::extract(std::size_t index, int fd, const QString &targetPath) {
    // at() throws std::out_of_range for an index past the members.
    const ZipMember &m = members_.at(index);
    const QString damaged = u"Файл «%1» в архиве «%2» поврежден"_s.arg(m.name, shown(path_));
    const auto writeFailed = [&](int error) {
        return ArchiveError(
            u"Не удалось записать файл «%1»: %2"_s.arg(shown(targetPath), fileErrorText(error)),
            QString::fromLocal8Bit(std::strerror(error)));
    };
    // Emptied and rewound so output starts at offset 0 on an empty file.
    if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) < 0)
        throw writeFailed(errno);

    zip_file_t *file = zip_fopen_index(archive_, index, 0);
    if (file == nullptr)
        throw ArchiveError(damaged, zipErrorText(archive_));
    std::uint64_t total = 0;
    // A 64 KiB buffer reused for each read.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        // Never more than one byte past the size the directory declares: a
        // member that goes on is refused there, not written out.
        const std::uint64_t wanted = std::min<std::uint64_t>(static_cast<std::uint64_t>(buffer.size()),
                                                             m.size - std::min(m.size, total) + 1);
        const zip_int64_t n = zip_fread(file, buffer.data(), wanted);
        if (n < 0) {
            // A checksum that does not match shows here, at the member's end.
            const QString detail = QString::fromUtf8(zip_error_strerror(zip_file_get_error(file)));
            zip_fclose(file);
            throw ArchiveError(damaged, detail);
        }
        // Zero means the member's data has ended.
        if (n == 0)
            break;
        total += static_cast<std::uint64_t>(n);
        if (total > m.size) {
            zip_fclose(file);
            throw ArchiveError(damaged, u"the member is longer than its recorded size"_s);
        }
        const char *data = buffer.constData();
        // Same retry loop as the sink: EINTR is retried and a zero-byte write counts as ENOSPC.
        for (zip_int64_t left = n; left > 0;) {
            const ssize_t w = ::write(fd, data, static_cast<size_t>(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                const int error = w < 0 ? errno : ENOSPC;
                zip_fclose(file);
                throw writeFailed(error);
            }
            data += w;
            left -= w;
        }
    }
    zip_fclose(file);
    // Checked after the file is closed, because a short member reads to its end without a libzip
    // error.
    if (total != m.size)
        throw ArchiveError(damaged, u"the member is shorter than its recorded size"_s);
    // The data reaches the disk before extraction counts as done.
    if (::fsync(fd) != 0)
        throw writeFailed(errno);
}

} // namespace mv
