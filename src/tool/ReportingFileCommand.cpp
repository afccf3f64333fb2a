#include "tool/ReportingFileCommand.h"

#include "database/Schema.h"
#include "password/DatabasePassword.h"
#include "reporting_file/ExportLayout.h"
#include "reporting_file/ReportingFile.h"
#include "tool/ToolDataFolder.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString Usage =
    u"Использование:\n  morvalis-tool reporting-file ФАЙЛ|postgresql://... --from ДД.ММ.ГГГГ "
    u"--to ДД.ММ.ГГГГ --number НОМЕР [--data ПАПКА] --out ПАПКА\n"_s;

} // namespace

int reportingFileCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    QStringList positional;
    QString from, to, number, dataDir, outDir;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        QString *option = arg == u"--from"     ? &from
                          : arg == u"--to"     ? &to
                          : arg == u"--number" ? &number
                          : arg == u"--data"   ? &dataDir
                          : arg == u"--out"    ? &outDir
                                               : nullptr;
        if (option) {
            if (i + 1 >= args.size()) {
                err << Usage;
                return 2;
            }
            *option = args[++i];
        } else if (!arg.startsWith(u"--")) {
            positional << arg;
        } else {
            err << Usage;
            return 2;
        }
    }
    bool numberOk = false;
    const qint64 reportNumber = number.toLongLong(&numberOk);
    if (positional.size() != 1 || outDir.isEmpty() || !numberOk || reportNumber < 0) {
        err << Usage;
        return 2;
    }
    const QDate fromDate = QDate::fromString(from, u"dd.MM.yyyy"_s);
    const QDate toDate = QDate::fromString(to, u"dd.MM.yyyy"_s);
    if (!fromDate.isValid() || !toDate.isValid()) {
        err << u"Укажите обе даты периода в виде ДД.ММ.ГГГГ: --from и --to.\n"_s;
        return 2;
    }
    const QString &target = positional.front();
    if (dataDir.isEmpty())
        dataDir = isServerTarget(target) ? toolDataFolderForServer() : QFileInfo(target).absolutePath();
    ExportLayout layout;
    if (!dataDir.isEmpty())
        layout.load(dataDir);

    const std::unique_ptr<Database> db = openDatabase(target, databasePassword(), OpenMode::OpenExisting);
    db->setNames(schemaNames());
    const QString shopCode = shopCodeFromDatabase(*db);
    checkShopCode(shopCode);
    const QStringList lines = formReportingLines(*db, layout, fromDate, toDate);
    const QByteArray bytes = reportingFileBytes(lines);
    if (!QFileInfo(outDir).isDir())
        throw Error(u"Папки «%1» нет."_s.arg(QDir::toNativeSeparators(outDir)));
    const QString path = writeReportingFile(outDir, reportingFileName(shopCode, reportNumber), bytes);
    out << u"Записан файл: %1 (документов: %2)\n"_s.arg(QDir::toNativeSeparators(path)).arg(lines.size());
    return 0;
}

} // namespace mv
