#pragma once

#include <QRegularExpression>
#include <QString>

// The files the embedded engine keeps beside a database file, and bringing a
// file whose writer was killed back to a consistent state.
namespace mv {

// The rollback journal the engine writes beside a database file while a
// write is under way ("<database>-journal").
QString journalPathOf(const QString &databasePath);

// True when `journalPath` holds a journal that a later opening would roll
// back into its database (a write killed half-way).
bool isHotJournal(const QString &journalPath);

// The super-journals ("<database>-mjXXXXXXXXX") a write to several attached
// files names after the database `databaseFileName`. Once the database
// itself has been opened they are referenced by no journal: a killed
// compaction may leave one behind.
QRegularExpression superJournalsOf(const QString &databaseFileName);

// Brings the encrypted database file at `path` back to its last committed
// state: when a writer killed half-way left a hot journal beside it, opening
// the file with `password` and reading it rolls that journal back. True when
// no hot journal remains (an empty, spent one is removed); false when it
// could not be rolled back (the file damaged, another password) and is still
// there. The caller holds the database lock.
bool settleDatabaseFile(const QString &path, const QString &password);

} // namespace mv
