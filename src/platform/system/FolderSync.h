#pragma once

#include <QString>

namespace mv {

// Flushes a folder's entries to the disk, so that a file created or renamed
// in it survives a power cut with its name. Best effort: a folder that
// cannot be opened is left as it is.
void syncFolder(const QString &folder);

} // namespace mv
