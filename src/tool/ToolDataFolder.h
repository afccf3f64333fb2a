#pragma once

#include "database/DataFolder.h"

#include <QStringList>
#include <QTextStream>

namespace mv {

// Where the program keeps its data folder for the user running the tool, by
// the program's own rule ("Data" beside the programs, else the per-user
// folder). main() sets it; without it (commands run inside another program)
// the tool knows no data folder of its own.
void setToolDataFolderPlaces(const DataFolderPlaces &places);

// The data folder the layouts and settings of a command on a server database
// come from when no --data is given: the program's own data folder when it
// exists, else empty (the built-in layouts).
QString toolDataFolderForServer();

// `data-folder`: prints the data folder the program uses for this user.
int dataFolderCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace mv
