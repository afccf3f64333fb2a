/*
 * Database maintenance commands of morvalis-tool: create-db, upgrade and copy, plus lockForChange,
 * which upgrade and the sql command call before changing a database file. Each command checks its
 * arguments first and prints usage with code 2 when they are wrong. It opens databases with
 * databasePassword() and schemaNames(), and lets errors escape as exceptions. upgrade holds the
 * file lock and then a CareLock for its whole run. copy removes a half-made destination file when
 * anything fails.
 */
#include "tool/DatabaseCommands.h"

#include "database/ContructDB.h"
#include "database/NewDatabase.h"
#include "password/DatabasePassword.h"
#include "platform/storage/CareLock.h"
#include "platform/storage/Database.h"
#include "platform/storage/DatabaseCopy.h"
#include "platform/storage/DatabaseLock.h"
#include "platform/storage/PostgresUri.h"
#include "schema/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Display form of a target for messages: server targets go through shownTarget, file paths get
// native separators.
QString shown(const QString &target) {
    return isServerTarget(target) ? shownTarget(target) : QDir::toNativeSeparators(target);
}

} // namespace

// The lock is emplaced into the caller's optional, so it stays held until that optional is
// destroyed. For a server target the optional stays empty and nothing is checked.
void lockForChange(const QString &target, std::optional<DatabaseLock> &lock) {
    if (isServerTarget(target))
        return;
    // A path that is not an existing file is refused before the lock is emplaced.
    if (!QFileInfo(target).isFile())
        throw DatabaseError(DatabaseError::Kind::NotFound, u"Нет файла базы данных %1"_s.arg(shown(target)));
    lock.emplace(target);
    const DatabaseLock::State state = lock->acquire();
    if (state == DatabaseLock::State::InUse)
        throw Error(u"База данных %1 открыта другой программой (процесс %2); изменения через morvalis-tool "
                    u"возможны, когда она закрыта."_s.arg(shown(target), QString::number(lock->holderPid())));
    // Any state other than Acquired or InUse is refused with the lock's own wording for that
    // state.
    if (state != DatabaseLock::State::Acquired)
        throw Error(lock->refusal(state) + u" База данных не изменена."_s);
}

// Arguments may come in any order: one positional target and an optional --schema pair. A second
// positional, any other option, or --schema as the last argument prints usage with code 2.
// Example: `a.db --schema 3.1` gives target a.db and version 3.1.
int createDbCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    QString target;
    SchemaVersion version = SchemaVersion::Current;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--schema" && i + 1 < args.size()) {
            // The pre-increment consumes the version text, so the loop does not take it for the
            // target.
            const std::optional<SchemaVersion> named = schemaVersionNamed(args[++i]);
            if (!named) {
                err << u"Неизвестная версия структуры: %1 (допустимы 2.5, 3.1, 3.2, current)\n"_s.arg(
                    args[i]);
                return 2;
            }
            version = *named;
        } else if (target.isEmpty() && !args[i].startsWith(u"--")) {
            target = args[i];
        } else {
            err << u"Использование: morvalis-tool create-db ФАЙЛ|postgresql://... [--schema "
                   u"2.5|3.1|3.2|current]\n"_s;
            return 2;
        }
    }
    // Reached when no positional was given, for example with only `--schema 3.1`.
    if (target.isEmpty()) {
        err << u"Использование: morvalis-tool create-db ФАЙЛ|postgresql://... [--schema 2.5|3.1|3.2|current]\n"_s;
        return 2;
    }
    const std::unique_ptr<Database> db = createNewDatabase(target, databasePassword(), version);
    out << u"Создана база данных: %1\n"_s.arg(db->target());
    return 0;
}

int upgradeCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 1) {
        err << u"Использование: morvalis-tool upgrade ФАЙЛ|postgresql://...\n"_s;
        return 2;
    }
    const QString &target = args.front();
    // The lock is declared before db and care, so it is destroyed after them and the file stays
    // locked until the connection and CareLock are gone.
    std::optional<DatabaseLock> lock;
    lockForChange(target, lock);
    const std::unique_ptr<Database> db = openDatabase(target, databasePassword(), OpenMode::OpenExisting);
    db->setNames(schemaNames());
    const CareLock care(*db, CareOperation::Upgrade);

    // The first callback hands runners the open database. The second writes each warning to err
    // with CRLF turned into LF.
    TFContructDB runners(
        [&db] { return db.get(); },
        [&err](const QString &warning) { err << QString(warning).replace(u"\r\n"_s, u"\n"_s) << u'\n'; });
    int ran = 0;
    const std::vector<UpgradeItem> &items = upgradeItems();
    // An item's caption is printed once, before its first statement that neededBy still reports as
    // needed. Items with no needed statement print nothing.
    for (const UpgradeItem &item : items) {
        bool announced = false;
        for (const UpgradeStatement &statement : item.statements) {
            if (!statement.neededBy(*db))
                continue;
            if (!announced) {
                out << item.caption << u'\n';
                announced = true;
            }
            // A failing statement does not stop the loop. runners counts failures, and the count
            // is checked after all items.
            statement.run(runners);
            out << u"  "_s << runners.commandText() << u'\n';
            ++ran;
        }
    }
    // Example: 5 statements run and 1 fails; the message reads "1 из 5" and the exit code is 1.
    if (runners.failures() > 0) {
        err << u"Не выполнено операторов обновления: %1 из %2\n"_s.arg(runners.failures()).arg(ran);
        return 1;
    }
    // ran counts statements attempted, so 0 means no item had a needed statement.
    out << (ran == 0 ? u"База данных %1 не нуждается в обновлении\n"_s
                     : u"База данных %1 обновлена до текущей версии\n"_s)
               .arg(shown(target));
    return 0;
}

int copyCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 2) {
        err << u"Использование: morvalis-tool copy ИСТОЧНИК НАЗНАЧЕНИЕ (файл или postgresql://...)\n"_s;
        return 2;
    }
    const QString &sourceTarget = args[0];
    const QString &destination = args[1];
    const std::unique_ptr<Database> source =
        openDatabase(sourceTarget, databasePassword(), OpenMode::OpenExisting);
    source->setNames(schemaNames());
    // A file is made anew; a server schema must be empty of our tables.
    const bool newFile = !isServerTarget(destination);
    // A file destination opens with CreateNew; a server destination must already exist and is
    // opened with OpenExisting.
    std::unique_ptr<Database> target =
        openDatabase(destination, databasePassword(), newFile ? OpenMode::CreateNew : OpenMode::OpenExisting);
    target->setNames(schemaNames());
    CopyResult copied;
    try {
        // The new file is limited to owner read and write before any rows are copied. A failure
        // here goes through the same cleanup as a failed copy.
        if (newFile && !QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw Error(
                u"Не удалось закрыть доступ других пользователей к файлу %1"_s.arg(shown(destination)));
        copied = copyDatabase(*source, *target);
    } catch (...) {
        // The target connection is closed before the file is removed. The exception is rethrown
        // for the caller to report. A server destination is left as it is.
        target.reset();
        if (newFile)
            QFile::remove(destination);
        throw;
    }
    out << u"Скопировано таблиц: %1, строк: %2 (%3 -> %4)\n"_s.arg(copied.tables)
               .arg(copied.rows)
               .arg(shown(sourceTarget), shown(destination));
    return 0;
}

} // namespace mv
