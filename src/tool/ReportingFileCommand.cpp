/*
 * Implements the reporting-file command. After checking its arguments, it loads the export layout
 * from the data folder and opens the database. It then checks the shop code and forms the report
 * lines for the period. Finally it writes the lines under a name built from the shop code and the
 * report number. The output folder is checked only after the lines are formed, just before the
 * write.
 */
#include "tool/ReportingFileCommand.h"

#include "database/Schema.h"
#include "password/DatabasePassword.h"
#include "reporting_file/ExportLayout.h"
#include "reporting_file/ReportingFile.h"
#include "tool/ToolDataFolder.h"
#include "tool/ToolOptions.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString ReportingFileUsage =
    u"Использование:\n  morvalis-tool reporting-file ФАЙЛ|postgresql://... --from ДД.ММ.ГГГГ "
    u"--to ДД.ММ.ГГГГ --number НОМЕР [--data ПАПКА] --out ПАПКА\n"_s;

} // namespace

int reportingFileCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    const std::optional<ToolArguments> parsed =
        parseToolArguments(args, {u"--from"_s, u"--to"_s, u"--number"_s, u"--data"_s, u"--out"_s});
    bool numberOk = false;
    // toLongLong leaves numberOk false for a missing or non-numeric --number. Negative numbers are
    // refused below; zero is accepted.
    const qint64 reportNumber = parsed ? parsed->option(u"--number"_s).toLongLong(&numberOk) : 0;
    const QString outDir = parsed ? parsed->option(u"--out"_s) : QString();
    // Exactly one positional, the database, is allowed.
    if (!parsed || parsed->positional.size() != 1 || outDir.isEmpty() || !numberOk || reportNumber < 0) {
        err << ReportingFileUsage;
        return 2;
    }
    const QDate fromDate = parsed->dateOption(u"--from"_s);
    const QDate toDate = parsed->dateOption(u"--to"_s);
    if (!fromDate.isValid() || !toDate.isValid()) {
        err << u"Укажите обе даты периода в виде ДД.ММ.ГГГГ: --from и --to.\n"_s;
        return 2;
    }
    const QString &target = parsed->positional.front();
    QString dataDir = parsed->option(u"--data"_s);
    if (dataDir.isEmpty())
        dataDir = isServerTarget(target) ? toolDataFolderForServer() : QFileInfo(target).absolutePath();
    // With no data folder the layout keeps its default-constructed state.
    ExportLayout layout;
    if (!dataDir.isEmpty())
        layout.load(dataDir);

    const std::unique_ptr<Database> db = openDatabase(target, databasePassword(), OpenMode::OpenExisting);
    db->setNames(schemaNames());
    const QString shopCode = shopCodeFromDatabase(*db);
    checkShopCode(shopCode);
    const QStringList lines = formReportingLines(*db, layout, fromDate, toDate);
    const QByteArray bytes = reportingFileBytes(lines);
    // Because this check comes after formReportingLines, a missing folder is reported only once
    // the database has been read.
    if (!QFileInfo(outDir).isDir())
        throw Error(u"Папки «%1» нет."_s.arg(QDir::toNativeSeparators(outDir)));
    const QString path = writeReportingFile(outDir, reportingFileName(shopCode, reportNumber), bytes);
    // The count shown is the number of lines formed, printed as documents.
    out << u"Записан файл: %1 (документов: %2)\n"_s.arg(QDir::toNativeSeparators(path)).arg(lines.size());
    return 0;
}

} // namespace mv
