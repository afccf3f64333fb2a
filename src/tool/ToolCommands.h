#pragma once

#include <QStringList>
#include <QTextStream>

#include <optional>

namespace mv {

// Runs one morvalis-tool command (`args` without the program name) and
// returns the process exit code: 0 on success, 1 on a failure (reported on
// `err` in Russian; with "--verbose" before the command, the technical
// detail follows), 2 on a usage error.
int runToolCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

// Whether the command lays out or paints a report, and so needs fonts: a GUI
// application object (without a screen). Every other command runs on QtCore.
bool toolCommandPaints(const QString &command);

// How a NAME=VALUE argument of the `sql` command is bound: DD.MM.YYYY is a
// date, a whole number an integer, a number with a decimal point money,
// anything else text.
class Value;
Value toolParameterValue(const QString &text);
// How a NAME:TYPE=VALUE argument is bound: as `type` says ("text", "int",
// "money", "date"), so that "N:text=001" keeps its zeros. None for a type
// not known or a value that is not of it.
std::optional<Value> typedToolParameterValue(const QString &type, const QString &text);

} // namespace mv
