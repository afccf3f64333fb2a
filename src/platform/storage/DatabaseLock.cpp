#include "platform/storage/DatabaseLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mv {

QString DatabaseLock::lockFilePath(const QString &databasePath) {
    return QFileInfo(databasePath).absoluteFilePath() + u".lock"_s;
}

DatabaseLock::DatabaseLock(const QString &databasePath) : path_(lockFilePath(databasePath)), lock_(path_) {
    // The holder keeps the lock for hours; only a dead holder makes it stale.
    lock_.setStaleLockTime(0);
}

DatabaseLock::~DatabaseLock() {
    unlock();
}

DatabaseLock::State DatabaseLock::acquire(int timeoutMs) {
    obstacle_ = Obstacle::None;
    if (lock_.isLocked() || lock_.tryLock(timeoutMs))
        return State::Acquired;
    const QString folder = QFileInfo(path_).absolutePath();
    switch (lock_.error()) {
    case QLockFile::PermissionError:
        obstacle_ = Obstacle::ReadOnly;
        return State::NotWritable;
    case QLockFile::UnknownError: {
        // Creating the file or writing its few bytes failed.
        const QStorageInfo disk(folder);
        const qint64 room = ::geteuid() == 0 ? disk.bytesFree() : disk.bytesAvailable();
        obstacle_ = disk.isValid() && room < qint64{64} * 1024 ? Obstacle::DiskFull : Obstacle::Other;
        return State::NotWritable;
    }
    default:
        break;
    }
    // QLockFile has already taken over a lock whose holder, on this
    // computer, has ended. What is left is a live holder here, or a file
    // that does not tell.
    const Holder h = holder();
    if (h.readable && h.thisComputer) {
        // A holder that has ended whose file could not be taken over: the
        // folder takes no changes.
        if (::kill(static_cast<pid_t>(h.pid), 0) != 0 && errno == ESRCH &&
            ::access(QFile::encodeName(folder).constData(), W_OK) != 0) {
            obstacle_ = Obstacle::ReadOnly;
            return State::NotWritable;
        }
        return State::InUse;
    }
    if (!QFileInfo::exists(path_)) // let go of in the meantime
        return lock_.tryLock(0) ? State::Acquired : State::InUse;
    return State::Unverifiable;
}

bool DatabaseLock::tryLock(int timeoutMs) {
    return acquire(timeoutMs) == State::Acquired;
}

void DatabaseLock::unlock() {
    if (lock_.isLocked())
        lock_.unlock();
}

bool DatabaseLock::removeUnverifiableLock() {
    if (lock_.isLocked())
        return false;
    const Holder h = holder();
    if (h.readable && h.thisComputer)
        return false;
    if (!QFileInfo::exists(path_))
        return true;
    // Fails while a process of this computer holds the file's own lock,
    // whatever the file says.
    return lock_.removeStaleLockFile();
}

// The file written by QLockFile: process id, program name, computer name,
// then (newer writers) the computer's and the boot's unique ids, one a line.
DatabaseLock::Holder DatabaseLock::holder() const {
    Holder h;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return h;
    const QList<QByteArray> lines = file.read(4096).split('\n');
    const auto line = [&](qsizetype i) {
        return i < lines.size() ? lines[i].trimmed() : QByteArray();
    };
    bool ok = false;
    h.pid = line(0).toLongLong(&ok);
    if (!ok || h.pid <= 0) {
        h.pid = 0;
        return h;
    }
    h.readable = true;
    h.program = QString::fromUtf8(line(1));
    h.host = QString::fromUtf8(line(2));
    const QByteArray hostId = line(3);
    const QByteArray ourHostId = QSysInfo::machineUniqueId();
    if (!hostId.isEmpty() && !ourHostId.isEmpty())
        h.thisComputer = hostId == ourHostId;
    else
        h.thisComputer = h.host.isEmpty() || h.host == QSysInfo::machineHostName();
    return h;
}

qint64 DatabaseLock::holderPid() const {
    return holder().pid;
}

QString DatabaseLock::refusal(State state) const {
    const QString lockFile = QDir::toNativeSeparators(path_);
    const QString database = QDir::toNativeSeparators(path_.chopped(5)); // without ".lock"
    const QString folder = QDir::toNativeSeparators(QFileInfo(path_).absolutePath());
    switch (state) {
    case State::Acquired:
        return {};
    case State::InUse: {
        const Holder h = holder();
        QString who = u"процесс %1"_s.arg(h.pid);
        if (!h.program.isEmpty())
            who += u", «%1»"_s.arg(h.program);
        return u"База данных «%1» открыта другой программой (%2). Закройте её и повторите."_s.arg(database,
                                                                                                  who);
    }
    case State::Unverifiable: {
        const Holder h = holder();
        if (!h.readable)
            return u"Файл блокировки «%1» пуст или поврежден, и по нему не понять, работает ли с базой "
                   u"данных "
                   u"«%2» другая программа. Если ни одна программа с ней не работает, удалите этот файл и "
                   u"повторите."_s.arg(lockFile, database);
        QString who = u"процесс %1"_s.arg(h.pid);
        if (!h.program.isEmpty())
            who += u", «%1»"_s.arg(h.program);
        return u"База данных «%1» открыта на другом компьютере, «%2» (%3). Закройте программу на том "
               u"компьютере; если там она уже не работает, удалите файл блокировки «%4» и повторите."_s.arg(
                   database, h.host.isEmpty() ? u"имя неизвестно"_s : h.host, who, lockFile);
    }
    case State::NotWritable:
        break;
    }
    switch (obstacle_) {
    case Obstacle::DiskFull:
        return u"Не удалось создать файл блокировки «%1»: на диске не осталось места. Освободите место на "
               u"диске и повторите."_s.arg(lockFile);
    case Obstacle::ReadOnly:
        return u"Не удалось создать файл блокировки «%1»: папка «%2» доступна только для чтения. Дайте права "
               u"на запись в эту папку (или перенесите базу данных туда, где их можно дать) и повторите."_s
                   .arg(lockFile, folder);
    case Obstacle::None:
    case Obstacle::Other:
        break;
    }
    return u"Не удалось создать файл блокировки «%1». Проверьте диск и права на запись в папку «%2» и "
           u"повторите."_s.arg(lockFile, folder);
}

bool DatabaseLock::isInUse(const QString &databasePath) {
    DatabaseLock probe(databasePath);
    if (!probe.tryLock(0))
        return true;
    probe.unlock();
    return false;
}

} // namespace mv
