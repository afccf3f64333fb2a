/*
 * Mounts a size-limited tmpfs on a temporary folder for one test and detaches it in the
 * destructor. fill, release and remountReadOnly then make writes fail for lack of space or because
 * the disk is read-only. runWithFileSizeLimit instead forks a child that runs the work under
 * RLIMIT_FSIZE. The child sends any exception's user message back through a pipe, and its exit
 * code says whether it threw.
 */
#include "support/SmallDisk.h"

#include "platform/values/Error.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mv::test {

SmallDisk::SmallDisk(qint64 bytes, Access access) {
    if (!dir_.isValid()) {
        why_ = u"no temporary folder"_s;
        return;
    }
    // For example, the default of 512 KiB gives "size=524288,mode=0755".
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    const unsigned long flags = access == Access::ReadOnly ? MS_RDONLY : 0;
    // When the mount fails, mounted_ stays false and the folder remains an ordinary temporary
    // folder.
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", flags, options.constData()) ==
        0)
        mounted_ = true;
    else
        why_ = u"mount tmpfs: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno)));
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH unmounts lazily, so a file still open on the disk does not make the unmount fail.
    if (mounted_ && ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH) != 0)
        ADD_FAILURE() << "the small disk at " << dir_.path().toStdString()
                      << " could not be unmounted: " << std::strerror(errno);
}

void SmallDisk::fill() {
    const int fd = ::open(QFile::encodeName(filePath(u"filler"_s)).constData(),
                          O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const QByteArray block(4096, 'f');
    // Whole blocks first, then single bytes: the last byte is taken too.
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

void SmallDisk::release() {
    QFile::remove(filePath(u"filler"_s));
}

bool SmallDisk::remountReadOnly() {
    return mounted_ && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                               MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

LimitedRun runWithFileSizeLimit(qint64 limitBytes, const std::function<void()> &work) {
    int channel[2];
    LimitedRun run;
    if (::pipe(channel) != 0)
        return run;
    const pid_t child = ::fork();
    // In the child only the write end of the pipe is used, and the child leaves through _exit so
    // that no destructors or gtest state of the parent's copy run in it.
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(limitBytes), static_cast<rlim_t>(limitBytes)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QByteArray message;
        int code = 0;
        try {
            work();
        } catch (const std::exception &e) {
            code = 1;
            message = userMessageOf(e).toUtf8();
        }
        (void)!::write(channel[1], message.constData(), static_cast<size_t>(message.size()));
        ::_exit(code);
    }
    ::close(channel[1]);
    QByteArray message;
    char buffer[4096];
    // The read loop ends at end of file, which comes once the child exits, because the parent
    // already closed its own write end.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    // A failed fork (child -1) or a child killed by a signal leaves ended false and the message
    // empty.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        run.ended = true;
        // Exit code 1 means work threw, and any other normal exit counts as no exception.
        run.threw = WEXITSTATUS(status) == 1;
        run.message = QString::fromUtf8(message);
    }
    return run;
}

} // namespace mv::test
