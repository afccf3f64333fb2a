#pragma once

#include "printing/DefaultTemplates.h"

#include <QStringList>
#include <QTextStream>

namespace mv {

// `install-templates FOLDER`: writes the layouts the program ships into the
// folder, each only where no file of that name (in any letter case) exists,
// so a user's edited templates are never replaced. Exit code as for every
// morvalis-tool command.
int installTemplatesCommand(const QStringList &args, QTextStream &out, QTextStream &err);

} // namespace mv
