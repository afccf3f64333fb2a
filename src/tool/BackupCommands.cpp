/*
 * Implements the backup and restore commands of morvalis-tool. Each takes exactly two arguments
 * and otherwise prints its usage with code 2. It then hands the work to the backup rules and
 * prints the archive or database on out with code 0. Any failure leaves as an exception, which
 * runToolCommand turns into a message and exit code 1.
 */
#include "tool/BackupCommands.h"

#include "password/DatabasePassword.h"
#include "platform/storage/Database.h"
#include "platform/storage/PostgresUri.h"
#include "rules/Backup.h"
#include "schema/Schema.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace mv {

int backupCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 2) {
        err << u"Использование: morvalis-tool backup БАЗА_ДАННЫХ АРХИВ.zip\n"_s;
        return 2;
    }
    const QString &database = args[0];
    const QString &archive = args[1];
    // Opening it with the password also tells a database of this system
    // from any other file.
    std::unique_ptr<Database> db;
    // A server target is not opened here, so backUpDatabase gets a null database pointer for it. A
    // file is opened with OpenExisting before any archive is written.
    if (!isServerTarget(database)) {
        db = openDatabase(database, databasePassword(), OpenMode::OpenExisting);
        db->setNames(schemaNames());
    }
    backUpDatabase(database, archive, db.get(), databasePassword());
    out << u"Данные сохранены в архив: %1\n"_s.arg(QDir::toNativeSeparators(archive));
    return 0;
}

int restoreCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 2) {
        err << u"Использование: morvalis-tool restore АРХИВ.zip БАЗА_ДАННЫХ\n"_s;
        return 2;
    }
    const QString &archive = args[0];
    const QString &database = args[1];
    // The candidate is built before install is called. An exception from either one means no
    // success line is printed.
    RestoreCandidate candidate(archive, database, databasePassword());
    candidate.install();
    out << u"База данных восстановлена из архива: %1\n"_s.arg(
        isServerTarget(database) ? shownTarget(database) : QDir::toNativeSeparators(database));
    return 0;
}

} // namespace mv
