#include "rules/DefaultTemplates.h"

#include "platform/report/ReportError.h"
#include "platform/report/TemplateFile.h"
#include "platform/system/FileErrors.h"
#include "platform/system/WholeFile.h"

#include <QCryptographicHash>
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

QByteArray digestOf(const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray fileDigest(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

} // namespace

TemplateInstallation installDefaultTemplates(const QString &folder, const QString &shippedFolder) {
    TemplateInstallation done;
    if (!QDir().mkpath(folder))
        throw report::ReportError(
            u"Не удалось создать папку «%1» для шаблонов: проверьте путь и права на запись."_s.arg(
                QDir::toNativeSeparators(folder)));
    for (const DefaultTemplateFile &file : defaultTemplateFiles()) {
        const QString path = report::resolveFileIgnoringCase(folder, file.fileName);
        const QString shipped = shippedFolder.isEmpty()
                                    ? QString()
                                    : report::resolveFileIgnoringCase(shippedFolder, file.fileName);
        const bool hasShippedFile = !shipped.isEmpty() && QFileInfo(shipped).isFile();
        const QByteArray builtIn = report::writeTemplate(file.layout);
        if (QFileInfo::exists(path) && QFileInfo(path).size() == 0) {
            // An empty file is no user's edit: a write that a full disk cut
            // off left it, and it is written again.
            done.renewed << file.fileName;
        } else if (QFileInfo::exists(path)) {
            // Renewed only when it is byte for byte a layout some version
            // shipped: anything else the user has edited and is kept.
            const QByteArray current = hasShippedFile ? fileDigest(shipped) : digestOf(builtIn);
            const QByteArray installed = fileDigest(path);
            if (installed.isEmpty() || current.isEmpty() || installed == current)
                continue;
            if (installed != digestOf(builtIn) && !isShippedTemplateDigest(file.fileName, installed))
                continue;
            done.renewed << file.fileName;
        } else {
            done.added << file.fileName;
        }
        if (hasShippedFile)
            copyShippedTemplate(shipped, path);
        else
            report::writeTemplateFile(file.layout, path);
    }
    return done;
}

} // namespace mv
