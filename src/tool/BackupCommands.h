#pragma once

#include <QStringList>
#include <QTextStream>

namespace mv {

// morvalis-tool backup DATABASE ARCHIVE.zip: packs the database file, as
// stored (encrypted), into a new archive, under a read transaction of its
// own connection so that a running program's writes do not land half-way.
// A database on a PostgreSQL server is packed as an encrypted database file
// holding one snapshot of every table; restore loads such an archive back
// into the server's schema in one transaction.
int backupCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// morvalis-tool restore ARCHIVE.zip DATABASE: checks the archive and the
// database in it as the program's restore does, then replaces DATABASE,
// keeping the previous file as DATABASE.bak. Refused while another program
// holds the database.
int restoreCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace mv
