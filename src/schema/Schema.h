#pragma once

#include "platform/storage/Database.h"
#include "platform/storage/TableDef.h"

#include <vector>

namespace mv {

// The current-version schema of the dealership database: the one place that
// lists its tables and columns, their types and lengths. Everything else
// finds tables and columns by these canonical names.
const std::vector<TableDef> &schemaTables();

// The table with this name (any case), or nullptr.
const TableDef *schemaTable(const QString &name);

// Canonical spelling of every table, column and result alias the system
// uses, for mapping names back from engines that fold case.
NameRegistry schemaNames();

} // namespace mv
