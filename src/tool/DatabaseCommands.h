#pragma once

#include "platform/storage/DatabaseLock.h"

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace mv {

// Takes the program's own lock on the database file `target` into `lock`
// (nothing for a server), so that a change never lands under a running
// program; refuses with what stands in the way and what to do.
void lockForChange(const QString &target, std::optional<DatabaseLock> &lock);

// morvalis-tool create-db TARGET [--schema 2.5|3.1|3.2|current]: a new
// database, of the current layout or of an older one (for tests and
// support).
int createDbCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// morvalis-tool upgrade DATABASE: runs, in order, the statements of the
// upgrade items that the database still needs, through the same runners as
// the settings dialog; a failing statement is reported and the rest still
// run. A database file is changed only while no program holds it.
int upgradeCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// morvalis-tool copy SOURCE TARGET: copies every table with its rows from
// one database to a new one, each a file or a PostgreSQL URI; the source is
// read in one snapshot, the target written all or nothing. A new target
// file is created; a PostgreSQL target schema must hold none of the tables.
int copyCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace mv
