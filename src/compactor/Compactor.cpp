#include "compactor/Compactor.h"

#include "platform/storage/DatabaseFile.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/system/FileErrors.h"
#include "platform/system/HeldFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace mv {

CompactError::CompactError(Kind kind, const QString &userMessage, const QString &detail)
    : Error(userMessage, detail), kind_(kind) {}

namespace {

using Kind = CompactError::Kind;

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

struct Closer {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, Closer>;

struct Finalizer {
    void operator()(sqlite3_stmt *st) const { sqlite3_finalize(st); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

// The error of a failed engine call: a full disk and a damaged file are told
// apart, the rest is a failure of the step named by `what`.
[[noreturn]] void engineFailure(sqlite3 *db, int rc, const QString &what) {
    const QString detail = QString::fromUtf8(sqlite3_errmsg(db));
    switch (rc & 0xff) {
    case SQLITE_FULL:
        throw CompactError(Kind::NoSpace, u"Недостаточно места на диске для сжатия базы данных"_s, detail);
    case SQLITE_IOERR:
        if (rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC || rc == SQLITE_IOERR_TRUNCATE)
            throw CompactError(Kind::NoSpace,
                               u"Не удалось записать сжатую копию базы данных: возможно, диск заполнен"_s,
                               detail);
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        throw CompactError(Kind::Damaged, u"База данных повреждена или пароль неверен"_s, detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw CompactError(Kind::InUse, u"База данных занята другой программой"_s, detail);
    default:
        break;
    }
    throw CompactError(Kind::Failed, what, detail);
}

Statement prepare(sqlite3 *db, const char *sql, const QString &what) {
    sqlite3_stmt *raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement st(raw);
    if (rc != SQLITE_OK)
        engineFailure(db, rc, what);
    return st;
}

// Runs a statement to its end; the first column of every row goes to `rows`.
void run(sqlite3 *db, Statement &st, const QString &what, QStringList *rows = nullptr) {
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        if (rows)
            *rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0)));
    }
    if (rc != SQLITE_DONE)
        engineFailure(db, rc, what);
}

QStringList runSql(sqlite3 *db, const char *sql, const QString &what) {
    Statement st = prepare(db, sql, what);
    QStringList rows;
    run(db, st, what, &rows);
    return rows;
}

void bindText(sqlite3_stmt *st, int index, const QByteArray &text) {
    sqlite3_bind_text(st, index, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Opens and keys an existing encrypted file; reading its schema right away
// shows a wrong password or a file that is no database.
Connection openKeyed(const QString &path, const QString &password) {
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    Connection db(raw);
    if (rc != SQLITE_OK)
        engineFailure(db.get(), rc, u"Не удалось открыть файл «%1»"_s.arg(shown(path)));
    sqlite3_extended_result_codes(db.get(), 1);
    const QByteArray key = password.toUtf8();
    sqlite3_key(db.get(), key.constData(), static_cast<int>(key.size()));
    if (runSql(db.get(), "PRAGMA cipher_version", u"Нет шифрования"_s).value(0).isEmpty())
        throw CompactError(Kind::Failed, u"Библиотека базы данных в программе не поддерживает шифрование"_s);
    Statement st =
        prepare(db.get(), "SELECT count(*) FROM sqlite_master", u"Не удалось прочитать базу данных"_s);
    const int read = sqlite3_step(st.get());
    if (read != SQLITE_ROW)
        throw CompactError(Kind::Damaged,
                           u"Файл «%1» не является базой данных или пароль неверен"_s.arg(shown(path)),
                           QString::fromUtf8(sqlite3_errmsg(db.get())));
    return db;
}

void requireIntact(sqlite3 *db, const QString &message) {
    const QStringList result = runSql(db, "PRAGMA integrity_check", message);
    if (result != QStringList{u"ok"_s})
        throw CompactError(Kind::Damaged, message, result.mid(0, 5).join(u"; "_s));
}

// Every table of the file with its row count.
std::map<QString, qint64> tableRows(sqlite3 *db) {
    const QString what = u"Не удалось прочитать таблицы базы данных"_s;
    std::map<QString, qint64> rows;
    const QStringList tables = runSql(
        db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'",
        what);
    for (const QString &table : tables) {
        QString quoted = table;
        quoted.replace(u'"', u"\"\""_s);
        const QByteArray sql = (u"SELECT count(*) FROM \""_s + quoted + u'"').toUtf8();
        Statement st = prepare(db, sql.constData(), what);
        QStringList count;
        run(db, st, what, &count);
        rows[table] = count.value(0).toLongLong();
    }
    return rows;
}

qint64 userVersion(sqlite3 *db) {
    return runSql(db, "PRAGMA user_version", u"Не удалось прочитать версию базы данных"_s)
        .value(0)
        .toLongLong();
}

// A new, empty file "mdbXXXX.tmp" in `folder` that no one else has.
QString createTemporaryFile(const QString &folder) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const QString digits = QString::number(QRandomGenerator::global()->bounded(0x10000), 16).toUpper();
        QString path = QDir(folder).filePath(u"mdb"_s + digits + u".tmp"_s);
        // Its owner only may read it, as the database it becomes.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) { // not a name taken by another file
            const int error = errno;
            throw CompactError(isNoSpaceError(error) ? Kind::NoSpace : Kind::NotWritable,
                               u"Не удалось создать временный файл в папке «%1»: %2"_s.arg(
                                   shown(folder), fileErrorText(error)),
                               QString::fromLocal8Bit(std::strerror(error)));
        }
    }
    throw CompactError(Kind::Failed,
                       u"Не удалось подобрать имя временного файла в папке «%1»"_s.arg(shown(folder)));
}

void syncPath(const QString &path, bool folder) {
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? (O_RDONLY | O_DIRECTORY) : O_RDWR);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw CompactError(error == ENOSPC || error == EDQUOT ? Kind::NoSpace : Kind::Failed,
                           u"Не удалось записать на диск файл «%1»"_s.arg(shown(path)),
                           QString::fromLocal8Bit(std::strerror(error)));
    }
    ::close(fd);
}

void keepOwnerOnly(const QString &copy, const QString &database) {
    const QByteArray path = QFile::encodeName(copy);
    ::chmod(path.constData(), 0600);
    struct stat old {};
    if (::geteuid() == 0 && ::stat(QFile::encodeName(database).constData(), &old) == 0)
        (void)::chown(path.constData(), old.st_uid, old.st_gid);
}

// Removes the temporary file (and a journal the engine may have left beside
// it) unless it has become the database. While the compaction runs the file
// carries an exclusive advisory lock, by which a later run tells a file of a
// compactor still at work from one a killed compactor left behind.
class TemporaryFile {
public:
    explicit TemporaryFile(QString path) : path_(std::move(path)) {
        fd_ = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX | LOCK_NB);
    }
    ~TemporaryFile() {
        if (!kept_) {
            QFile::remove(path_);
            QFile::remove(path_ + u"-journal"_s);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    const QString &path() const { return path_; }
    void keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
    int fd_ = -1;
};

// Removes the "mdbXXXX.tmp" files (and their journals) that compactors
// killed half-way left in `folder`. A file whose advisory lock is held
// belongs to a compactor still at work, on this or another database of the
// folder, and is left alone; so is anything that cannot be checked.
void removeAbandonedTemporaryFiles(const QString &folder) {
    static const QRegularExpression pattern(uR"(^mdb[0-9A-Fa-f]{1,4}\.tmp$)"_s);
    const QDir dir(folder);
    for (const QString &name : dir.entryList({u"mdb*.tmp"_s}, QDir::Files | QDir::Hidden)) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            QFile::remove(path + u"-journal"_s);
            QFile::remove(path);
        }
        ::close(fd);
    }
}

// Writes the compacted copy: the engine's export inside one transaction on
// the source, which also keeps any other writer out while it runs.
void exportCopy(sqlite3 *source, const QString &target, const QString &password) {
    const QString what = u"Не удалось записать сжатую копию базы данных"_s;
    {
        Statement attach = prepare(source, "ATTACH DATABASE ?1 AS compacted KEY ?2", what);
        bindText(attach.get(), 1, QFile::encodeName(target));
        bindText(attach.get(), 2, password.toUtf8());
        run(source, attach, what);
    }
    const qint64 version = userVersion(source);
    bool open = false;
    try {
        runSql(source, "PRAGMA compacted.synchronous = FULL", what);
        runSql(source, "BEGIN IMMEDIATE", what);
        open = true;
        runSql(source, "SELECT sqlcipher_export('compacted')", what);
        const QByteArray setVersion = "PRAGMA compacted.user_version = " + QByteArray::number(version);
        runSql(source, setVersion.constData(), what);
        runSql(source, "COMMIT", what);
        open = false;
        runSql(source, "DETACH DATABASE compacted", what);
    } catch (...) {
        if (open)
            sqlite3_exec(source, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(source, "DETACH DATABASE compacted", nullptr, nullptr, nullptr);
        throw;
    }
}

// The copy opens with the password, is intact and holds what the source
// holds.
void checkCopy(const QString &copyPath, const QString &password, const std::map<QString, qint64> &expected,
               qint64 expectedVersion) {
    const Connection copy = openKeyed(copyPath, password);
    requireIntact(copy.get(), u"Сжатая копия базы данных не прошла проверку"_s);
    const std::map<QString, qint64> found = tableRows(copy.get());
    if (found != expected)
        throw CompactError(Kind::Failed,
                           u"В сжатой копии базы данных не те таблицы или строки, что в исходной"_s);
    if (userVersion(copy.get()) != expectedVersion)
        throw CompactError(Kind::Failed, u"Сжатая копия базы данных другой версии, чем исходная"_s);
}

} // namespace

QString resolveDatabaseName(const QString &folder, const QString &name) {
    QString wanted = name;
    while (wanted.endsWith(u' '))
        wanted.chop(1);
    const QFileInfo given(QDir(folder), wanted);
    if (given.exists() || wanted.isEmpty())
        return given.filePath();
    const QDir dir = given.dir();
    const QString bare = given.fileName();
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (QString entry : entries) {
        const QString original = entry;
        while (entry.endsWith(u' '))
            entry.chop(1);
        if (entry.compare(bare, Qt::CaseInsensitive) == 0)
            return dir.filePath(original);
    }
    return given.filePath();
}

CompactResult compactDatabaseFile(const QString &path, const QString &password,
                                  const CompactOptions &options) {
    const auto step = [&](CompactStep s) {
        if (options.onStep)
            options.onStep(s);
    };
    const QFileInfo info(path);
    if (!info.isFile())
        throw CompactError(Kind::NotFound, u"Файл базы данных «%1» не найден"_s.arg(shown(path)));
    if (password.isEmpty())
        throw CompactError(Kind::Failed, u"Не задан пароль базы данных"_s);
    const QString file = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isWritable())
        throw CompactError(
            Kind::NotWritable,
            u"Папка «%1» недоступна для записи: сжатие базы данных невозможно"_s.arg(shown(folder)));

    DatabaseLock lock(file);
    const DatabaseLock::State state = lock.acquire(options.lockTimeoutMs);
    if (state == DatabaseLock::State::InUse)
        throw CompactError(
            Kind::InUse, u"База данных «%1» открыта другой программой (процесс %2). Закройте её и запустите "
                         u"сжатие данных снова; база данных не изменена."_s.arg(
                             shown(file), QString::number(lock.holderPid())));
    if (state != DatabaseLock::State::Acquired) {
        const Kind kind = state == DatabaseLock::State::Unverifiable            ? Kind::InUse
                          : lock.obstacle() == DatabaseLock::Obstacle::DiskFull ? Kind::NoSpace
                                                                                : Kind::NotWritable;
        throw CompactError(kind,
                           lock.refusal(state) + u" Сжатие данных не выполнено; база данных не изменена."_s);
    }
    step(CompactStep::Locked);

    CompactResult result;
    result.path = file;
    result.sizeBefore = QFileInfo(file).size();

    // Under the database lock: no compactor of this database is at work.
    removeAbandonedTemporaryFiles(folder);
    TemporaryFile temporary(createTemporaryFile(folder));
    {
        Connection source = openKeyed(file, password);
        // The opening rolled back what a killed write left: the super-journals
        // of killed compactions are referenced by no journal now.
        removeAbandonedFiles(folder, superJournalsOf(info.fileName()));
        requireIntact(source.get(), u"База данных «%1» повреждена; сжатие не выполнено"_s.arg(shown(file)));
        const std::map<QString, qint64> rows = tableRows(source.get());
        const qint64 version = userVersion(source.get());
        exportCopy(source.get(), temporary.path(), password);
        syncPath(temporary.path(), false);
        step(CompactStep::Exported);
        checkCopy(temporary.path(), password, rows, version);
        step(CompactStep::Checked);
        // The copy is the database's owner's alone, whatever the database
        // allowed before; run by the administrator it keeps that owner.
        keepOwnerOnly(temporary.path(), file);
    }
    // The lock is still ours: none of our programs writes the source between
    // the check and the rename.
    step(CompactStep::Replacing);
    if (std::rename(QFile::encodeName(temporary.path()).constData(), QFile::encodeName(file).constData()) !=
        0) {
        const int error = errno;
        throw CompactError(
            Kind::Failed,
            u"Не удалось заменить базу данных «%1» сжатой копией; база данных не изменена"_s.arg(shown(file)),
            QString::fromLocal8Bit(std::strerror(error)));
    }
    temporary.keep();
    QFile::remove(temporary.path() + u"-journal"_s);
    // The rename itself reaches the disk only with its folder.
    try {
        syncPath(folder, true);
    } catch (const CompactError &) {
        // The database is already the compacted copy, whole either way.
    }
    result.sizeAfter = QFileInfo(file).size();
    return result;
}

} // namespace mv
