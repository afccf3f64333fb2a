/*
 * Finds the zimbrel compactor executable, where a path counts only if it is an existing regular
 * file with execute permission. compactorProgram tries the program folder first, then the
 * installed folder, then the search path. installedProgramFolder returns the compiled-in bin
 * folder.
 */
#include "shell/CompactorProgram.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Set by the build from its installation prefix.
#ifndef MORVALIS_INSTALL_FULL_BINDIR
#define MORVALIS_INSTALL_FULL_BINDIR "/usr/bin"
#endif

using namespace Qt::StringLiterals;

namespace mv {

namespace {

bool isProgram(const QString &path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString compactorProgram(const QString &programDir, const QString &installedDir) {
    const QString name = u"zimbrel"_s;
    QString beside = QDir(programDir).filePath(name);
    if (isProgram(beside))
        return beside;
    // An empty installedDir skips this step rather than resolving against the current directory.
    if (!installedDir.isEmpty() && isProgram(QDir(installedDir).filePath(name)))
        return QDir(installedDir).filePath(name);
    const QString onPath = QStandardPaths::findExecutable(name);
    // findExecutable returns an empty string when the name is not on the search path, so the
    // beside path is the fallback.
    return onPath.isEmpty() ? beside : onPath;
}

QString installedProgramFolder() {
    return QStringLiteral(MORVALIS_INSTALL_FULL_BINDIR);
}

} // namespace mv
