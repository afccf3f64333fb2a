#pragma once

#include "platform/report/ReportEngine.h"
#include "printing/PrintOffsets.h"
#include "printing/PrintOuts.h"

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

    report::Report RSchet;     // "Schet.rkt"
    report::Report RTranzit;   // "Tranzit.rkt"
    report::Report RPTS;       // "PTS.rkt"
    report::Report frxReport1; // the accompanying papers, and any template being edited
    report::Report RKvit;      // the receipt, laid out in the program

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

    DialogService &dialogs_;
    TDMA &dma_;
    QWidget *dialogParent_;
    Presenter presenter_;
    QDate today_;
};

} // namespace mv
