/*
 * Opens the folder read-only and fsyncs its descriptor; a folder that cannot be opened is skipped
 * without reporting.
 */
#include "platform/system/FolderSync.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace mv {

void syncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace mv
