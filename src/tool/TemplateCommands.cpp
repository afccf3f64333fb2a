/*
 * Implements install-templates: it takes one folder argument and prints each name that
 * installDefaultTemplates returns, one per line.
 */
#include "tool/TemplateCommands.h"

using namespace Qt::StringLiterals;

namespace mv {

int installTemplatesCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.size() != 1) {
        err << u"Использование: morvalis-tool install-templates ПАПКА\n"_s;
        return 2;
    }
    for (const QString &name : installDefaultTemplates(args.front()))
        out << name << u'\n';
    return 0;
}

} // namespace mv
