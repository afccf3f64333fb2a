/*
 * Backup and restore commands for the menu, built on the archive functions. Backup needs an
 * existing database and proposes a dated archive name in its folder. If the chosen file exists, it
 * is checked and the user confirms the replacement; then the backup is written and success is
 * reported. Restore picks an archive, warns that current data is replaced, and checks it as a
 * RestoreCandidate. It then closes the connection and installs, reopening the data sets after a
 * failure. Failures reach the caller as exceptions.
 */
#include "shell/BackupMenu.h"

#include "database/DMAuto.h"
#include "platform/storage/Database.h"
#include "platform/ui/DialogService.h"
#include "rules/Backup.h"
#include "rules/BackupFiles.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString ArchiveFilter = u"архив данных zip|*.zip"_s;

} // namespace

void backUpFromMenu(DialogService &dialogs, QWidget *parent, TDMA &dm, const QDate &today) {
    const QString &databasePath = dm.DbPath();
    const bool onServer = isServerTarget(databasePath);
    if (databasePath.isEmpty() || (!onServer && !QFileInfo(databasePath).isFile()))
        throw Error(u"База данных не найдена. Сохранять нечего."_s);
    const QString folder = onServer ? dm.DataDir() : QFileInfo(databasePath).absolutePath();
    const QString chosen =
        dialogs.saveFileName(u"Сохранение базы данных склада"_s,
                             QDir(folder).filePath(defaultArchiveName(today)), ArchiveFilter, parent);
    if (chosen.isEmpty())
        return;
    const QString archive = archiveFileName(chosen);
    // exists() is false for a link whose target is missing, so isSymLink() catches that case too.
    if (QFileInfo(archive).exists() || QFileInfo(archive).isSymLink()) {
        // Refused before asking when it is no archive at all.
        checkArchiveTarget(archive, onServer ? QString() : databasePath);
        // Only Yes goes on; any other answer returns without writing.
        if (dialogs.message(DialogService::Kind::Confirmation,
                            u"Файл «%1» уже существует. Заменить его новым архивом?"_s.arg(
                                QDir::toNativeSeparators(archive)),
                            DialogService::Buttons::YesNo, parent) != DialogService::Answer::Yes)
            return;
    }
    backUpDatabase(databasePath, archive, dm.ADOConnection(), dm.databasePassword());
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
        // The restored file then takes the member's name in the data folder.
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

    // Built before the connection closes, so a bad archive is refused while the program keeps
    // working.
    RestoreCandidate candidate(archive, databasePath, password);
    const bool wasConnected = dm.isConnected();
    dm.closeConnection();
    try {
        candidate.install();
    } catch (const std::exception &) {
        // Nothing was replaced: the program goes on with its database.
        const std::exception_ptr refusal = std::current_exception();
        // Reopened only if it was open before; a reopen failure is swallowed, so the refusal
        // reaches the caller.
        if (wasConnected) {
            try {
                dm.OpenDataSets();
            } catch (const std::exception &) { // the refusal is the message the user needs
            }
        }
        std::rethrow_exception(refusal);
    }
    // Returns true only after an install; cancelling either dialog returns false.
    return true;
}

} // namespace mv
