#include "rules/Backup.h"

#include "platform/storage/CareLock.h"
#include "platform/storage/Database.h"
#include "platform/storage/DatabaseCopy.h"
#include "platform/storage/DatabaseFile.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/system/FileErrors.h"
#include "platform/system/FolderSync.h"
#include "platform/system/HeldFile.h"
#include "platform/system/ZipArchive.h"
#include "rules/BackupFiles.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void refuseArchive(const QString &archivePath, const QString &reason) {
    throw Error(u"Архив «%1» не восстановлен: %2. Текущая база данных не изменена."_s.arg(shown(archivePath),
                                                                                          reason));
}

// The one member an archive may hold, checked before anything is written.
const ZipMember &databaseMember(const ZipReader &reader, const QString &archivePath) {
    const std::vector<ZipMember> &members = reader.members();
    if (members.empty())
        refuseArchive(archivePath, u"архив пуст"_s);
    if (members.size() > 1)
        refuseArchive(archivePath,
                      u"в архиве должен быть только файл базы данных «%1», а файлов в нем %2"_s.arg(
                          backupMemberName(), QString::number(members.size())));
    const ZipMember &m = members.front();
    // The bare name only: a folder, "..", a drive or a root would place the
    // file elsewhere.
    if (m.name.compare(backupMemberName(), Qt::CaseInsensitive) != 0)
        refuseArchive(archivePath, u"в архиве вместо файла базы данных «%1» находится «%2»"_s.arg(
                                       backupMemberName(), m.name));
    if (m.link || m.directory)
        refuseArchive(archivePath, u"«%1» в архиве не является обычным файлом"_s.arg(m.name));
    if (m.encrypted)
        refuseArchive(archivePath, u"архив защищен паролем"_s);
    if (!m.knownMethod)
        refuseArchive(archivePath, u"файл в архиве сжат неизвестным способом"_s);
    if (m.size == 0)
        refuseArchive(archivePath, u"файл базы данных в архиве пуст"_s);
    if (const QString bomb = implausibleDatabaseMember(m); !bomb.isEmpty())
        refuseArchive(archivePath, bomb);
    return m;
}

// Checks every page of the unpacked file (each one decrypted and its
// authentication code checked, every table and index walked), so a damaged
// file is found here and not after it replaced the database. The engine
// walks the file page by page: the memory it takes does not grow with the
// tables.
void checkDatabaseOfThisSystem(const QString &path, const QString &password, const QString &archivePath) {
    std::unique_ptr<Database> db;
    try {
        db = openDatabase(path, password, OpenMode::OpenExisting);
    } catch (const DatabaseError &) {
        refuseArchive(archivePath,
                      u"файл в архиве не является базой данных программы или зашифрован другим паролем"_s);
    }
    db->setNames(schemaNames());
    QStringList stored;
    for (const QString &table : db->userTables())
        stored << table.toLower();
    for (const TableDef &expected : schemaTables()) {
        if (!stored.contains(expected.name.toLower()))
            refuseArchive(archivePath, u"в базе данных из архива нет таблицы «%1»"_s.arg(expected.name));
        const TableDef actual = db->tableDef(expected.name);
        for (const ColumnDef &column : expected.columns)
            if (actual.column(column.name) == nullptr)
                refuseArchive(archivePath, u"в таблице «%1» базы данных из архива нет поля «%2»"_s.arg(
                                               expected.name, column.name));
    }
    ResultSet verdict;
    try {
        verdict = db->query(u"PRAGMA integrity_check"_s);
    } catch (const DatabaseError &) {
        refuseArchive(archivePath, u"база данных в архиве повреждена"_s);
    }
    if (verdict.rows.size() != 1 || verdict.rows.front().empty() ||
        verdict.rows.front().front().toString() != u"ok"_s)
        refuseArchive(archivePath, u"база данных в архиве повреждена"_s);
}

// Keeps the owner of a file being replaced when the administrator replaces it.
void keepOwner(int fd, const QString &replaced) {
    struct stat old {};
    if (::geteuid() == 0 && ::stat(QFile::encodeName(replaced).constData(), &old) == 0)
        (void)::fchown(fd, old.st_uid, old.st_gid);
}

} // namespace

QString backupMemberName() {
    return u"Morvalis.mde"_s;
}

QString defaultArchiveName(const QDate &today, const QLocale &locale) {
    QString digits = locale.toString(today, QLocale::ShortFormat);
    digits.remove(u'.');
    digits.remove(4, 2);
    return u"Auto"_s + digits;
}

QString archiveFileName(const QString &chosen) {
    return chosen + u".zip"_s;
}

namespace {

// A server database, one snapshot of every table, as a new encrypted file
// that becomes the archive's one member.
void backUpServerDatabase(const QString &uri, const QString &archivePath, Database *connection,
                          const QString &password) {
    std::unique_ptr<Database> own;
    if (connection == nullptr) {
        own = openDatabase(uri, password, OpenMode::OpenExisting);
        own->setNames(schemaNames());
        connection = own.get();
    }
    if (connection->inTransaction())
        throw Error(u"Идет запись в базу данных. Повторите сохранение после ее окончания."_s);
    const CareLock care(*connection, CareOperation::Backup);
    QTemporaryDir work;
    if (!work.isValid())
        throw Error(u"Не удалось создать временную папку для сохранения"_s, work.errorString());
    const QString file = work.filePath(backupMemberName());
    {
        std::unique_ptr<Database> copy = openDatabase(file, password, OpenMode::CreateNew);
        copy->setNames(schemaNames());
        copyDatabase(*connection, *copy);
    }
    writeSingleMemberZip(archivePath, backupMemberName(), file);
}

} // namespace

void backUpDatabase(const QString &databasePath, const QString &archivePath, Database *connection,
                    const QString &password) {
    checkArchiveTarget(archivePath, isServerTarget(databasePath) ? QString() : databasePath);
    // Archives that backups killed half-way left in this folder; one another
    // backup still writes is held and stays.
    removeAbandonedFiles(QFileInfo(archivePath).absolutePath(), unfinishedArchives());
    if (isServerTarget(databasePath)) {
        backUpServerDatabase(databasePath, archivePath, connection, password);
        return;
    }
    if (connection != nullptr) {
        if (connection->inTransaction())
            throw Error(u"Идет запись в базу данных. Повторите сохранение после ее окончания."_s);
        // Reading the schema takes the engine's shared lock, which no writer
        // can pass until the transaction ends.
        Transaction reading(*connection);
        connection->userTables();
        writeSingleMemberZip(archivePath, backupMemberName(), databasePath);
        return;
    }
    DatabaseLock lock(databasePath);
    const DatabaseLock::State state = lock.acquire();
    if (state == DatabaseLock::State::InUse)
        throw Error(u"База данных «%1» занята другой программой (процесс %2). Сохранение невозможно."_s.arg(
            shown(databasePath), QString::number(lock.holderPid())));
    if (state != DatabaseLock::State::Acquired)
        throw Error(lock.refusal(state) + u" Сохранение не выполнено."_s);
    // A write killed half-way is rolled back first, so the archive holds
    // the last committed state.
    if (!settleDatabaseFile(databasePath, password))
        throw Error(u"База данных «%1» осталась недописанной после сбоя и не открывается этим паролем. "
                    u"Сохранение не выполнено."_s.arg(shown(databasePath)));
    writeSingleMemberZip(archivePath, backupMemberName(), databasePath);
}

RestoreCandidate::RestoreCandidate(const QString &archivePath, const QString &databasePath,
                                   const QString &password)
    : databasePath_(isServerTarget(databasePath) ? databasePath : QFileInfo(databasePath).absoluteFilePath()),
      password_(password) {
    if (isServerTarget(databasePath_)) {
        workFolder_ = std::make_unique<QTemporaryDir>();
        if (!workFolder_->isValid())
            throw Error(u"Не удалось создать временную папку для восстановления"_s,
                        workFolder_->errorString());
    }
    std::optional<ZipReader> opened;
    try {
        opened.emplace(archivePath);
    } catch (const ArchiveError &e) {
        refuseArchive(archivePath, e.userMessage());
    }
    ZipReader &reader = *opened;
    const ZipMember &member = databaseMember(reader, archivePath);

    const QString folder = workFolder_ ? workFolder_->path() : QFileInfo(databasePath_).absolutePath();
    const QStorageInfo storage(folder);
    // A margin above the file itself: the engine's journal and the copy kept
    // as ".bak" share the disk.
    const qint64 needed = static_cast<qint64>(member.size) + (qint64{1} << 20);
    if (storage.isValid() && storage.bytesAvailable() < needed)
        refuseArchive(archivePath,
                      u"на диске недостаточно места (нужно %1 МБ, свободно %2 МБ)"_s.arg(
                          QString::number(needed >> 20), QString::number(storage.bytesAvailable() >> 20)));

    // A fresh name beside the database, so the final rename stays on one
    // file system; readable by its owner only, and held while this candidate
    // lives, so that a later restore removes it only once a killed one left it.
    // The constructor's refusals leave no file behind.
    file_ = std::make_unique<HeldFile>(
        folder, restoreFilePattern(workFolder_ ? backupMemberName() : QFileInfo(databasePath_).fileName()));
    unpacked_ = file_->path();
    try {
        reader.extract(0, file_->handle(), unpacked_);
        checkDatabaseOfThisSystem(unpacked_, password, archivePath);
    } catch (const ArchiveError &e) {
        file_.reset();
        refuseArchive(archivePath, e.userMessage());
    }
}

RestoreCandidate::~RestoreCandidate() = default;

void RestoreCandidate::installOnServer() {
    std::unique_ptr<Database> unpacked = openDatabase(unpacked_, password_, OpenMode::OpenExisting);
    unpacked->setNames(schemaNames());
    std::unique_ptr<Database> server = openDatabase(databasePath_, password_, OpenMode::OpenExisting);
    server->setNames(schemaNames());
    const CareLock care(*server, CareOperation::Restore);
    try {
        copyDatabase(*unpacked, *server, CopyTarget::ReplaceSameNames);
    } catch (const Error &e) {
        throw Error(u"База данных на сервере не восстановлена: %1. Текущие данные не изменены."_s.arg(
                        e.userMessage()),
                    e.detail());
    }
    installed_ = true;
}

void RestoreCandidate::install() {
    if (workFolder_) {
        installOnServer();
        return;
    }
    const QString shownPath = shown(databasePath_);
    const QString unchanged = u" Текущая база данных не изменена."_s;
    DatabaseLock lock(databasePath_);
    const DatabaseLock::State state = lock.acquire();
    if (state == DatabaseLock::State::InUse)
        throw Error(u"База данных «%1» занята другой программой (процесс %2). Восстановление невозможно: "
                    u"закройте программы, работающие с ней, и повторите."_s.arg(
                        shownPath, QString::number(lock.holderPid())) +
                    unchanged);
    if (state != DatabaseLock::State::Acquired)
        throw Error(lock.refusal(state) + u" Восстановление не выполнено."_s + unchanged);

    // Under the lock no other restore of this database is at work: the files
    // killed ones left go (this candidate's own file is held and stays).
    const QFileInfo database(databasePath_);
    const QString folder = database.absolutePath();
    removeAbandonedFiles(folder, restoreFilesOf(database.fileName()));

    const QString journal = journalPathOf(databasePath_);
    const QString bak = databasePath_ + u".bak"_s;
    if (database.exists()) {
        // A write killed half-way left the previous file inconsistent: its
        // journal is rolled back into it now, so that the ".bak" kept is a
        // whole database and no journal of it is left beside the new file.
        const bool settled = settleDatabaseFile(databasePath_, password_);
        removeAbandonedFiles(folder, superJournalsOf(database.fileName()));
        // The previous file stays as ".bak"; a hard link keeps the database
        // itself in place until the rename below replaces it.
        QFile::remove(bak);
        QFile::remove(journalPathOf(bak));
        const bool kept =
            ::link(QFile::encodeName(databasePath_).constData(), QFile::encodeName(bak).constData()) == 0 ||
            QFile::copy(databasePath_, bak);
        if (!kept)
            throw Error(u"Не удалось сохранить прежнюю базу данных в «%1»."_s.arg(shown(bak)) + unchanged);
        QFile::setPermissions(bak, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // A journal that could not be rolled back (another password, a
        // damaged file) goes with the ".bak", whose next opening rolls it
        // back: it must never meet the new file.
        if (!settled && std::rename(QFile::encodeName(journal).constData(),
                                    QFile::encodeName(journalPathOf(bak)).constData()) != 0)
            throw Error(u"Прежняя база данных «%1» осталась недописанной после сбоя, и ее журнал не удалось "
                        u"перенести к копии «%2»."_s.arg(shownPath, shown(bak)) +
                        unchanged);
        keepOwner(file_->handle(), databasePath_);
    } else if (QFile::exists(journal) && !QFile::remove(journal)) {
        throw Error(u"Не удалось удалить журнал «%1», оставшийся без базы данных."_s.arg(shown(journal)) +
                    unchanged);
    }
    if (std::rename(QFile::encodeName(unpacked_).constData(), QFile::encodeName(databasePath_).constData()) !=
        0) {
        const int error = errno;
        throw Error(u"Не удалось заменить базу данных «%1»: %2."_s.arg(shownPath, fileErrorText(error)) +
                        unchanged,
                    QString::fromLocal8Bit(std::strerror(error)));
    }
    file_->keep();
    installed_ = true;
    syncFolder(folder);
}

} // namespace mv
