#pragma once

#include "platform/report/ReportEngine.h"
#include "printing/OutputDocuments.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QVBoxLayout;

namespace mv {

class DateBox;
class DialogService;
class ExportLayout;
class TDMA;
class TFExpFileOutput;
class TFExpFileView;

// "Выходные документы": the periodic documents for a period, one tree item
// each, and the forming of the reporting file. One set of period controls
// and the "Просмотр" button move onto the page of the selected item; the
// pages have no tabs of their own. Created once; the dates keep their
// values between openings.
class TFSPO : public QDialog {
    Q_OBJECT
public:
    TFSPO(DialogService &dialogs, TDMA &dma, QWidget *parent = nullptr);
    ~TFSPO() override;

    static constexpr int ItemCount = 6;
    // The tree item shown: 0–4 the documents, 5 the reporting file.
    int currentItem() const;
    void selectItem(int index);

    // Runs the document of the selected item (0–4).
    void showDocument();
    // Forms the reporting file for the period: the lines go to the viewer,
    // then this window closes and the upload window opens. A press while a
    // run is going is refused.
    void formReportingFile();
    bool isForming() const { return forming_; }

    // The layout in force and the two windows of the reporting file; until
    // they are given "Создать" stays disabled.
    void setReportingFile(const ExportLayout &layout, TFExpFileView &viewer, TFExpFileOutput &output);
    void onItemChanged();
    void FormShow();

    QTreeWidget *itemTree = nullptr;
    QStackedWidget *pages = nullptr;
    DateBox *periodStart = nullptr;      // "C"
    DateBox *periodEnd = nullptr;        // "ПО"
    QPushButton *viewButton = nullptr;   // "Просмотр"
    QLineEdit *actNumberEdit = nullptr;  // the act number
    QLineEdit *EditCity = nullptr;       // the town of the addressee lines
    QPushButton *createButton = nullptr; // "Создать"
    QProgressBar *progress = nullptr;

    // The documents, kept for the run like the other print-outs.
    report::Report RSpisok, ROutput, RAnulir, RGurnal, RGurOnBuh;

    // Replaces the preview, for tests: receives the report ready to prepare.
    using Presenter = std::function<void(const report::Report &report)>;
    void setPresenter(Presenter presenter) { presenter_ = std::move(presenter); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildPage(int index);
    void saveCity();
    void showReport(report::Report &report);

    DialogService &dialogs_;
    TDMA &dma_;
    Presenter presenter_;
    const ExportLayout *layout_ = nullptr;
    TFExpFileView *viewer_ = nullptr;
    TFExpFileOutput *output_ = nullptr;
    bool forming_ = false;
    QWidget *period_ = nullptr;  // the shared period controls
    QWidget *cityRow_ = nullptr; // on the two documents with an addressee
    std::array<QVBoxLayout *, ItemCount> periodSlots_{};
    std::array<QVBoxLayout *, ItemCount> citySlots_{};
    std::array<QVBoxLayout *, ItemCount> buttonSlots_{};
};

} // namespace mv
