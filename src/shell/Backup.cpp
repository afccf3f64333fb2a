/*
 * Backs up the program database into a zip archive holding one member, and restores it from one. A
 * server database is copied into a new encrypted file, which is then zipped. A local file is
 * zipped directly, either under a read transaction of the open connection or under the file lock.
 * RestoreCandidate's constructor checks the archive, the free space and the unpacked database, all
 * before anything is replaced. install() then copies onto the server, or keeps a ".bak" and
 * renames the unpacked file over the local one. The menu functions add the file dialogs and
 * confirmations, and they reopen the connection after a failed restore.
 */
#include "shell/Backup.h"

#include "database/DMAuto.h"
#include "database/Schema.h"
#include "platform/storage/CareLock.h"
#include "platform/storage/Database.h"
#include "platform/storage/DatabaseCopy.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/system/FolderSync.h"
#include "platform/system/ZipArchive.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <exception>
#include <optional>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Passed as the filter of both menu file dialogs.
const QString ArchiveFilter = u"архив данных zip|*.zip"_s;

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

// Called only by the candidate's checks, before anything is replaced, so the closing sentence of
// the message holds.
[[noreturn]] void refuseArchive(const QString &archivePath, const QString &reason) {
    throw Error(u"Архив «%1» не восстановлен: %2. Текущая база данных не изменена."_s.arg(shown(archivePath),
                                                                                          reason));
}

// The one member an archive may hold, checked before anything is written.
const ZipMember &databaseMember(const ZipReader &reader, const QString &archivePath) {
    // The first failing check decides the message. The order is empty, several members, wrong
    // name, not a regular file, encrypted, unknown method, zero size.
    const std::vector<ZipMember> &members = reader.members();
    if (members.empty())
        refuseArchive(archivePath, u"архив пуст"_s);
    // An archive with 3 members is refused with the count 3 in the message.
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
    return m;
}

// Reads every table of the unpacked file: each page is then decrypted and
// its authentication code checked, so a damaged file is found here and not
// after it replaced the database.
void checkDatabaseOfThisSystem(const QString &path, const QString &password, const QString &archivePath) {
    std::unique_ptr<Database> db;
    try {
        // Only a DatabaseError becomes this refusal; any other exception propagates unchanged.
        db = openDatabase(path, password, OpenMode::OpenExisting);
    } catch (const DatabaseError &) {
        refuseArchive(archivePath,
                      u"файл в архиве не является базой данных программы или зашифрован другим паролем"_s);
    }
    db->setNames(schemaNames());
    QStringList stored;
    // Table names are compared in lower case, so case differences pass. Extra tables in the file
    // are not refused.
    for (const QString &table : db->userTables())
        stored << table.toLower();
    for (const TableDef &expected : schemaTables()) {
        if (!stored.contains(expected.name.toLower()))
            refuseArchive(archivePath, u"в базе данных из архива нет таблицы «%1»"_s.arg(expected.name));
        const TableDef actual = db->tableDef(expected.name);
        // Only missing columns are refused; extra columns are accepted.
        for (const ColumnDef &column : expected.columns)
            if (actual.column(column.name) == nullptr)
                refuseArchive(archivePath, u"в таблице «%1» базы данных из архива нет поля «%2»"_s.arg(
                                               expected.name, column.name));
        try {
            // A DatabaseError while reading any table counts as damage to the archive.
            db->readTable(expected.name);
        } catch (const DatabaseError &) {
            refuseArchive(archivePath,
                          u"база данных в архиве повреждена (таблица «%1»)"_s.arg(expected.name));
        }
    }
}

} // namespace

QString backupMemberName() {
    // Also the file name of the database created by a restore when no database exists yet.
    return u"Morvalis.mde"_s;
}

QString defaultArchiveName(const QDate &today, const QLocale &locale) {
    // With a short format like dd.MM.yyyy, the dots go, and removing the two characters at index 4
    // drops the century digits. That gives "Auto" followed by ddMMyy.
    QString digits = locale.toString(today, QLocale::ShortFormat);
    digits.remove(u'.');
    digits.remove(4, 2);
    return u"Auto"_s + digits;
}

QString archiveFileName(const QString &chosen) {
    // The extension is appended to the chosen name as it stands.
    return chosen + u".zip"_s;
}

namespace {

// A server database, one snapshot of every table, as a new encrypted file
// that becomes the archive's one member.
void backUpServerDatabase(const QString &uri, const QString &archivePath, Database *connection,
                          const QString &password) {
    std::unique_ptr<Database> own;
    // A connection is opened here only when the caller has none; it closes when the function
    // returns.
    if (connection == nullptr) {
        own = openDatabase(uri, password, OpenMode::OpenExisting);
        own->setNames(schemaNames());
        connection = own.get();
    }
    if (connection->inTransaction())
        throw Error(u"Идет запись в базу данных. Повторите сохранение после ее окончания."_s);
    // Held until the function returns, so it covers both the copy and the zipping.
    const CareLock care(*connection, CareOperation::Backup);
    // The folder and the copy in it are removed when work goes out of scope, after the archive is
    // written.
    QTemporaryDir work;
    if (!work.isValid())
        throw Error(u"Не удалось создать временную папку для сохранения"_s, work.errorString());
    const QString file = work.filePath(backupMemberName());
    {
        // This block ends before zipping, so the copy object is destroyed before its file is
        // zipped.
        std::unique_ptr<Database> copy = openDatabase(file, password, OpenMode::CreateNew);
        copy->setNames(schemaNames());
        copyDatabase(*connection, *copy);
    }
    writeSingleMemberZip(archivePath, backupMemberName(), file);
}

} // namespace

void backUpDatabase(const QString &databasePath, const QString &archivePath, Database *connection,
                    const QString &password) {
    // There are three paths: a server target, a local file with the program's open connection, and
    // a local file with no connection.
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
        // The zip is written while reading is still alive; the transaction ends when the function
        // returns.
        writeSingleMemberZip(archivePath, backupMemberName(), databasePath);
        return;
    }
    DatabaseLock lock(databasePath);
    // Any state other than Acquired refuses the backup.
    if (lock.acquire() != DatabaseLock::State::Acquired)
        throw Error(
            u"База данных «%1» занята другой программой. Сохранение невозможно."_s.arg(shown(databasePath)));
    writeSingleMemberZip(archivePath, backupMemberName(), databasePath);
}

RestoreCandidate::RestoreCandidate(const QString &archivePath, const QString &databasePath,
                                   const QString &password)
    : databasePath_(isServerTarget(databasePath) ? databasePath : QFileInfo(databasePath).absoluteFilePath()),
      password_(password) {
    if (isServerTarget(databasePath_)) {
        // A server has no folder beside the database, so the file is unpacked into a private
        // temporary folder.
        workFolder_ = std::make_unique<QTemporaryDir>();
        if (!workFolder_->isValid())
            throw Error(u"Не удалось создать временную папку для восстановления"_s,
                        workFolder_->errorString());
    }
    // The optional lets a failed opening be turned into a refusal while the reader stays usable
    // after the try block.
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
    // When the storage information is invalid, the space check is skipped.
    if (storage.isValid() && storage.bytesAvailable() < needed)
        refuseArchive(archivePath,
                      u"на диске недостаточно места (нужно %1 МБ, свободно %2 МБ)"_s.arg(
                          QString::number(needed >> 20), QString::number(storage.bytesAvailable() >> 20)));

    // A fresh name beside the database, so the final rename stays on one
    // file system.
    {
        // Only the unique name is kept. The QTemporaryFile removes its own file when it leaves the
        // block, and extract() writes the path again.
        QTemporaryFile name(QDir(folder).filePath(
            (workFolder_ ? backupMemberName() : QFileInfo(databasePath_).fileName()) + u".XXXXXX.restore"_s));
        if (!name.open())
            throw Error(u"Не удалось создать временный файл в папке «%1»"_s.arg(shown(folder)),
                        name.errorString());
        unpacked_ = name.fileName();
    }
    // The constructor's refusals leave no file behind: the destructor does
    // not run for them.
    try {
        // Index 0 is the one member that databaseMember accepted.
        reader.extract(0, unpacked_);
        checkDatabaseOfThisSystem(unpacked_, password, archivePath);
    } catch (const ArchiveError &e) {
        QFile::remove(unpacked_);
        refuseArchive(archivePath, e.userMessage());
    } catch (...) {
        QFile::remove(unpacked_);
        throw;
    }
}

RestoreCandidate::~RestoreCandidate() {
    // After a successful install the file has been renamed into place, so it must not be deleted.
    if (!installed_ && !unpacked_.isEmpty())
        QFile::remove(unpacked_);
}

void RestoreCandidate::installOnServer() {
    std::unique_ptr<Database> unpacked = openDatabase(unpacked_, password_, OpenMode::OpenExisting);
    unpacked->setNames(schemaNames());
    std::unique_ptr<Database> server = openDatabase(databasePath_, password_, OpenMode::OpenExisting);
    server->setNames(schemaNames());
    const CareLock care(*server, CareOperation::Restore);
    try {
        // Errors are rewrapped with the same detail, and the message states that the server data
        // is unchanged.
        copyDatabase(*unpacked, *server, CopyTarget::ReplaceSameNames);
    } catch (const Error &e) {
        throw Error(u"База данных на сервере не восстановлена: %1. Текущие данные не изменены."_s.arg(
                        e.userMessage()),
                    e.detail());
    }
    // The unpacked file stays in workFolder_, which the QTemporaryDir removes with the candidate.
    installed_ = true;
}

void RestoreCandidate::install() {
    if (workFolder_) {
        installOnServer();
        return;
    }
    const QString shownPath = shown(databasePath_);
    // The lock is held until install() returns, through the backup copy, the rename and the folder
    // sync.
    DatabaseLock lock(databasePath_);
    if (lock.acquire() != DatabaseLock::State::Acquired)
        throw Error(
            u"База данных «%1» занята другой программой. Восстановление невозможно: закройте "
            u"программы, работающие с ней, и повторите. Текущая база данных не изменена."_s.arg(shownPath));
    // With no existing database, nothing is kept as ".bak".
    if (QFileInfo::exists(databasePath_)) {
        // The previous file stays as ".bak"; a hard link keeps the database
        // itself in place until the rename below replaces it.
        const QString bak = databasePath_ + u".bak"_s;
        // Any older ".bak" is removed first, because link() fails when its target already exists.
        QFile::remove(bak);
        // A full copy is used only when the hard link fails.
        const bool kept =
            ::link(QFile::encodeName(databasePath_).constData(), QFile::encodeName(bak).constData()) == 0 ||
            QFile::copy(databasePath_, bak);
        if (!kept)
            throw Error(
                u"Не удалось сохранить прежнюю базу данных в «%1». Текущая база данных не изменена."_s.arg(
                    shown(bak)));
    }
    // If this fails, the unchanged database stays in place beside its ".bak", and the destructor
    // deletes the unpacked file.
    if (std::rename(QFile::encodeName(unpacked_).constData(), QFile::encodeName(databasePath_).constData()) !=
        0)
        throw Error(
            u"Не удалось заменить базу данных «%1». Текущая база данных не изменена."_s.arg(shownPath));
    installed_ = true;
    // installed_ is already set, so an exception from the sync does not delete the new database.
    syncFolder(QFileInfo(databasePath_).absolutePath());
}

void backUpFromMenu(DialogService &dialogs, QWidget *parent, TDMA &dm, const QDate &today) {
    const QString &databasePath = dm.DbPath();
    const bool onServer = isServerTarget(databasePath);
    // A server target is not checked for a file.
    if (databasePath.isEmpty() || (!onServer && !QFileInfo(databasePath).isFile()))
        throw Error(u"База данных не найдена. Сохранять нечего."_s);
    const QString folder = onServer ? dm.DataDir() : QFileInfo(databasePath).absolutePath();
    const QString chosen =
        dialogs.saveFileName(u"Сохранение базы данных склада"_s,
                             QDir(folder).filePath(defaultArchiveName(today)), ArchiveFilter, parent);
    // An empty name means the dialog was cancelled.
    if (chosen.isEmpty())
        return;
    backUpDatabase(databasePath, archiveFileName(chosen), dm.ADOConnection(), dm.databasePassword());
    dialogs.message(DialogService::Kind::Information, u"Данные успешно сохранены !"_s,
                    DialogService::Buttons::Yes, parent);
}

bool restoreFromMenu(DialogService &dialogs, QWidget *parent, TDMA &dm, const QString &password) {
    // Without a database the archive becomes the one the program looks for
    // first.
    QString databasePath = dm.DbPath();
    if (databasePath.isEmpty()) {
        if (dm.DataDir().isEmpty())
            throw Error(u"Папка данных не найдена. Восстановление невозможно."_s);
        databasePath = QDir(dm.DataDir()).filePath(backupMemberName());
    }
    const QString folder =
        isServerTarget(databasePath) ? dm.DataDir() : QFileInfo(databasePath).absolutePath();
    const QString archive =
        dialogs.openFileName(QString(), QDir(folder).filePath(u"Auto"_s), ArchiveFilter, parent);
    if (archive.isEmpty())
        return false;
    if (dialogs.message(
            DialogService::Kind::Warning,
            u"ВНИМАНИЕ! После восстановления текущие данные заменяются данными из архива. Восстановить?"_s,
            DialogService::Buttons::OkCancel, parent) != DialogService::Answer::Ok)
        return false;

    // Built while the program is still connected, so a bad archive is refused before the
    // connection closes.
    RestoreCandidate candidate(archive, databasePath, password);
    const bool wasConnected = dm.isConnected();
    // install() runs with the program's connection closed.
    dm.closeConnection();
    try {
        candidate.install();
    } catch (const std::exception &) {
        // Nothing was replaced: the program goes on with its database.
        const std::exception_ptr refusal = std::current_exception();
        if (wasConnected) {
            try {
                dm.OpenDataSets();
            } catch (const std::exception &) { // the refusal is the message the user needs
            }
        }
        std::rethrow_exception(refusal);
    }
    return true;
}

} // namespace mv
