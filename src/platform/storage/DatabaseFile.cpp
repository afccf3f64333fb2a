#include "platform/storage/DatabaseFile.h"

#include <QFile>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace mv {

QString journalPathOf(const QString &databasePath) {
    return databasePath + u"-journal"_s;
}

bool isHotJournal(const QString &journalPath) {
    // The header the engine writes first; a spent journal is empty or has
    // its header zeroed.
    static const QByteArray magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    QFile journal(journalPath);
    return journal.open(QIODevice::ReadOnly) && journal.read(magic.size()) == magic;
}

QRegularExpression superJournalsOf(const QString &databaseFileName) {
    return QRegularExpression(u"^"_s + QRegularExpression::escape(databaseFileName) +
                              uR"(-mj[0-9A-Fa-f]{8,9}$)"_s);
}

bool settleDatabaseFile(const QString &path, const QString &password) {
    const QString journal = journalPathOf(path);
    if (!QFile::exists(journal))
        return true;
    if (isHotJournal(journal)) {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            const QByteArray key = password.toUtf8();
            sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
            // The first read takes the shared lock, which plays a hot journal
            // back before anything is decrypted.
            sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
    }
    if (isHotJournal(journal))
        return false;
    QFile::remove(journal);
    return true;
}

} // namespace mv
