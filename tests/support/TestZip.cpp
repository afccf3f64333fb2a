/*
 * Writes ZIP archives for tests with libzip from in-memory members. Each member sets its own
 * stored or deflated compression, regular-file or symlink mode, and optional AES-256 encryption.
 * Plain readAll and writeAll helpers let tests compare and prepare files.
 */
#include "support/TestZip.h"

#include <QFile>

#include <zip.h>

#include <stdexcept>
#include <sys/stat.h>

namespace mv::test {

void writeTestZip(const QString &path, const std::vector<TestZipMember> &members) {
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr)
        throw std::runtime_error("cannot create the test archive");
    // The data must live until zip_close().
    std::vector<QByteArray> keep;
    // The vector is reserved up front so that it never reallocates while libzip holds pointers
    // into its elements.
    keep.reserve(members.size());
    for (const TestZipMember &m : members) {
        keep.push_back(m.data);
        // The last argument 0 tells libzip not to free the buffer, because keep owns it.
        zip_source_t *source = zip_source_buffer(archive, keep.back().constData(),
                                                 static_cast<zip_uint64_t>(keep.back().size()), 0);
        const zip_int64_t index =
            zip_file_add(archive, m.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
            throw std::runtime_error(zip_strerror(archive));
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, i, m.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        const zip_uint32_t mode = m.link ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        // The Unix mode sits in the upper 16 bits of the external attributes, so a link gets
        // (S_IFLNK | 0777) << 16 and a regular file gets (S_IFREG | 0644) << 16.
        zip_file_set_external_attributes(archive, i, 0, ZIP_OPSYS_UNIX, mode << 16);
        if (m.encrypted && zip_file_set_encryption(archive, i, ZIP_EM_AES_256, "secret") != 0)
            throw std::runtime_error(zip_strerror(archive));
    }
    // Members are compressed and encrypted only here, which is why keep must outlive this call.
    if (zip_close(archive) != 0)
        throw std::runtime_error(zip_strerror(archive));
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // A short write counts as a failure, just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test file");
}

} // namespace mv::test
