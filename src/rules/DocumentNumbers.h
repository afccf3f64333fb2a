#pragma once

#include "platform/storage/Database.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace mv {

// A certificate-invoice already in `Baza` under a series and number.
struct StoredDocumentNumber {
    std::int64_t id = 0;
    QDate date; // invalid when the row has no date
};

// The document of `Baza` with this series and number, other than the row
// `except` (the document being changed); the earliest by date when there
// are several. Series and number are compared as the program's statements
// compare texts: as stored, without regard to case. The question is asked
// of the database, so rows other workstations stored are seen.
std::optional<StoredDocumentNumber> FindStoredDocumentNumber(Database &db, const QString &series,
                                                             const QString &number,
                                                             std::optional<std::int64_t> except);

// "Справка-счет серии АБ № 700124 уже есть в журнале (от 01.03.2024). Записать?"
QString DuplicateNumberQuestion(const QString &series, const QString &number, const QDate &existingDate);

// The key under which saves of one series and number wait for each other:
// the same for texts that differ only in case, the same in every process.
std::int64_t DocumentNumberLockKey(const QString &series, const QString &number);

// On a PostgreSQL server: takes the lock of this series and number for the
// open transaction (released by its commit or rollback), waiting while
// another workstation's save holds it. The file engine needs none: its
// writes are serialised by the file itself. Requires an open transaction.
void LockDocumentNumber(Database &db, const QString &series, const QString &number);

// The largest whole number stored for the series (numbers that are not
// whole numbers are passed over); nothing when the series has none.
std::optional<std::int64_t> LastStoredDocumentNumber(Database &db, const QString &series);

// True when the database is a shared server, where the next number of a new
// document is taken from the stored documents rather than from the editor.
bool NumbersFromServer(const Database &db);

// What the editor's status line says of a new document's number on a server.
QString ServerNumberNote(const QString &series);

} // namespace mv
