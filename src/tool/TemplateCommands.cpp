#include "tool/TemplateCommands.h"

#include "rules/DefaultTemplates.h"

using namespace Qt::StringLiterals;

namespace mv {

int installTemplatesCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    if (args.isEmpty() || args.size() > 2) {
        err << u"Использование: morvalis-tool install-templates ПАПКА [ПАПКА_ШАБЛОНОВ_ПРОГРАММЫ]\n"_s;
        return 2;
    }
    const TemplateInstallation done = installDefaultTemplates(args.front(), args.value(1));
    for (const QString &name : done.added)
        out << name << u'\n';
    for (const QString &name : done.renewed)
        out << u"обновлён: "_s << name << u'\n';
    return 0;
}

} // namespace mv
