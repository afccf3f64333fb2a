#include "platform/system/SingleInstanceGuard.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mv {

namespace {

// $XDG_RUNTIME_DIR is the right place when it really is the user's own
// private folder; anything else falls back to the temporary folder, where
// the user id in the file name keeps users apart.
QString lockDirectory() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        struct stat st {};
        if (::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
            (st.st_mode & 0077) == 0)
            return QFile::decodeName(runtime);
    }
    return QDir::tempPath();
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QString name, QString directory) {
    if (directory.isEmpty())
        directory = lockDirectory();
    // Only the last path element of the name counts: a name cannot steer the
    // file elsewhere.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    path_ = QDir(directory).filePath(QStringLiteral("%1-%2.lock").arg(name).arg(::getuid()));
}

SingleInstanceGuard::~SingleInstanceGuard() {
    release();
}

bool SingleInstanceGuard::acquire() {
    if (fd_ >= 0)
        return true;
    const QByteArray file = QFile::encodeName(path_);
    // O_NOFOLLOW: a symbolic link planted under our name in a shared folder
    // is refused rather than followed.
    const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    // Leave the holder's process id in the file for anyone looking.
    const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written =
            ::pwrite(fd, pid.constData(), static_cast<size_t>(pid.size()), 0);
    }
    fd_ = fd;
    return true;
}

void SingleInstanceGuard::release() {
    if (fd_ < 0)
        return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

} // namespace mv
