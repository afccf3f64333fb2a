#include "tool/ToolCommands.h"
#include "tool/ToolDataFolder.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

// morvalis-tool: the command-line companion for administrators and scripts.
// Only the commands that lay out reports start a GUI application object (for
// the fonts), and that without a screen.
int main(int argc, char **argv) {
    std::unique_ptr<QCoreApplication> app;
    if (argc > 1 && mv::toolCommandPaints(QString::fromLocal8Bit(argv[1]))) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    mv::setToolDataFolderPlaces(mv::installedDataFolderPlaces(QCoreApplication::applicationDirPath()));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = mv::runToolCommand(QCoreApplication::arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
