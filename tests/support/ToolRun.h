#pragma once

#include "tool/ToolCommands.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

namespace mv::test {

// What one morvalis-tool command gave back, run in this process.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// Inline, so that only the test programs that run commands link the tool's
// code.
inline ToolRun runTool(const QStringList &args) {
    ToolRun run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = runToolCommand(args, out, err);
    out.flush();
    err.flush();
    return run;
}

} // namespace mv::test
