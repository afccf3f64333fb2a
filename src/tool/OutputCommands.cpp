/*
 * Implements the report command. It parses the options and maps the document name to an
 * OutputDocument. It then fills an OutputRequest with the period, act number and city. Next it
 * opens the database and lets setUpOutputDocument fill a report, which is prepared once and
 * exported by the --out suffix. The data folder, taken from --data or derived from the target,
 * supplies the city and is also passed to the document setup.
 */
#include "tool/OutputCommands.h"

#include "database/NewDatabase.h"
#include "database/Schema.h"
#include "password/DatabasePassword.h"
#include "platform/report/HtmlExport.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/XlsxExport.h"
#include "printing/OutputDocuments.h"
#include "tool/ToolDataFolder.h"
#include "tool/ToolOptions.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

const QString ReportUsage =
    u"Использование:\n  morvalis-tool report spisok|usage|act|journal|accounting ФАЙЛ|postgresql://... "
    u"--from ДД.ММ.ГГГГ --to ДД.ММ.ГГГГ [--act НОМЕР] [--data ПАПКА] "
    u"--out ФАЙЛ.pdf|.html|.xlsx\n"_s;

// Exact, case-sensitive match of the command-line name. Anything else gives nullopt, which
// reportCommand turns into usage.
std::optional<OutputDocument> documentNamed(const QString &name) {
    const std::pair<QString, OutputDocument> names[] = {
        {u"spisok"_s, OutputDocument::Spisok},
        {u"usage"_s, OutputDocument::Usage},
        {u"act"_s, OutputDocument::Act},
        {u"journal"_s, OutputDocument::Journal},
        {u"accounting"_s, OutputDocument::Accounting},
    };
    for (const auto &[text, document] : names)
        if (text == name)
            return document;
    return std::nullopt;
}

} // namespace

int reportCommand(const QStringList &args, QTextStream &out, QTextStream &err) {
    const std::optional<ToolArguments> parsed =
        parseToolArguments(args, {u"--from"_s, u"--to"_s, u"--act"_s, u"--data"_s, u"--out"_s});
    // document stays nullopt if parsing failed or there are not exactly two positionals (name and
    // database), so one check below covers all of these cases.
    const std::optional<OutputDocument> document =
        parsed && parsed->positional.size() == 2 ? documentNamed(parsed->positional[0]) : std::nullopt;
    const QString outPath = parsed ? parsed->option(u"--out"_s) : QString();
    // The suffix is compared lowercased, so OUT.PDF counts as pdf. An empty --out gives an empty
    // suffix and is refused too.
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    if (!document || outPath.isEmpty() || (suffix != u"pdf" && suffix != u"html" && suffix != u"xlsx")) {
        err << ReportUsage;
        return 2;
    }
    OutputRequest request;
    request.document = *document;
    request.from = parsed->dateOption(u"--from"_s);
    request.to = parsed->dateOption(u"--to"_s);
    if (!request.from.isValid() || !request.to.isValid()) {
        err << u"Укажите обе даты периода в виде ДД.ММ.ГГГГ: --from и --to.\n"_s;
        return 2;
    }
    request.actNumber = parsed->option(u"--act"_s);

    const QString &target = parsed->positional[1];
    QString dataDir = parsed->option(u"--data"_s);
    // Without --data, a server target uses toolDataFolderForServer() and a file uses its own
    // folder. Example: /srv/m/base.db gives /srv/m.
    if (dataDir.isEmpty())
        dataDir = isServerTarget(target) ? toolDataFolderForServer() : QFileInfo(target).absolutePath();
    // If the folder is still empty, request.city keeps its default.
    if (!dataDir.isEmpty())
        request.city = outputCity(dataDir);

    const std::unique_ptr<Database> db = openDatabase(target, databasePassword(), OpenMode::OpenExisting);
    db->setNames(schemaNames());
    report::Report report;
    setUpOutputDocument(report, *db, firmDetailsFromDatabase(*db), dataDir, request);
    const report::PreparedReport prepared = report.prepare();
    // This branch mirrors the suffix check above, so xlsx is the only case left for the final
    // else.
    if (suffix == u"pdf")
        report::exportPdf(prepared, outPath);
    else if (suffix == u"html")
        report::exportHtml(prepared, outPath);
    else
        report::exportXlsx(prepared, outPath);
    out << u"Записан файл: %1 (страниц: %2)\n"_s.arg(outPath).arg(prepared.pages.size());
    return 0;
}

} // namespace mv
