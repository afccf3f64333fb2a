#pragma once

#include "database/ContructDB.h"
#include "platform/storage/Database.h"

#include <memory>

namespace mv {

// Creates every table of the current schema in an empty database and the
// starter rows a new dealership needs to work at once: one organisation row,
// one settings row (base currency rouble), the common identity document
// kinds, the vehicle categories and a list of common colours. All or nothing.
void createCurrentSchema(Database &db);

// The same for an older layout, as a database of that version was made:
// its tables and the starter rows, less the columns it did not have yet.
void createSchema(Database &db, SchemaVersion version);

// Creates a new current-version database at `target` (a file path or a
// PostgreSQL URI). Refuses to overwrite an existing file or a non-empty
// schema. A new file is readable and writable by its owner only.
std::unique_ptr<Database> createNewDatabase(const QString &target, const QString &password,
                                            SchemaVersion version = SchemaVersion::Current);

} // namespace mv
