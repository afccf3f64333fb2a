#include "tool/ToolCommands.h"

#include <QCoreApplication>

#include <cstdio>

// morvalis-tool: the command-line companion for administrators and scripts.
int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = mv::runToolCommand(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code;
}
