#pragma once

#include "rules/DefaultTemplates.h"

#include <QStringList>
#include <QTextStream>

namespace mv {

// `install-templates FOLDER [SHIPPED]`: writes the layouts the program
// ships (the files in SHIPPED when given) into the folder where no file of
// that name (in any letter case) exists, and renews those a version of the
// program wrote and nobody edited since; a user's edited templates are never
// replaced. Prints the names added, then "обновлён: " and the names renewed.
// Exit code as for every morvalis-tool command.
int installTemplatesCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace mv
