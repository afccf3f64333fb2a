/*
 * Keeps the data-folder places that main() hands over in one function-local optional, so the
 * server-folder lookup and the `data-folder` command both read the same value. Until
 * setToolDataFolderPlaces runs, the lookup returns empty and the command fails with code 1.
 */
#include "tool/ToolDataFolder.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

std::optional<DataFolderPlaces> &toolPlaces() {
    static std::optional<DataFolderPlaces> places;
    return places;
}

} // namespace

void setToolDataFolderPlaces(const DataFolderPlaces &places) {
    toolPlaces() = places;
}

QString toolDataFolderForServer() {
    if (!toolPlaces())
        return {};
    const QString folder = chosenDataFolder(*toolPlaces());
    // A chosen folder that is not an existing directory gives an empty string, so a server command
    // falls back to the built-in layouts.
    return QFileInfo(folder).isDir() ? folder : QString();
}

int dataFolderCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (!args.isEmpty()) {
        err << u"Использование: morvalis-tool data-folder\n"_s;
        return 2;
    }
    if (!toolPlaces()) {
        err << u"Папка данных программы здесь неизвестна.\n"_s;
        return 1;
    }
    out << chosenDataFolder(*toolPlaces()) << u'\n';
    return 0;
}

} // namespace mv
