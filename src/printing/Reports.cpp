#include "printing/Reports.h"

#include "database/DMAuto.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/TemplateFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"
#include "printing/DefaultTemplates.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace mv {

TFReports::TFReports(DialogService &dialogs, TDMA &dma, QWidget *dialogParent)
    : dialogs_(dialogs), dma_(dma), dialogParent_(dialogParent) {
    setObjectName(u"TFReports"_s);
    RKvit.setTemplate(kvitTemplate());
}

TFReports::~TFReports() = default;

template <typename F> void TFReports::guarded(F &&print) {
    mv::guarded(dialogs_, dialogParent_, std::forward<F>(print));
}

bool TFReports::firmFilledIn(const FirmDetails &firm) {
    const QString warning = firmDetailsWarning(firm);
    if (warning.isEmpty())
        return true;
    dialogs_.message(DialogService::Kind::Warning, warning, DialogService::Buttons::Yes, dialogParent_);
    return false;
}

bool TFReports::LoadTemplate(report::Report &report, const QString &fileName) {
    report.clear();
    return report.loadTemplate(report::resolveFileIgnoringCase(dma_.DataDir(), fileName));
}

void TFReports::ShowReport(report::Report &report, QWidget *opener) {
    if (presenter_) {
        presenter_(report);
        return;
    }
    QWidget *parent = opener ? opener : dialogParent_;
    report::ReportPreview preview(dialogs_, parent);
    preview.setWindowTitle(report.layout().title.isEmpty() ? u"Просмотр"_s : report.layout().title);
    preview.setReport(report.start());
    execAbove(preview, parent);
}

void TFReports::EditTemplate(const QString &fileName, QWidget *opener) {
    QWidget *parent = opener ? opener : dialogParent_;
    mv::guarded(dialogs_, parent, [&] {
        const QString path = report::resolveFileIgnoringCase(dma_.DataDir(), fileName);
        // The shared report holds the layout being edited, as a print-out
        // would load it.
        LoadTemplate(frxReport1, fileName);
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
        RSchet.setPageOffset(0, {0.0, o.topSchetPage1});
        RSchet.setPageOffset(1, {0.0, o.topSchetPage2});
        ShowReport(RSchet);
    });
}

bool TFReports::PrintTranzit(const EditorContent &doc) {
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
        LoadTemplate(frxReport1, paperTemplateFile(paper, legalPerson));
        const QDate today = today_.isValid() ? today_ : QDate::currentDate();
        const PaperVariables vars = paperVariables(paper, doc, firm, today);
        if (!vars.warning.isEmpty()) {
            dialogs_.message(DialogService::Kind::Warning, vars.warning, DialogService::Buttons::Yes,
                             dialogParent_);
            return;
        }
        apply(frxReport1, vars.variables);
        ShowReport(frxReport1);
    });
}

void TFReports::PrintKvit(const EditorContent &doc) {
    guarded([&] {
        const FirmDetails firm = readFirmDetails(dma_.ADOTFirm);
        if (!firmFilledIn(firm))
            return;
        RKvit.setTemplate(kvitTemplate());
        apply(RKvit, kvitVariables(doc, firm));
        ShowReport(RKvit);
    });
}

} // namespace mv
