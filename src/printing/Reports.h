#pragma once

#include "platform/data/DataSet.h"
#include "platform/report/ReportEngine.h"
#include "printing/PrintOffsets.h"
#include "printing/PrintOuts.h"
#include "printing/WarehouseReports.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace mv {

class DialogService;
class TDMA;

// The report objects of the program and the ways a print-out uses them:
// load a template from the data folder, fill its variables, show the
// preview; and the designer for the template files. Created once at
// start-up and kept for the whole run.
class TFReports : public QObject {
    Q_OBJECT
public:
    TFReports(DialogService &dialogs, TDMA &dma, QWidget *dialogParent = nullptr);
    ~TFReports() override;

    report::Report RSchet;         // "Schet.rkt"
    report::Report RTranzit;       // "Tranzit.rkt"
    report::Report RPTS;           // "PTS.rkt"
    report::Report templateReport; // the accompanying papers, and any template being edited
    report::Report RKvit;          // the receipt, laid out in the program
    // The warehouse print-outs ("Real.rkt", "VedMat.rkt", "Naklad.rkt",
    // "CopyCheck.rkt", "Price.rkt"; the built-in layout when the file is missing).
    report::Report RReal, RVedMat, RNaklad, RCopyCheck, RPrice;

    // Clears the report and loads `fileName` from the data module's data
    // folder, the name matched without regard to case. A missing file
    // leaves an empty layout and returns false; a damaged one throws.
    bool LoadTemplate(report::Report &report, const QString &fileName);
    // Prepares the report and shows it in a modal preview that fills in its
    // pages as they are made, above `opener` (the print-outs' window when null).
    void ShowReport(report::Report &report, QWidget *opener = nullptr);
    // Opens the designer modally on the template file, above `opener`;
    // saving writes it back (a missing file is made on the first save).
    void EditTemplate(const QString &fileName, QWidget *opener = nullptr);

    // The print-outs. They take the document editor's content as it stands;
    // errors are shown and nothing is printed.
    void PrintSprSchet(const EditorContent &doc);
    // False when the transit has no issue date (the caller warns).
    bool PrintTranzit(const EditorContent &doc);
    void PrintPTS(const EditorContent &doc, int area);
    // The accompanying papers; a warning (party not picked from the
    // directory) is shown and stops the paper.
    void PrintPaper(Paper paper, bool legalPerson, const EditorContent &doc);
    void PrintKvit(const EditorContent &doc);

    // The goods received into the sales department in the period (both
    // days included), grouped where the goods group changes from one row to
    // the next. The texts are the date boxes' as the user sees them.
    void PrintReal(const QDate &from, const QDate &to, const QString &fromText, const QString &toText);
    // The goods of a department with a positive quantity.
    void PrintVedMat(int podrazdId, const QString &namePodrazd, const QString &otvFace);
    // The waybill and the receipt copy of the document lines; an empty
    // document is refused with a message and nothing is printed.
    void PrintNaklad(const QString &noDoc, const QString &dateDoc);
    void PrintCopyCheck(const QString &noDoc, const QString &dateDoc);
    // The price list of the document lines (an empty one prints the heading).
    void PrintPrice(const QString &dateDoc);

    // Replaces the preview, for scripts and tests: receives the report
    // ready to prepare.
    using Presenter = std::function<void(const report::Report &report)>;
    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    // The day printed as "today" (the accompanying papers' dates); today by default.
    void setToday(const QDate &date) { today_ = date; }

private:
    template <typename F> void guarded(F &&print);
    // False, after saying what to fill in, when the organisation's details
    // a print-out needs are missing.
    bool firmFilledIn(const FirmDetails &firm);
    void apply(report::Report &report, const ReportVariables &variables);
    PrintOffsets offsets() const;
    // Loads the warehouse layout from the data folder, the built-in one when
    // the file is missing.
    void loadWarehouseTemplate(report::Report &report, WarehouseReport which);
    // The preview above `opener`, or above the active window when it is
    // null (the warehouse print-outs open from the goods register).
    void showReportAbove(report::Report &report, QWidget *opener);
    void openGoodsQuery(const GoodsQuery &query);
    void printDocumentLines(report::Report &report, WarehouseReport which, const QString &noDoc,
                            const QString &dateDoc);

    DialogService &dialogs_;
    TDMA &dma_;
    QWidget *dialogParent_;
    Presenter presenter_;
    QDate today_;
    // The goods query of the two goods lists, re-opened for each and left
    // open afterwards.
    DataSet ADOQMat{QStringLiteral("ADOQMat")};
};

} // namespace mv
