/*
 * Prints the program's documents through shared report objects. Each print-out runs inside
 * guarded, so any thrown error becomes a message and nothing is shown. Most print-outs check the
 * organisation's details, reload their template by a case-insensitive name from the data folder,
 * set variables, apply calibration offsets where the blank needs them, and hand the report to the
 * preview or to an installed presenter. Warehouse print-outs fall back to built-in layouts and
 * take rows either from the goods query or from the document lines data set. Because the report
 * objects are shared, each print reloads its layout rather than relying on a previous print.
 */
#include "printing/Reports.h"

#include "database/DMAuto.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/TemplateFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"
#include "printing/DefaultTemplates.h"
#include "printing/OutputDocuments.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace mv {

TFReports::TFReports(DialogService &dialogs, TDMA &dma, QWidget *dialogParent)
    : dialogs_(dialogs), dma_(dma), dialogParent_(dialogParent) {
    setObjectName(u"TFReports"_s);
    // The receipt has no template file; its layout is built in and set again on each PrintKvit.
    RKvit.setTemplate(kvitTemplate());
    // The goods lists name each row's group.
    ADOQMat.setFieldDefs(
        {FieldDef::lookupField(u"NewGroupName"_s, FieldType::Text, 50,
                               {u"IDGroup"_s, &dma_.ADOTSprGroup, u"IDGroup"_s, u"NameGroup"_s})});
}

TFReports::~TFReports() = default;

// Errors from a print-out are shown above the print-outs' window.
template <typename F> void TFReports::guarded(F &&print) {
    mv::guarded(dialogs_, dialogParent_, std::forward<F>(print));
}

// An empty warning means the details are complete; otherwise the user sees it and the caller stops
// before loading a template.
bool TFReports::firmFilledIn(const FirmDetails &firm) {
    const QString warning = firmDetailsWarning(firm);
    if (warning.isEmpty())
        return true;
    dialogs_.message(DialogService::Kind::Warning, warning, DialogService::Buttons::Yes, dialogParent_);
    return false;
}

bool TFReports::LoadTemplate(report::Report &report, const QString &fileName) {
    // Clearing first means a file that fails to load leaves an empty layout rather than the
    // previous print's one.
    report.clear();
    return report.loadTemplate(report::resolveFileIgnoringCase(dma_.DataDir(), fileName));
}

void TFReports::ShowReport(report::Report &report, QWidget *opener) {
    showReportAbove(report, opener ? opener : dialogParent_);
}

void TFReports::showReportAbove(report::Report &report, QWidget *opener) {
    // An installed presenter replaces the preview entirely and receives the report before start()
    // is called.
    if (presenter_) {
        presenter_(report);
        return;
    }
    report::ReportPreview preview(dialogs_, opener);
    // A template without a title gets the generic "Просмотр" caption.
    preview.setWindowTitle(report.layout().title.isEmpty() ? u"Просмотр"_s : report.layout().title);
    preview.setReport(report.start());
    execAbove(preview, opener);
}

void TFReports::EditTemplate(const QString &fileName, QWidget *opener) {
    QWidget *parent = opener ? opener : dialogParent_;
    // The path is resolved the same way LoadTemplate resolves it, so the designer edits the file a
    // print-out would load; the load result is not checked, since the designer can create the
    // file.
    mv::guarded(dialogs_, parent, [&] {
        const QString path = report::resolveFileIgnoringCase(dma_.DataDir(), fileName);
        // The shared report holds the layout being edited, as a print-out
        // would load it.
        LoadTemplate(templateReport, fileName);
        report::ReportDesigner::editTemplateFile(path, dialogs_, parent);
    });
}

void TFReports::apply(report::Report &report, const ReportVariables &variables) {
    for (const auto &[name, value] : variables)
        report.setVariable(name, value);
}

PrintOffsets TFReports::offsets() const {
    return readPrintOffsets(dma_.ADOTConfig);
}

void TFReports::PrintSprSchet(const EditorContent &doc) {
    guarded([&] {
        const FirmDetails firm = readFirmDetails(dma_.ADOTFirm);
        if (!firmFilledIn(firm))
            return;
        LoadTemplate(RSchet, u"Schet.rkt"_s);
        apply(RSchet, schetVariables(doc, firm));
        const PrintOffsets o = offsets();
        // The offset pair is horizontal then vertical: with topSchetPage1 = 2.5 and topSchetPage2
        // = −1, page 0 moves {0, 2.5} and page 1 moves {0, −1}.
        RSchet.setPageOffset(0, {0.0, o.topSchetPage1});
        RSchet.setPageOffset(1, {0.0, o.topSchetPage2});
        ShowReport(RSchet);
    });
}

bool TFReports::PrintTranzit(const EditorContent &doc) {
    // Only a missing issue date returns false; a failed firm check or an error inside guarded
    // still returns true.
    if (!doc.DateTranzit.isValid())
        return false;
    guarded([&] {
        const FirmDetails firm = readFirmDetails(dma_.ADOTFirm);
        if (!firmFilledIn(firm))
            return;
        LoadTemplate(RTranzit, u"Tranzit.rkt"_s);
        apply(RTranzit, tranzitVariables(doc, firm));
        RTranzit.setPageOffset(0, {offsets().leftTranzit, 0.0});
        ShowReport(RTranzit);
    });
    return true;
}

// Unlike the other document print-outs, this one does not check the organisation's details.
void TFReports::PrintPTS(const EditorContent &doc, int area) {
    guarded([&] {
        LoadTemplate(RPTS, u"PTS.rkt"_s);
        apply(RPTS, ptsVariables(doc, area));
        const PrintOffsets o = offsets();
        RPTS.setPageOffset(0, {o.leftPTSPage1, o.topPTSPage1});
        ShowReport(RPTS);
    });
}

void TFReports::PrintPaper(Paper paper, bool legalPerson, const EditorContent &doc) {
    guarded([&] {
        const FirmDetails firm = readFirmDetails(dma_.ADOTFirm);
        if (!firmFilledIn(firm))
            return;
        LoadTemplate(templateReport, paperTemplateFile(paper, legalPerson));
        // A date set through setToday wins; otherwise the system date is used.
        const QDate today = today_.isValid() ? today_ : QDate::currentDate();
        const PaperVariables vars = paperVariables(paper, doc, firm, today);
        // A warning stops the paper before any variables are applied, so nothing is shown.
        if (!vars.warning.isEmpty()) {
            dialogs_.message(DialogService::Kind::Warning, vars.warning, DialogService::Buttons::Yes,
                             dialogParent_);
            return;
        }
        apply(templateReport, vars.variables);
        ShowReport(templateReport);
    });
}

void TFReports::PrintKvit(const EditorContent &doc) {
    guarded([&] {
        const FirmDetails firm = readFirmDetails(dma_.ADOTFirm);
        if (!firmFilledIn(firm))
            return;
        // The built-in layout is set afresh each time, replacing whatever the previous print left
        // in the report.
        RKvit.setTemplate(kvitTemplate());
        apply(RKvit, kvitVariables(doc, firm));
        ShowReport(RKvit);
    });
}

void TFReports::loadWarehouseTemplate(report::Report &report, WarehouseReport which) {
    const QString file = warehouseTemplateFile(which);
    // With no data folder the file lookup is skipped; either way the built-in layout is used with
    // the file's name attached.
    if (dma_.DataDir().isEmpty() || !LoadTemplate(report, file))
        report.setTemplate(warehouseTemplate(which), file);
}

void TFReports::PrintReal(const QDate &from, const QDate &to, const QString &fromText,
                          const QString &toText) {
    // The null parent places errors, like the preview, above the active window.
    mv::guarded(dialogs_, nullptr, [&] {
        checkOutputPeriod(from, to);
        const DataSet &config = dma_.ADOTConfig;
        // The sales department comes from the settings row; no active row or an empty field both
        // yield a null value and stop the print with a message.
        const Value sales = config.isActive() && !config.isEmpty() ? config.value(u"PodrazdReal"_s) : Value();
        if (sales.isNull())
            throw Error(u"Не задано подразделение для реализации (настройки, «Общие»)."_s,
                        u"Config.PodrazdReal is empty"_s);
        const FirmDetails firm = readFirmDetails(dma_.ADOTFirm);
        loadWarehouseTemplate(RReal, WarehouseReport::Real);
        apply(RReal, {{u"S"_s, Value(fromText)}, {u"PO"_s, Value(toText)}, {u"Firm"_s, Value(firm.Name)}});
        openGoodsQuery(salesQuery(from, to, sales.toInt()));
        RReal.setData(QString::fromUtf16(GoodsQueryData), report::dataSetReportData(ADOQMat));
        showReportAbove(RReal, nullptr);
    });
}

void TFReports::PrintVedMat(int podrazdId, const QString &namePodrazd, const QString &otvFace) {
    mv::guarded(dialogs_, nullptr, [&] {
        const FirmDetails firm = readFirmDetails(dma_.ADOTFirm);
        const QDate today = today_.isValid() ? today_ : QDate::currentDate();
        loadWarehouseTemplate(RVedMat, WarehouseReport::VedMat);
        apply(RVedMat, {{u"S"_s, Value(today.toString(u"dd.MM.yyyy"_s))},
                        {u"Firm"_s, Value(firm.Name)},
                        {u"Podrazd"_s, Value(namePodrazd)},
                        {u"OtvFace"_s, Value(otvFace)}});
        openGoodsQuery(stockQuery(podrazdId));
        RVedMat.setData(QString::fromUtf16(GoodsQueryData), report::dataSetReportData(ADOQMat));
        showReportAbove(RVedMat, nullptr);
    });
}

// The query is closed before its connection and SQL change, so a previous print-out's results are
// discarded.
void TFReports::openGoodsQuery(const GoodsQuery &query) {
    ADOQMat.close();
    ADOQMat.setDatabase(dma_.ADOConnection());
    if (!dma_.ADOConnection())
        throw DatabaseError(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
    ADOQMat.setSql(query.sql);
    for (const auto &[name, value] : query.params)
        ADOQMat.setParam(name, value);
    ADOQMat.open();
}

void TFReports::printDocumentLines(report::Report &report, WarehouseReport which, const QString &noDoc,
                                   const QString &dateDoc) {
    mv::guarded(dialogs_, nullptr, [&] {
        DataSet &lines = dma_.MemRealDoc;
        // A quantity still being typed belongs to the document.
        if (lines.isActive())
            lines.checkBrowseMode();
        // An inactive set and an empty one are refused alike, before any template is loaded.
        if (!lines.isActive() || lines.isEmpty())
            throw Error(u"В документе отсутвует номенклатура"_s, u"the document has no lines"_s);
        const FirmDetails firm = readFirmDetails(dma_.ADOTFirm);
        loadWarehouseTemplate(report, which);
        apply(report, {{u"NoDoc"_s, Value(noDoc)},
                       {u"DateDoc"_s, Value(dateDoc)},
                       {u"Firm"_s, Value(firm.Name)},
                       {u"INN"_s, Value(firm.INN)},
                       {u"Tel"_s, Value(firm.Tel)},
                       {u"RS"_s, Value(firm.RS)},
                       {u"Adres"_s, Value(firm.Adress)}});
        report.setData(QString::fromUtf16(DocumentLinesData), report::dataSetReportData(lines));
        showReportAbove(report, nullptr);
    });
}

// The waybill and the receipt copy share one path and differ only in report object and layout.
void TFReports::PrintNaklad(const QString &noDoc, const QString &dateDoc) {
    printDocumentLines(RNaklad, WarehouseReport::Naklad, noDoc, dateDoc);
}

void TFReports::PrintCopyCheck(const QString &noDoc, const QString &dateDoc) {
    printDocumentLines(RCopyCheck, WarehouseReport::CopyCheck, noDoc, dateDoc);
}

void TFReports::PrintPrice(const QString &dateDoc) {
    mv::guarded(dialogs_, nullptr, [&] {
        DataSet &lines = dma_.MemRealDoc;
        if (lines.isActive())
            lines.checkBrowseMode();
        const FirmDetails firm = readFirmDetails(dma_.ADOTFirm);
        loadWarehouseTemplate(RPrice, WarehouseReport::Price);
        apply(RPrice, {{u"Firm"_s, Value(firm.Name)},
                       {u"Adress"_s, Value(firm.Adress)},
                       {u"Tel"_s, Value(firm.Tel)},
                       {u"DateDoc"_s, Value(dateDoc)}});
        // Without an active lines set no data is attached, and only the heading variables print.
        if (lines.isActive())
            RPrice.setData(QString::fromUtf16(DocumentLinesData), report::dataSetReportData(lines));
        showReportAbove(RPrice, nullptr);
    });
}

} // namespace mv
