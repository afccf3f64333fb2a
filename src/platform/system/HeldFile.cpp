#include "platform/system/HeldFile.h"

#include "platform/system/FileErrors.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QString randomLetters() {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    for (int i = 0; i < 6; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet - 1))]);
    return out;
}

} // namespace

HeldFile::HeldFile(const QString &folder, const QString &pattern, std::optional<unsigned> mode) {
    const qsizetype at = pattern.indexOf(u"XXXXXX"_s);
    Q_ASSERT(at >= 0);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = pattern;
        name.replace(at, 6, randomLetters());
        const QString path = QDir(folder).filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                              static_cast<mode_t>(mode.value_or(0666)));
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            const int error = errno;
            throw FileError(u"Не удалось создать временный файл в папке «%1»: %2."_s.arg(
                                QDir::toNativeSeparators(folder), fileErrorText(error)),
                            error, QString::fromLocal8Bit(std::strerror(error)));
        }
        // Between the creation and the lock a cleaner elsewhere may take the
        // new file for abandoned and remove it: held only once the lock is
        // ours and the name still is this file; otherwise another name.
        // A file system without such locks leaves the file unheld.
        struct stat opened {};
        struct stat named {};
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (!taken || ::fstat(fd, &opened) != 0 ||
            ::lstat(QFile::encodeName(path).constData(), &named) != 0 || named.st_ino != opened.st_ino ||
            named.st_dev != opened.st_dev) {
            ::close(fd);
            continue;
        }
        // A mode given wins over the process's umask.
        if (mode)
            ::fchmod(fd, static_cast<mode_t>(*mode));
        fd_ = fd;
        path_ = path;
        return;
    }
    throw FileError(
        u"Не удалось подобрать имя временного файла в папке «%1»."_s.arg(QDir::toNativeSeparators(folder)),
        EEXIST);
}

HeldFile::~HeldFile() {
    if (!kept_ && !path_.isEmpty())
        ::unlink(QFile::encodeName(path_).constData());
    if (fd_ >= 0)
        ::close(fd_);
}

bool isHeldByAnotherProcess(const QString &path) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

int removeAbandonedFiles(const QString &folder, const QRegularExpression &name) {
    const QDir dir(folder);
    int removed = 0;
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!name.match(entry).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Exclusive: a holder of either kind keeps its file. The name must
        // still be the file checked when it goes.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.constData(), &named) == 0 && named.st_ino == opened.st_ino &&
            named.st_dev == opened.st_dev && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

} // namespace mv
