#include "tool/TemplateCommands.h"

#include "platform/report/ReportError.h"
#include "platform/report/TemplateFile.h"
#include "printing/DefaultTemplates.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace mv {

QStringList installDefaultTemplates(const QString &folder) {
    QStringList written;
    if (!QDir().mkpath(folder))
        throw Error(u"Не удалось создать папку «%1» для шаблонов: проверьте путь и права на запись."_s.arg(
            QDir::toNativeSeparators(folder)));
    for (const DefaultTemplateFile &file : defaultTemplateFiles()) {
        const QString path = report::resolveFileIgnoringCase(folder, file.fileName);
        // An empty file is no user's edit: a write that a full disk cut off
        // left it, and it is written again.
        if (QFileInfo::exists(path) && QFileInfo(path).size() > 0)
            continue;
        report::writeTemplateFile(file.layout, path);
        written << file.fileName;
    }
    return written;
}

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
