#pragma once

#include <QString>

namespace mv {

// The compactor program zimbrel for a program in `programDir`: beside it (the
// build tree, a portable copy), else in `installedDir` where the package puts
// its programs, else on the search path. When none has it, the path beside
// the program: starting it then fails without a message, as for any missing
// compactor. Never the data folder: that is the user's, not the programs'.
QString compactorProgram(const QString &programDir, const QString &installedDir);

// The folder the installation puts its programs in (bin/ under its prefix).
QString installedProgramFolder();

} // namespace mv
