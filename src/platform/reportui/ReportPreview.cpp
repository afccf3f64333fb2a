/*
 * Shows a prepared report page by page, inside a dialog with a tool row, a find bar, a scrolling
 * page view and a status line. It takes either a finished PreparedReport or a Report::Run. A run
 * is prepared in small timed steps on a zero-interval timer, and every step that adds pages
 * updates the view, the page box and the fitting zoom. report() reads from the run while one is
 * held and from report_ otherwise, so every feature works the same either way: navigation, zoom,
 * search, printing, saving and export. Printing, saving and export are refused while a run is
 * still preparing.
 */
#include "platform/reportui/ReportPreview.h"

#include "platform/report/HtmlExport.h"
#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/XlsxExport.h"
#include "platform/reportui/ReportPreviewWidgets.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

// Fixed stops for the zoom box entries and for zoomIn/zoomOut. Beyond the last stop, zoomIn
// multiplies by 1.5 instead.
constexpr int kZoomSteps[] = {10, 25, 50, 75, 100, 125, 150, 200, 300, 400};
// Bounds on every zoom in percent, whether typed, stepped or computed by the fitting modes.
constexpr int kMinPercent = 10;
constexpr int kMaxPercent = 800;
// How long one timer tick may prepare pages before the window gets the
// event loop back.
constexpr int kStepBudgetMs = 30;

// Used when no print dialog hook is set. It returns true only when the user accepts the dialog.
bool defaultPrintDialog(QPrinter &printer, int pageCount, QWidget *parent) {
    QPrintDialog dialog(&printer, parent);
    // A report with zero pages still gives the dialog the range 1..1, never 1..0.
    dialog.setMinMax(1, std::max(1, pageCount));
    // Turns on the "current page" choice, which print() maps to currentPage_.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
    return execAbove(dialog, parent) == QDialog::Accepted;
}

// Used when no page setup hook is set. It returns true only when the user accepts the dialog.
bool defaultPageSetupDialog(QPrinter &printer, QWidget *parent) {
    QPageSetupDialog dialog(&printer, parent);
    return execAbove(dialog, parent) == QDialog::Accepted;
}

// Makes a file name from a report title by replacing every character other than letters, digits,
// space, '-', '_' and '.' with '_'. For example, "Sales A/B" gives "Sales A_B".
QString fileNameFromTitle(const QString &title) {
    QString name;
    for (QChar c : title)
        name += (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.') ? c : u'_';
    name = name.trimmed();
    // A title that is empty, or made only of spaces, falls back to a fixed default name.
    return name.isEmpty() ? u"Отчёт"_s : name;
}

} // namespace

ReportPreview::ReportPreview(DialogService &dialogs, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), printDialogHook_(defaultPrintDialog),
      pageSetupHook_(defaultPageSetupDialog) {
    setWindowTitle(u"Предварительный просмотр"_s);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // With an interval of 0 the timer fires on every pass of the event loop. stepRun's time budget
    // keeps each tick short.
    runTimer_ = new QTimer(this);
    runTimer_->setInterval(0);
    connect(runTimer_, &QTimer::timeout, this, &ReportPreview::stepRun);
    buildUi();
    resize(1000, 760);
    // Runs with the empty report_, so the view, the page box and the status line start out in the
    // "no pages" state.
    reportReplaced();
}

ReportPreview::~ReportPreview() {
    // The children outlive this part of the object; a scroll bar or box
    // that signals while it is torn down must not reach it any more.
    scrollArea_->viewport()->removeEventFilter(this);
    // Disconnects every signal from the children to this dialog. Child destructors run after this
    // body, and a signal that fires then would call into an object whose members are already gone.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
    runTimer_->stop();
}

void ReportPreview::buildUi() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The order here is the order on screen: tools, find bar, pages (the only part that
    // stretches), then status.
    layout->addLayout(buildToolRow());
    layout->addWidget(buildFindBar());
    layout->addWidget(buildPageArea(), 1);
    layout->addWidget(buildStatusBar());
}

// The tool bar, then the page navigation and "Закрыть" on bars of their
// own at the right end: the main bar hides what does not fit behind its
// overflow button, and paging and closing must stay in sight at any width.
QHBoxLayout *ReportPreview::buildToolRow() {
    toolBar_ = new QToolBar(this);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addFileActions();
    toolBar_->addSeparator();
    addZoomActions();
    toolBar_->addSeparator();
    // Shows the find bar and selects what it already holds, so typing replaces the last search
    // text.
    findAction_ = addToolAction(u"Найти"_s, u"findAction"_s, [this] {
        findBar_->show();
        findEdit_->setFocus();
        findEdit_->selectAll();
    });
    findAction_->setShortcut(QKeySequence::Find);
    pageSetupAction_ = addToolAction(u"Параметры страницы"_s, u"pageSetupAction"_s, [this] { pageSetup(); });
    navigationBar_ = new QToolBar(this);
    navigationBar_->setObjectName(u"navigationBar"_s);
    addNavigation();

    auto *closeBar = new QToolBar(this);
    closeBar->setObjectName(u"closeBar"_s);
    closeBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *closeAction = closeBar->addAction(u"Закрыть"_s);
    closeAction->setObjectName(u"closeAction"_s);
    // Goes through close(), so closing ends in done(), which stops a run that is still preparing.
    connect(closeAction, &QAction::triggered, this, [this] { close(); });

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(toolBar_, 1);
    row->addWidget(navigationBar_);
    row->addWidget(closeBar);
    return row;
}

QAction *ReportPreview::addToolAction(const QString &text, const QString &name,
                                      const std::function<void()> &slot, QToolBar *bar) {
    // Adds to the main tool bar unless another bar is given. addNavigation passes navigationBar_.
    QAction *action = (bar ? bar : toolBar_)->addAction(text);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void ReportPreview::addFileActions() {
    printAction_ = addToolAction(u"Печать"_s, u"printAction"_s, [this] { print(); });
    printAction_->setShortcut(QKeySequence::Print);
    openAction_ = addToolAction(u"Открыть"_s, u"openAction"_s, [this] { openReport(); });
    saveAction_ = addToolAction(u"Сохранить"_s, u"saveAction"_s, [this] { saveReport(); });

    auto *exportMenu = new QMenu(this);
    // Each menu entry captures its own format, so all three entries lead to exportReport.
    const struct {
        QString text;
        ExportFormat format;
    } exports[] = {{u"PDF..."_s, ExportFormat::Pdf},
                   {u"HTML..."_s, ExportFormat::Html},
                   {u"Excel (XLSX)..."_s, ExportFormat::Xlsx}};
    for (const auto &e : exports)
        exportMenu->addAction(e.text, this, [this, format = e.format] { exportReport(format); });
    // The menu needs a QToolButton. toolBar_->addWidget returns the QAction that updateActions
    // shows, hides and enables.
    auto *exportButton = new QToolButton(toolBar_);
    exportButton->setText(u"Экспорт"_s);
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportAction_ = toolBar_->addWidget(exportButton);
    exportAction_->setObjectName(u"exportAction"_s);
}

void ReportPreview::addZoomActions() {
    zoomOutAction_ = addToolAction(u"−"_s, u"zoomOutAction"_s, [this] { zoomOut(); });
    zoomOutAction_->setToolTip(u"Уменьшить"_s);
    zoomOutAction_->setShortcut(QKeySequence::ZoomOut);
    zoomBox_ = new QComboBox(toolBar_);
    zoomBox_->setToolTip(u"Масштаб"_s);
    // Editable, so a percentage can be typed. NoInsert keeps typed values from being added to the
    // list.
    zoomBox_->setEditable(true);
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    zoomBox_->setMinimumContentsLength(18);
    for (int percent : kZoomSteps)
        zoomBox_->addItem(u"%1%"_s.arg(percent), percent);
    // Negative item data marks the fitting modes: -1 is page width and -2 is the whole page.
    // onZoomBoxActivated and updateZoomBox rely on these two values.
    zoomBox_->addItem(u"По ширине страницы"_s, -1);
    zoomBox_->addItem(u"Страница целиком"_s, -2);
    connect(zoomBox_, &QComboBox::activated, this, &ReportPreview::onZoomBoxActivated);
    // Typed text loses its '%' signs first, so "150%" and "150" both give 150. Text that is not a
    // number puts back the current zoom.
    connect(zoomBox_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        QString text = zoomBox_->currentText();
        text.remove(u'%');
        bool ok = false;
        const int percent = text.trimmed().toInt(&ok);
        if (ok)
            setZoomPercent(percent);
        else
            updateZoomBox();
    });
    zoomBoxAction_ = toolBar_->addWidget(zoomBox_);
    zoomInAction_ = addToolAction(u"+"_s, u"zoomInAction"_s, [this] { zoomIn(); });
    zoomInAction_->setToolTip(u"Увеличить"_s);
    zoomInAction_->setShortcut(QKeySequence::ZoomIn);
}

void ReportPreview::addNavigation() {
    navigationBar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each navigation button is registered in navigationActions_, so that updateActions can
    // disable all of them when there are no pages.
    const auto nav = [&](QStyle::StandardPixmap icon, const QString &tip, const QString &name,
                         const std::function<void()> &slot) {
        QAction *action = addToolAction(tip, name, slot, navigationBar_);
        action->setIcon(style()->standardIcon(icon));
        action->setToolTip(tip);
        navigationActions_.push_back(action);
    };
    nav(QStyle::SP_MediaSkipBackward, u"Первая страница"_s, u"firstPageAction"_s, [this] { goToPage(0); });
    nav(QStyle::SP_MediaSeekBackward, u"Предыдущая страница"_s, u"previousPageAction"_s,
        [this] { goToPage(currentPage_ - 1); });
    pageBox_ = new QSpinBox(navigationBar_);
    pageBox_->setObjectName(u"pageBox"_s);
    pageBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    pageBox_->setAlignment(Qt::AlignRight);
    // Without keyboard tracking the page changes only when the number is committed, not at every
    // digit typed.
    pageBox_->setKeyboardTracking(false);
    pageBox_->setMinimumWidth(56);
    // Compares against currentPage_ so that a value equal to the shown page does not scroll the
    // view back to that page's top.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) {
        if (value - 1 != currentPage_)
            goToPage(value - 1);
    });
    navigationBar_->addWidget(pageBox_);
    pageOfLabel_ = new QLabel(navigationBar_);
    pageOfLabel_->setContentsMargins(4, 0, 4, 0);
    navigationBar_->addWidget(pageOfLabel_);
    nav(QStyle::SP_MediaSeekForward, u"Следующая страница"_s, u"nextPageAction"_s,
        [this] { goToPage(currentPage_ + 1); });
    nav(QStyle::SP_MediaSkipForward, u"Последняя страница"_s, u"lastPageAction"_s,
        [this] { goToPage(pageCount() - 1); });
}

QWidget *ReportPreview::buildFindBar() {
    findBar_ = new QWidget(this);
    auto *findLayout = new QHBoxLayout(findBar_);
    findLayout->setContentsMargins(6, 3, 6, 3);
    findLayout->addWidget(new QLabel(u"Найти:"_s, findBar_));
    findEdit_ = new QLineEdit(findBar_);
    findEdit_->setObjectName(u"findEdit"_s);
    findEdit_->setClearButtonEnabled(true);
    findLayout->addWidget(findEdit_, 1);
    auto *findNextButton = new QPushButton(u"Найти далее"_s, findBar_);
    findNextButton->setAutoDefault(false);
    findLayout->addWidget(findNextButton);
    auto *hideFind = new QPushButton(u"Скрыть"_s, findBar_);
    hideFind->setAutoDefault(false);
    findLayout->addWidget(hideFind);
    // The first search of a text starts at the first page; pressing again
    // goes on from the last hit.
    const auto search = [this] {
        // Pressing again with the same text continues after the last hit. Changed text, or no hit
        // yet, starts a new search from page one.
        if (findEdit_->text() == findText_ && foundPage_ >= 0)
            findNext();
        else
            find(findEdit_->text());
    };
    connect(findEdit_, &QLineEdit::returnPressed, this, search);
    connect(findNextButton, &QPushButton::clicked, this, search);
    connect(hideFind, &QPushButton::clicked, findBar_, &QWidget::hide);
    findBar_->hide();
    return findBar_;
}

QWidget *ReportPreview::buildPageArea() {
    scrollArea_ = new QScrollArea(this);
    scrollArea_->setFrameShape(QFrame::NoFrame);
    // Lets the page view take the viewport's size. The view itself reports the size the pages need
    // at the current zoom.
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setBackgroundRole(QPalette::Dark);
    view_ = new PreviewPageView(scrollArea_);
    view_->setObjectName(u"pageView"_s);
    scrollArea_->setWidget(view_);
    // The filter watches viewport resizes, which re-run the fitting zoom modes.
    scrollArea_->viewport()->installEventFilter(this);
    // Scrolling decides which page is current (see onScrolled).
    connect(scrollArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportPreview::onScrolled);
    return scrollArea_;
}

QWidget *ReportPreview::buildStatusBar() {
    statusBar_ = new QStatusBar(this);
    statusBar_->setSizeGripEnabled(true);
    statusLabel_ = new QLabel(statusBar_);
    statusBar_->addWidget(statusLabel_, 1);
    return statusBar_;
}

// Applies the options' starting zoom at once. initialPercent is a percentage, so 150 becomes a
// factor of 1.5.
void ReportPreview::setOptions(const PreviewOptions &options) {
    options_ = options;
    applyZoom(options_.initialZoom, options_.initialPercent / 100.0);
    updateActions();
}

void ReportPreview::setPrintDialogHook(PrintDialogHook hook) {
    // An empty hook brings back the default dialog, so printDialogHook_ always holds a callable.
    printDialogHook_ = hook ? std::move(hook) : PrintDialogHook(defaultPrintDialog);
}

void ReportPreview::setPageSetupHook(PageSetupHook hook) {
    pageSetupHook_ = hook ? std::move(hook) : PageSetupHook(defaultPageSetupDialog);
}

// ---- what is shown ---------------------------------------------------------

void ReportPreview::setReport(PreparedReport report) {
    // Drops any running preparation without keeping its pages, because report_ is overwritten on
    // the next line anyway.
    stopRun(false);
    report_ = std::move(report);
    reportReplaced();
}

void ReportPreview::setReport(std::unique_ptr<Report::Run> run) {
    stopRun(false);
    // Clears the previous report. While run_ is held, report() reads the run's pages instead.
    report_ = {};
    run_ = std::move(run);
    reportReplaced();
    // Preparation starts only when a run was actually given. A null run leaves an empty report
    // with no timer.
    if (run_)
        runTimer_->start();
}

void ReportPreview::showReport(PreparedReport report) {
    setReport(std::move(report));
    show();
    raise();
    activateWindow();
}

void ReportPreview::showReport(std::unique_ptr<Report::Run> run) {
    setReport(std::move(run));
    show();
    raise();
    activateWindow();
}

const PreparedReport &ReportPreview::report() const {
    // A finished run is kept, and its pages are still read from it. Only stopRun copies them into
    // report_.
    return run_ ? run_->prepared() : report_;
}

bool ReportPreview::isPreparing() const {
    // True only while the timer is active. After the last step the run stays, but this returns
    // false.
    return run_ && runTimer_->isActive();
}

int ReportPreview::pageCount() const {
    return static_cast<int>(report().pages.size());
}

// With `keepPages` the pages made so far stay on screen as a report of
// their own; the view never points into a run that is gone.
void ReportPreview::stopRun(bool keepPages) {
    runTimer_->stop();
    if (!run_)
        return;
    // Copies the pages made so far before the run is destroyed. Without keepPages, report_ stays
    // as the caller left it.
    if (keepPages)
        report_ = run_->prepared();
    run_.reset();
    // Points the view at report_, because the run's pages it may have shown are destroyed by the
    // reset.
    view_->setReport(&report_);
}

void ReportPreview::stepRun() {
    if (!run_) {
        runTimer_->stop();
        return;
    }
    // Remembers the page count before the step, so the page widgets are refreshed only when pages
    // were added.
    const int before = pageCount();
    try {
        QElapsedTimer budget;
        budget.start();
        // Steps until the run ends or 30 ms have passed. Each step is not interrupted, so one tick
        // can run longer than the budget.
        while (!run_->atEnd() && budget.elapsed() < kStepBudgetMs)
            run_->step();
    } catch (const std::exception &e) {
        // Not shown from here: the run must stop before a message box runs
        // its own event loop.
        failRun(userMessageOf(e));
        return;
    }
    // The timer is stopped before the notification, so handlers of preparationFinished already see
    // isPreparing() as false.
    const bool finished = run_->atEnd();
    if (finished)
        runTimer_->stop();
    if (pageCount() != before)
        pagesChanged();
    updateActions();
    if (finished)
        Q_EMIT preparationFinished();
}

// An error while preparing abandons the print-out: it is shown and the
// window closes.
void ReportPreview::failRun(const QString &message) {
    // Keeps the pages made before the error, so the view still has valid data while the message is
    // shown.
    stopRun(true);
    pagesChanged();
    showError(message);
    close();
}

// A new report: layout from scratch, back to the first page, no find state.
void ReportPreview::reportReplaced() {
    foundPage_ = -1;
    foundItem_ = -1;
    // Every new report opens on page one. applyZoom below uses currentPage_ as the page to keep.
    currentPage_ = 0;
    setWindowTitle(report().title.isEmpty() ? u"Предварительный просмотр"_s
                                            : u"Предварительный просмотр — %1"_s.arg(report().title));
    // The view gets the address of whatever report() returns: the run's pages or report_.
    view_->setReport(&report());
    // Keeps the current zoom mode. A fitting mode is recomputed for the new page sizes.
    applyZoom(zoomMode_, zoom_);
    // Scrolls to the top only after the zoom is applied, so the new layout starts at its first
    // page.
    scrollArea_->verticalScrollBar()->setValue(0);
    pagesChanged();
    updateActions();
}

void ReportPreview::pagesChanged() {
    // Lets the view lay out the pages added since the last call before sizes and scroll positions
    // are read.
    view_->pagesAdded();
    // The fitting modes depend on the widest page, which may just have come.
    if (zoomMode_ != PreviewOptions::Zoom::Percent)
        applyZoom(zoomMode_, zoom_);
    const int count = pageCount();
    {
        const QSignalBlocker block(pageBox_);
        // With pages, the range is 1..count. With none it is 0..0, and the box shows 0.
        pageBox_->setRange(count > 0 ? 1 : 0, std::max(count, 0));
        pageBox_->setValue(count > 0 ? currentPage_ + 1 : 0);
    }
    pageOfLabel_->setText(u"из %1"_s.arg(count));
    // Emitted on every call, including calls where the count did not change (for example from
    // reportReplaced).
    Q_EMIT pageCountChanged(count);
    // Re-reads the scroll position, because new pages or a new zoom can put another page under the
    // window.
    onScrolled();
}

void ReportPreview::updateActions() {
    // Preparing blocks printing, saving and export. Navigation needs only pages.
    const bool finished = !isPreparing();
    const bool hasPages = pageCount() > 0;
    printAction_->setVisible(options_.print);
    printAction_->setEnabled(finished && hasPages);
    openAction_->setVisible(options_.open);
    saveAction_->setVisible(options_.save);
    saveAction_->setEnabled(finished);
    exportAction_->setVisible(options_.exportFiles);
    exportAction_->setEnabled(finished && hasPages);
    // The zoom box is hidden through its tool bar action, not the widget, so the bar's layout
    // drops it as well.
    for (QAction *a : {zoomInAction_, zoomOutAction_, zoomBoxAction_})
        a->setVisible(options_.zoom);
    findAction_->setVisible(options_.find);
    // With find turned off, a bar left open earlier is hidden too.
    if (!options_.find)
        findBar_->hide();
    pageSetupAction_->setVisible(options_.pageSetup);
    for (QAction *a : navigationActions_)
        a->setEnabled(hasPages);

    // The page number shown starts at one: currentPage_ 0 of 5 pages shows as page 1 of 5.
    QString status =
        hasPages ? u"Страница %1 из %2"_s.arg(currentPage_ + 1).arg(pageCount()) : u"Нет страниц"_s;
    if (isPreparing())
        status += u" — подготовка отчёта…"_s;
    statusLabel_->setText(status);
}

// ---- navigation -------------------------------------------------------------

int ReportPreview::currentPage() const {
    return currentPage_;
}

void ReportPreview::goToPage(int index) {
    if (pageCount() == 0)
        return;
    // Out-of-range requests are clamped. For example, "next" on the last of 5 pages asks for index
    // 5 and stays on 4.
    index = std::clamp(index, 0, pageCount() - 1);
    const QRect page = view_->pageRect(index);
    // Puts the page's top edge one gap below the window's top.
    scrollArea_->verticalScrollBar()->setValue(page.top() - PreviewPageView::kGap);
    // The scroll bar cannot reach the top of the last pages when they fit
    // under the window together, so the page asked for is set directly.
    if (currentPage_ != index) {
        currentPage_ = index;
        const QSignalBlocker block(pageBox_);
        pageBox_->setValue(index + 1);
        // Emitted only on a real change. The page box is updated with its signal blocked, so it
        // does not call back into goToPage.
        Q_EMIT currentPageChanged(index);
    }
    updateActions();
}

// The current page is the one under the upper third of the window.
void ReportPreview::onScrolled() {
    if (pageCount() == 0)
        return;
    // The point tested lies a third of the way down the window. For example, scroll value 1200
    // with a 600 px viewport tests y = 1400.
    const int y = scrollArea_->verticalScrollBar()->value() + scrollArea_->viewport()->height() / 3;
    const int page = view_->pageAt(y);
    if (page < 0 || page == currentPage_)
        return;
    // A scroll position at the very bottom cannot tell the last pages apart;
    // keep a page that was chosen and is on screen.
    const QScrollBar *bar = scrollArea_->verticalScrollBar();
    // At the bottom of the scroll range, a page chosen later than the one under the test point
    // stays current.
    if (bar->value() == bar->maximum() && bar->maximum() > 0 && currentPage_ > page)
        return;
    currentPage_ = page;
    {
        const QSignalBlocker block(pageBox_);
        pageBox_->setValue(page + 1);
    }
    Q_EMIT currentPageChanged(page);
    updateActions();
}

// ---- zoom ------------------------------------------------------------------

double ReportPreview::zoom() const {
    return zoom_;
}

void ReportPreview::setZoomPercent(int percent) {
    // Values out of range are clamped: 5 gives 10%, and 1000 gives 800%.
    applyZoom(PreviewOptions::Zoom::Percent, std::clamp(percent, kMinPercent, kMaxPercent) / 100.0);
}

void ReportPreview::zoomToPageWidth() {
    applyZoom(PreviewOptions::Zoom::PageWidth, zoom_);
}

void ReportPreview::zoomToWholePage() {
    applyZoom(PreviewOptions::Zoom::WholePage, zoom_);
}

void ReportPreview::zoomIn() {
    // Rounds the factor to whole percent first, so 1.249 counts as 125 and steps on to 150.
    const int now = qRound(zoom_ * 100);
    for (int step : kZoomSteps)
        if (step > now) {
            setZoomPercent(step);
            return;
        }
    // Past the last stop it grows by half: 400 gives 600, and 600 gives 900, clamped to 800.
    setZoomPercent(std::min(kMaxPercent, now * 3 / 2));
}

void ReportPreview::zoomOut() {
    const int now = qRound(zoom_ * 100);
    // Walks the stops from the largest down and takes the first one below the current value. For
    // example, 110 gives 100.
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it < now) {
            setZoomPercent(*it);
            return;
        }
    // At 10% or lower no stop is smaller, so the zoom stays at the minimum.
    setZoomPercent(kMinPercent);
}

void ReportPreview::onZoomBoxActivated(int index) {
    // Item data is a percentage, or -1/-2 for the fitting modes. Any other value does nothing.
    const int data = zoomBox_->itemData(index).toInt();
    if (data == -1)
        zoomToPageWidth();
    else if (data == -2)
        zoomToWholePage();
    else if (data > 0)
        setZoomPercent(data);
}

// Sets the scale; the fitting modes compute it from the window and the
// largest page. The page shown stays where it was.
void ReportPreview::applyZoom(PreviewOptions::Zoom mode, double factor) {
    zoomMode_ = mode;
    // Pixels per millimetre at 100%. At 96 dpi this is about 3.78, so an A4 width of 210 mm is
    // about 794 px.
    const double naturalPpm = logicalDpiX() / 25.4;
    if (mode != PreviewOptions::Zoom::Percent) {
        QSizeF largest;
        for (const PreparedPage &page : report().pages)
            largest = largest.expandedTo(page.size);
        // With no pages, an A4 portrait size is assumed so that the fitting modes still give a
        // factor.
        if (largest.isEmpty())
            largest = QSizeF(210.0, 297.0);
        const QSize area = scrollArea_->viewport()->size();
        const int scrollBar = scrollArea_->verticalScrollBar()->sizeHint().width();
        // When the scroll bar is hidden, its width is still taken off, leaving room for it if it
        // appears after zooming.
        const double width = area.width() - 2.0 * PreviewPageView::kGap - PreviewPageView::kShadow -
                             (scrollArea_->verticalScrollBar()->isVisible() ? 0 : scrollBar);
        const double height = area.height() - 2.0 * PreviewPageView::kGap - PreviewPageView::kShadow;
        const double byWidth = width / (largest.width() * naturalPpm);
        const double byHeight = height / (largest.height() * naturalPpm);
        // Page width fits only the width. Whole page takes the smaller of the two fits. For
        // example, 900 px across a 210 mm page at 3.78 px/mm gives about 1.13.
        factor = mode == PreviewOptions::Zoom::PageWidth ? byWidth : std::min(byWidth, byHeight);
        // Fitted factors obey the same limits as typed ones. A very narrow window still gives 10%.
        factor = std::clamp(factor, kMinPercent / 100.0, kMaxPercent / 100.0);
    }
    zoom_ = factor;
    // Saved before the view changes scale, because the scroll position then no longer matches
    // currentPage_.
    const int keep = currentPage_;
    view_->setPixelsPerMm(naturalPpm * zoom_);
    // Scrolls back to the saved page only if the rescaled view now shows another page at the top.
    if (view_->pageCount() > 0 && keep != view_->pageAt(scrollArea_->verticalScrollBar()->value()))
        goToPage(keep);
    updateZoomBox();
}

void ReportPreview::updateZoomBox() {
    const QSignalBlocker block(zoomBox_);
    switch (zoomMode_) {
    case PreviewOptions::Zoom::PageWidth:
        zoomBox_->setCurrentIndex(zoomBox_->findData(-1));
        break;
    case PreviewOptions::Zoom::WholePage:
        zoomBox_->setCurrentIndex(zoomBox_->findData(-2));
        break;
    case PreviewOptions::Zoom::Percent:
        // Index -1 leaves no list entry selected, so the edit line can show any percentage, such
        // as "137%".
        zoomBox_->setCurrentIndex(-1);
        zoomBox_->setEditText(u"%1%"_s.arg(qRound(zoom_ * 100)));
        break;
    }
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event) {
    // Only the fitting modes react to a resize. A fixed percentage keeps its scale.
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Resize &&
        zoomMode_ != PreviewOptions::Zoom::Percent)
        QTimer::singleShot(0, this, [this] { applyZoom(zoomMode_, zoom_); });
    return QDialog::eventFilter(watched, event);
}

// ---- find ------------------------------------------------------------------

bool ReportPreview::find(const QString &text) {
    findText_ = text;
    // A new search forgets the previous hit, so findFrom reports "not found" and not "no more
    // matches".
    foundPage_ = -1;
    foundItem_ = -1;
    // Copies the text into the edit only when it differs, so a search started from code shows what
    // was searched.
    if (findEdit_->text() != text)
        findEdit_->setText(text);
    return findFrom(0, 0);
}

bool ReportPreview::findNext() {
    if (foundPage_ < 0)
        return find(findText_);
    // Goes on from the item after the last hit on the same page.
    return findFrom(foundPage_, foundItem_ + 1);
}

bool ReportPreview::findFrom(int page, int item) {
    // An empty search text finds nothing and shows no message.
    if (findText_.isEmpty())
        return false;
    const auto &pages = report().pages;
    for (int p = page; p < static_cast<int>(pages.size()); ++p) {
        const auto &items = pages[static_cast<std::size_t>(p)].items;
        // Only the start page begins at the given item. Every later page is searched from its
        // first item.
        for (int i = p == page ? item : 0; i < static_cast<int>(items.size()); ++i) {
            const PreparedItem &candidate = items[static_cast<std::size_t>(i)];
            // Only text items are searched, and letter case is ignored.
            if (candidate.kind == ObjectKind::Text &&
                candidate.text.contains(findText_, Qt::CaseInsensitive)) {
                foundPage_ = p;
                foundItem_ = i;
                view_->setHighlight(p, candidate.rect);
                if (currentPage_ != p)
                    goToPage(p);
                const QRect r = view_->highlightRect();
                // The margin keeps 40 px around the hit visible, so it does not end up against the
                // window's edge.
                scrollArea_->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 40,
                                           r.height() / 2 + 40);
                return true;
            }
        }
    }
    // Tells "no more matches" after earlier hits apart from "not found at all". Both messages
    // clear the highlight.
    const bool hadHit = foundPage_ >= 0;
    foundPage_ = -1;
    foundItem_ = -1;
    view_->setHighlight(-1, {});
    dialogs_.message(DialogService::Kind::Information,
                     hadHit ? u"Больше совпадений с «%1» нет"_s.arg(findText_)
                            : u"Текст «%1» не найден"_s.arg(findText_),
                     DialogService::Buttons::Ok, this);
    return false;
}

// ---- print, files ------------------------------------------------------------

QPrinter &ReportPreview::printer() {
    // Made on first use: creating a printer asks the print system for its
    // default device, which a preview that never prints need not wait for.
    if (!printer_) {
        // High resolution, since paintReport draws the pages onto this device.
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setFullPage(true); // the report paints in sheet coordinates, not the printable area's
    }
    return *printer_;
}

bool ReportPreview::print() {
    if (isPreparing() || pageCount() == 0)
        return false;
    QPrinter &device = printer();
    // An empty title gives the fallback name from fileNameFromTitle. Otherwise the title is used
    // as it stands.
    device.setDocName(report().title.isEmpty() ? fileNameFromTitle(report().title) : report().title);
    // The dialog shows the printer's paper and page range: make them the
    // report's, so that what it proposes is what will be printed.
    device.setPageLayout(pageLayoutOf(report().pages.front()));
    // Proposes all pages. The dialog's answer below may narrow the range.
    device.setFromTo(1, pageCount());
    device.setPrintRange(QPrinter::AllPages);
    // A refused dialog prints nothing and returns false.
    if (!printDialogHook_(device, pageCount(), this))
        return false;

    int first = 0;
    int last = pageCount() - 1;
    switch (device.printRange()) {
    case QPrinter::PageRange:
        // A range whose start is 0 counts as "all pages". Otherwise both ends are clamped: from 3
        // to 0 on 10 pages gives indexes 2..9, and from 12 gives 9..9.
        if (device.fromPage() > 0) {
            first = std::clamp(device.fromPage() - 1, 0, last);
            last = std::clamp(device.toPage() > 0 ? device.toPage() - 1 : last, first, last);
        }
        break;
    case QPrinter::CurrentPage:
        // Prints the page that navigation last made current.
        first = last = currentPage_;
        break;
    case QPrinter::AllPages:
    // A selection has no meaning for a report, so it prints everything, like AllPages.
    case QPrinter::Selection:
        break;
    }
    const bool painted = guarded(dialogs_, this, [&] {
        // The full range paints the report as it is. A part is copied into a report of its own
        // with the same title.
        if (first == 0 && last == pageCount() - 1) {
            paintReport(device, report());
        } else {
            PreparedReport part;
            part.title = report().title;
            part.pages.assign(report().pages.begin() + first, report().pages.begin() + last + 1);
            paintReport(device, part);
        }
    });
    if (!painted)
        return false;
    // Emitted only when painting did not fail.
    Q_EMIT printed();
    if (options_.closeAfterPrint)
        close();
    return true;
}

bool ReportPreview::pageSetup() {
    QPrinter &device = printer();
    // The dialog opens on the first page's layout. With no pages, it keeps the printer's last
    // layout.
    if (pageCount() > 0)
        device.setPageLayout(pageLayoutOf(report().pages.front()));
    return pageSetupHook_(device, this);
}

QString ReportPreview::suggestedPath(const QString &extension) const {
    const QString name = fileNameFromTitle(report().title) + extension;
    // Suggests the title-based name in the folder used last, or only the bare name before any file
    // dialog.
    return lastFolder_.isEmpty() ? name : QDir(lastFolder_).filePath(name);
}

void ReportPreview::showError(const QString &text) {
    dialogs_.showError(text, this);
}

bool ReportPreview::saveReport() {
    if (isPreparing())
        return false;
    // The filter is given as "description|pattern" to the dialog service.
    const QString path = dialogs_.saveFileName(u"Сохранить"_s, suggestedPath(u".mvr"_s),
                                               u"Подготовленный отчёт|*.mvr"_s, this);
    if (path.isEmpty())
        return false;
    // The folder is remembered once a path is chosen, even if writing then fails.
    lastFolder_ = QFileInfo(path).absolutePath();
    return guarded(dialogs_, this, [&] { savePreparedReport(report(), path); });
}

bool ReportPreview::openReport() {
    const QString path =
        dialogs_.openFileName(u"Открыть"_s, lastFolder_, u"Подготовленный отчёт|*.mvr|Все файлы|*"_s, this);
    if (path.isEmpty())
        return false;
    // Remembered before loading, so the next dialog opens in this folder even if the file is
    // rejected.
    lastFolder_ = QFileInfo(path).absolutePath();
    return guarded(dialogs_, this, [&] {
        // Read before anything is replaced, so a bad file leaves the
        // report shown as it was.
        PreparedReport loaded = loadPreparedReport(path);
        setReport(std::move(loaded));
    });
}

bool ReportPreview::exportReport(ExportFormat format) {
    if (isPreparing())
        return false;
    struct Kind {
        QString extension, filter;
        void (*write)(const PreparedReport &, const QString &);
    };
    // Picks the extension, the dialog filter and the writer for the format. Anything other than
    // PDF or HTML goes to XLSX.
    const Kind kind = format == ExportFormat::Pdf ? Kind{u".pdf"_s, u"Документ PDF|*.pdf"_s, &exportPdf}
                      : format == ExportFormat::Html
                          ? Kind{u".html"_s, u"Документ HTML|*.html;*.htm"_s, &exportHtml}
                          : Kind{u".xlsx"_s, u"Книга Excel|*.xlsx"_s, &exportXlsx};
    QString path = dialogs_.saveFileName(u"Экспорт"_s, suggestedPath(kind.extension), kind.filter, this);
    if (path.isEmpty())
        return false;
    // A name typed without a suffix gets the format's extension: "report" becomes "report.pdf",
    // while "report.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += kind.extension;
    lastFolder_ = QFileInfo(path).absolutePath();
    // Errors from the writer are reported by guarded through the dialog service, and the result is
    // false.
    return guarded(dialogs_, this, [&] { kind.write(report(), path); });
}

QWidget *ReportPreview::pageView() const {
    return view_;
}

// Closing stops a run that is still preparing; a finished run keeps its
// pages where they are.
void ReportPreview::done(int result) {
    // Keeps the pages prepared so far and stops the timer, so nothing is prepared after the window
    // closes.
    if (isPreparing())
        stopRun(true);
    updateActions();
    QDialog::done(result);
}

} // namespace mv::report
