#include "tool/ToolCommands.h"
#include "tool/ToolDataFolder.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>

namespace {

// Qt's and the libraries' own messages are technical and English: the
// administrator reads them with --verbose only.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtFatalMsg)
        std::fputs(message.toLocal8Bit().append('\n').constData(), stderr);
}

} // namespace

// morvalis-tool: the command-line companion for administrators and scripts.
// Only the commands that lay out reports start a GUI application object (for
// the fonts), and that without a screen.
int main(int argc, char **argv) {
    const bool verbose = argc > 1 && qstrcmp(argv[1], "--verbose") == 0;
    if (!verbose)
        qInstallMessageHandler(quietMessages);
    const int command = verbose ? 2 : 1;
    std::unique_ptr<QCoreApplication> app;
    if (argc > command && mv::toolCommandPaints(QString::fromLocal8Bit(argv[command]))) {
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
