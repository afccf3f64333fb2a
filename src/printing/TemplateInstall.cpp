#include "printing/DefaultTemplates.h"

#include "platform/report/ReportError.h"
#include "platform/report/TemplateFile.h"
#include "platform/system/FileErrors.h"
#include "platform/system/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The shipped file's bytes as they are: the package's copy is the layout
// this version prints with.
void copyShippedTemplate(const QString &source, const QString &target) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw report::ReportError(u"Не удалось прочитать шаблон отчёта «%1»: %2"_s.arg(
            QDir::toNativeSeparators(source), in.errorString()));
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw report::ReportError(u"Не удалось прочитать шаблон отчёта «%1»: %2"_s.arg(
            QDir::toNativeSeparators(source), in.errorString()));
    try {
        writeFileWhole(target, bytes);
    } catch (const FileError &e) {
        throw report::ReportError(e.userMessage(), e.detail());
    }
}

} // namespace

QStringList installDefaultTemplates(const QString &folder, const QString &shippedFolder) {
    QStringList written;
    if (!QDir().mkpath(folder))
        throw report::ReportError(
            u"Не удалось создать папку «%1» для шаблонов: проверьте путь и права на запись."_s.arg(
                QDir::toNativeSeparators(folder)));
    for (const DefaultTemplateFile &file : defaultTemplateFiles()) {
        const QString path = report::resolveFileIgnoringCase(folder, file.fileName);
        // An empty file is no user's edit: a write that a full disk cut off
        // left it, and it is written again.
        if (QFileInfo::exists(path) && QFileInfo(path).size() > 0)
            continue;
        const QString shipped = shippedFolder.isEmpty()
                                    ? QString()
                                    : report::resolveFileIgnoringCase(shippedFolder, file.fileName);
        if (!shipped.isEmpty() && QFileInfo(shipped).isFile())
            copyShippedTemplate(shipped, path);
        else
            report::writeTemplateFile(file.layout, path);
        written << file.fileName;
    }
    return written;
}

} // namespace mv
