#pragma once

#include <QStringList>
#include <QTextStream>

namespace mv {

// Runs one morvalis-tool command (`args` without the program name) and
// returns the process exit code: 0 on success, 1 on a failure (reported on
// `err`), 2 on a usage error.
int runToolCommand(const QStringList &args, QTextStream &out, QTextStream &err);

// Whether the command lays out or paints a report, and so needs fonts: a GUI
// application object (without a screen). Every other command runs on QtCore.
bool toolCommandPaints(const QString &command);

// How a NAME=VALUE argument of the `sql` command is bound: DD.MM.YYYY is a
// date, a whole number an integer, a number with a decimal point money,
// anything else text.
class Value;
Value toolParameterValue(const QString &text);

} // namespace mv
