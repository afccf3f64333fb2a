#include "tool/ToolCommands.h"
#include "tool/ToolDataFolder.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

// Qt's and the libraries' own messages are technical and English: the
// administrator reads them with --verbose only.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtFatalMsg)
        std::fputs(message.toLocal8Bit().append('\n').constData(), stderr);
}

} // namespace

// morvalis-tool: the command-line companion for administrators and scripts.
// A GUI application object without a screen: rendering reports needs fonts.
int main(int argc, char **argv) {
    if (argc < 2 || qstrcmp(argv[1], "--verbose") != 0)
        qInstallMessageHandler(quietMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    mv::setToolDataFolderPlaces(mv::installedDataFolderPlaces(QCoreApplication::applicationDirPath()));
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = mv::runToolCommand(QCoreApplication::arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
