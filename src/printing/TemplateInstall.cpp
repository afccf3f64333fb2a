#include "printing/DefaultTemplates.h"

#include "platform/report/ReportError.h"
#include "platform/report/TemplateFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw report::ReportError(u"Не удалось записать шаблон отчёта «%1»: %2"_s.arg(
            QDir::toNativeSeparators(target), out.errorString()));
}

} // namespace

QStringList installDefaultTemplates(const QString &folder, const QString &shippedFolder) {
    QStringList written;
    QDir().mkpath(folder);
    for (const DefaultTemplateFile &file : defaultTemplateFiles()) {
        const QString path = report::resolveFileIgnoringCase(folder, file.fileName);
        if (QFileInfo::exists(path))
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
