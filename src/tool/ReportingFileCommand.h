#pragma once

#include <QStringList>
#include <QTextStream>

namespace mv {

// `reporting-file DATABASE --from DD.MM.YYYY --to DD.MM.YYYY --number N
// [--data FOLDER] --out FOLDER`: forms the reporting file for the period as
// "Создать" does and writes it into FOLDER under its name (shop code and
// report number). The layout is read from FOLDER given by --data, by
// default the database file's folder (the data folder); the default layout
// when there is none.
int reportingFileCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace mv
