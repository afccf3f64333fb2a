#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportEngine.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class QTimer;
class QToolBar;
class QWidget;

namespace mv {
class DialogService;
}

namespace mv::report {

class PreviewPageView;

// What a preview offers; a print-out sets them from its layout.
struct PreviewOptions {
    enum class Zoom { Percent, PageWidth, WholePage };
    bool print = true;
    bool open = true; // load a saved report
    bool save = true;
    bool exportFiles = true;
    bool zoom = true;
    bool find = true;
    bool pageSetup = true;
    // Once a print job has been sent the preview closes itself.
    bool closeAfterPrint = true;
    Zoom initialZoom = Zoom::Percent;
    int initialPercent = 100;
};

// The preview window: prepared pages on a grey desk, one under the other,
// with zoom, page navigation, find, print, page setup, saving and opening
// prepared reports and the exports. It shows either finished pages or a run
// that it drives itself from the event loop, showing pages as they are made;
// closing the window stops the run. Messages and file dialogs go through the
// dialog service; the printer and page-setup dialogs through hooks, so that
// tests never block on them.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // Asked before printing: may change the printer (device, copies, page
    // range, output file) and answers whether to print. The default shows
    // the system's print dialog.
    using PrintDialogHook = std::function<bool(QPrinter &printer, int pageCount, QWidget *parent)>;
    // Asked by "page setup"; answers whether the settings were accepted. The
    // default shows the system's page setup dialog.
    using PageSetupHook = std::function<bool(QPrinter &printer, QWidget *parent)>;
    enum class ExportFormat { Pdf, Html, Xlsx };

    explicit ReportPreview(DialogService &dialogs, QWidget *parent = nullptr);
    ~ReportPreview() override;

    void setOptions(const PreviewOptions &options);
    const PreviewOptions &options() const { return options_; }
    // Where saving, opening and exports start until a file was chosen (the
    // data folder, never the folder the program was started from).
    void setStartFolder(const QString &folder) { lastFolder_ = folder; }
    void setPrintDialogHook(PrintDialogHook hook);
    void setPageSetupHook(PageSetupHook hook);

    // Replace what the window shows (any earlier run stops); the window is
    // not shown. Pair with exec() for a modal preview.
    void setReport(PreparedReport report);
    void setReport(std::unique_ptr<Report::Run> run);
    // setReport, then show the window and bring it to the front.
    void showReport(PreparedReport report);
    void showReport(std::unique_ptr<Report::Run> run);

    // The pages shown: all of them, or those made so far while preparing.
    const PreparedReport &report() const;
    bool isPreparing() const;
    int pageCount() const;

    // Pages are counted from 0 here; the window shows them from 1.
    int currentPage() const;
    void goToPage(int index);

    // Zoom as a factor of the natural size (1.0 = 100 %).
    double zoom() const;
    void setZoomPercent(int percent);
    void zoomToPageWidth();
    void zoomToWholePage();
    void zoomIn();
    void zoomOut();

    // Searches the text items without regard to case: find() from the first
    // page, findNext() after the last hit. A hit is highlighted and scrolled
    // into view; returns false (and says so) when there is none.
    bool find(const QString &text);
    bool findNext();
    // The item found last, or -1 when none.
    int foundPage() const { return foundPage_; }
    int foundItem() const { return foundItem_; }

    // Prints after asking the print dialog hook; returns whether a job was
    // sent. Only the finished report prints.
    bool print();
    bool pageSetup();
    // These ask for a file name through the dialog service; errors are shown
    // there. Each returns whether a file was written or read.
    bool saveReport();
    bool openReport();
    bool exportReport(ExportFormat format);

    QWidget *pageView() const;

Q_SIGNALS:
    void pageCountChanged(int count);
    void currentPageChanged(int index);
    void preparationFinished();
    // A print job has been sent to the printer.
    void printed();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window is built in these steps, top to bottom.
    void buildUi();
    QHBoxLayout *buildToolRow();
    // An action on `bar` (the main tool bar when none is given).
    QAction *addToolAction(const QString &text, const QString &name, const std::function<void()> &slot,
                           QToolBar *bar = nullptr);
    void addFileActions();
    void addZoomActions();
    void addNavigation();
    QWidget *buildFindBar();
    QWidget *buildPageArea();
    QWidget *buildStatusBar();
    void stepRun();
    void stopRun(bool keepPages);
    void failRun(const QString &message);
    void reportReplaced();
    void pagesChanged();
    void updateActions();
    void updateZoomBox();
    void applyZoom(PreviewOptions::Zoom mode, double factor);
    void onScrolled();
    void onZoomBoxActivated(int index);
    bool findFrom(int page, int item);
    QPrinter &printer();
    QString suggestedPath(const QString &extension) const;
    void showError(const QString &text);

    DialogService &dialogs_;
    PreviewOptions options_;
    PrintDialogHook printDialogHook_;
    PageSetupHook pageSetupHook_;

    PreparedReport report_;
    std::unique_ptr<Report::Run> run_;
    QTimer *runTimer_ = nullptr;
    std::unique_ptr<QPrinter> printer_;

    PreviewOptions::Zoom zoomMode_ = PreviewOptions::Zoom::Percent;
    double zoom_ = 1.0;
    int currentPage_ = 0;
    QString findText_;
    int foundPage_ = -1;
    int foundItem_ = -1;
    QString lastFolder_;

    QToolBar *toolBar_ = nullptr;
    QToolBar *navigationBar_ = nullptr;
    QWidget *findBar_ = nullptr;
    QLineEdit *findEdit_ = nullptr;
    QScrollArea *scrollArea_ = nullptr;
    PreviewPageView *view_ = nullptr;
    QComboBox *zoomBox_ = nullptr;
    QSpinBox *pageBox_ = nullptr;
    QLabel *pageOfLabel_ = nullptr;
    QStatusBar *statusBar_ = nullptr;
    QLabel *statusLabel_ = nullptr;
    QAction *printAction_ = nullptr;
    QAction *openAction_ = nullptr;
    QAction *saveAction_ = nullptr;
    QAction *exportAction_ = nullptr;
    QAction *zoomInAction_ = nullptr;
    QAction *zoomOutAction_ = nullptr;
    QAction *zoomBoxAction_ = nullptr;
    QAction *findAction_ = nullptr;
    QAction *pageSetupAction_ = nullptr;
    std::vector<QAction *> navigationActions_;
};

} // namespace mv::report
