#pragma once

#include <QStringList>
#include <QTextStream>

namespace mv {

// `report NAME DATABASE --from DD.MM.YYYY --to DD.MM.YYYY [--act N]
// [--data FOLDER] --out FILE.pdf|.html|.xlsx`: prepares one of the periodic
// documents (spisok, usage, act, journal, accounting) as the window's
// "Просмотр" does and writes it as the preview's export would. Layouts and
// the addressee's town come from FOLDER, by default the database file's
// folder (the data folder). Exit code as for every morvalis-tool command.
int reportCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace mv
