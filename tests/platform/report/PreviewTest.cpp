/*
 * Drives a ReportPreview window through paging, zoom, find, print, page setup, save and open, and
 * export. A ScriptedDialogService answers its dialogs, and hooks replace the print and page-setup
 * dialogs. Printing goes to PDF files in a temporary directory, and pdfPageCount reads back how
 * many pages came out. FakeRun plays a progressive Report::Run: the shared Control lets a test
 * hold it at a page limit, make its next step throw, and see whether the preview destroyed it. The
 * fixture's default print hook fails the test, so each test that prints first installs printTo or
 * a hook of its own.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/PreparedReportFile.h"
#include "platform/report/PreparedReportSamples.h"
#include "platform/report/ReportPreviewWidgets.h"
#include "support/ScriptedDialogService.h"

#include <QAction>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

using Answer = DialogService::Answer;

// Returns -1 when the file cannot be read or does not start with "%PDF". Latin-1 maps each byte to
// one character, so binary streams do not break the text. The lookahead counts "/Type /Page"
// objects but not the "/Type /Pages" tree nodes or longer type names.
int pdfPageCount(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString pdf = QString::fromLatin1(file.readAll());
    if (!pdf.startsWith(u"%PDF"_s))
        return -1;
    static const QRegularExpression page(uR"(/Type\s*/Page(?![s\w]))"_s);
    return int(pdf.count(page));
}

// A run that makes one page per step up to `limit` and ends at `total`
// pages; the test moves the limit to hold the run in the middle.
class FakeRun : public Report::Run {
public:
    // Held through a shared_ptr, so the test can still read the flags after the preview has
    // deleted the run.
    struct Control {
        // Far above any total, so by default nothing holds the run back.
        int limit = 1'000'000;
        int total = 5;
        bool destroyed = false;
        bool failAtNextStep = false;
    };
    explicit FakeRun(std::shared_ptr<Control> control) : control_(std::move(control)) {
        prepared_.title = u"Поэтапный"_s;
    }
    ~FakeRun() override { control_->destroyed = true; }
    // The run ends once it has made `total` pages; being held at `limit` does not end it.
    bool atEnd() const override { return int(prepared_.pages.size()) >= control_->total; }
    // Adds at most one page per call, and only while the count is below both the limit and the
    // total. Held at the limit, a step does nothing while atEnd() stays false. Each page is the
    // first sample page plus "лист N", where N is its 1-based number, which the find tests search
    // for.
    void step() override {
        // Checked before the limit, so the error is raised even while the run is held.
        if (control_->failAtNextStep)
            throw ReportError(u"Не удалось вычислить «[Price * ]»"_s);
        if (int(prepared_.pages.size()) < std::min(control_->limit, control_->total)) {
            PreparedPage page = samples::goodsList(1).pages.front();
            page.items.push_back(
                samples::text(QRectF(10, 200, 60, 6), u"лист %1"_s.arg(prepared_.pages.size() + 1)));
            prepared_.pages.push_back(std::move(page));
        }
    }
    const PreparedReport &prepared() const override { return prepared_; }

private:
    std::shared_ptr<Control> control_;
    PreparedReport prepared_;
};

class PreviewTest : public ::testing::Test {
protected:
    // The fixed 900×700 size gives the zoom and tool bar checks a known viewport. The default hook
    // fails any test that reaches the print dialog without its own hook.
    void SetUp() override {
        preview.resize(900, 700);
        preview.setPrintDialogHook([](QPrinter &, int, QWidget *) {
            ADD_FAILURE() << "unexpected print dialog";
            return false;
        });
    }
    // Looks an action up by its object name. A wrong name gives nullptr, and calling trigger() on
    // it would crash the test.
    QAction *action(const char *name) { return preview.findChild<QAction *>(QString::fromLatin1(name)); }
    QScrollArea *scrollArea() { return preview.findChild<QScrollArea *>(); }
    // Waits until the window is exposed, so viewport and page geometry are real before a test
    // measures them. A failed ASSERT here only leaves this helper.
    void showSample(int pages = 3) {
        preview.showReport(samples::goodsList(pages));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    }
    // The hook a test uses instead of the print dialog: prints into a PDF.
    void printTo(const QString &path, QPrinter::PrintRange range = QPrinter::AllPages, int from = 0,
                 int to = 0) {
        // Captures path, range and bounds by value, so the hook stays valid after this call
        // returns. It checks that the preview passes itself and its page count, aims the printer
        // at a PDF file, and returns true as an accepted dialog.
        preview.setPrintDialogHook([=, this](QPrinter &printer, int pageCount, QWidget *parent) {
            EXPECT_EQ(parent, &preview);
            EXPECT_EQ(pageCount, preview.pageCount());
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            printer.setPrintRange(range);
            printer.setFromTo(from, to);
            return true;
        });
    }

    ScriptedDialogService dialogs;
    ReportPreview preview{dialogs};
    QTemporaryDir dir;
};

TEST_F(PreviewTest, NavigatesThePages) {
    showSample();
    EXPECT_EQ(preview.pageCount(), 3);
    EXPECT_EQ(preview.currentPage(), 0);
    // pageBox counts from 1, while currentPage() counts from 0.
    auto *pageBox = preview.findChild<QSpinBox *>(u"pageBox"_s);
    ASSERT_NE(pageBox, nullptr);
    EXPECT_EQ(pageBox->maximum(), 3);

    // Each step names an action and the page expected after it. The third step and the sixth step
    // show that next on the last page and previous on the first page stay where they are.
    const struct {
        const char *action;
        int page;
    } steps[] = {{"nextPageAction", 1},     {"nextPageAction", 2},  {"nextPageAction", 2},
                 {"previousPageAction", 1}, {"firstPageAction", 0}, {"previousPageAction", 0},
                 {"lastPageAction", 2}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.action);
        action(s.action)->trigger();
        EXPECT_EQ(preview.currentPage(), s.page);
        EXPECT_EQ(pageBox->value(), s.page + 1);
    }
    // Typing a page number goes there; the page is brought to the top.
    preview.setZoomPercent(100);
    // With the zoom fixed at 100%, setting the box to 2 goes to page index 1 and scrolls so that
    // page's top sits one gap below the viewport top.
    pageBox->setValue(2);
    EXPECT_EQ(preview.currentPage(), 1);
    auto *view = static_cast<PreviewPageView *>(preview.pageView());
    EXPECT_EQ(scrollArea()->verticalScrollBar()->value(), view->pageRect(1).top() - PreviewPageView::kGap);
    // Scrolling by hand moves the current page along.
    scrollArea()->verticalScrollBar()->setValue(view->pageRect(0).top());
    EXPECT_EQ(preview.currentPage(), 0);
}

TEST_F(PreviewTest, ZoomsByPercentPageWidthAndWholePage) {
    showSample();
    auto *view = static_cast<PreviewPageView *>(preview.pageView());
    // Screen pixels per millimetre, so an A4 page 210 mm wide is 210 × natural pixels at 100%.
    const double natural = preview.logicalDpiX() / 25.4;

    preview.setZoomPercent(100);
    EXPECT_NEAR(view->pageRect(0).width(), 210 * natural, 1);
    preview.setZoomPercent(200);
    EXPECT_DOUBLE_EQ(preview.zoom(), 2.0);
    EXPECT_NEAR(view->pageRect(0).width(), 420 * natural, 1);

    // Zoom in from 100 gives 125, and zoom out from 125 and then from 100 gives 100 and 75. The
    // 10% row and the 800% row expect the zoom not to move past those ends; zoom in from 400 gives
    // 600.
    const struct {
        int from;
        bool in;
        int to;
    } steps[] = {{100, true, 125}, {125, false, 100}, {100, false, 75},
                 {10, false, 10},  {400, true, 600},  {800, true, 800}};
    for (const auto &s : steps) {
        preview.setZoomPercent(s.from);
        s.in ? preview.zoomIn() : preview.zoomOut();
        EXPECT_EQ(qRound(preview.zoom() * 100), s.to) << s.from << (s.in ? " in" : " out");
    }

    const QSize viewport = scrollArea()->viewport()->size();
    preview.zoomToPageWidth();
    QRect page = view->pageRect(0);
    // At page width the page fits inside the viewport less one gap on each side, and it may be up
    // to 30 px narrower than that.
    EXPECT_LE(page.width(), viewport.width() - 2 * PreviewPageView::kGap);
    EXPECT_GE(page.width(), viewport.width() - 2 * PreviewPageView::kGap - 30);
    EXPECT_GT(page.height(), viewport.height()) << "A4 portrait at page width is taller than the window";

    preview.zoomToWholePage();
    page = view->pageRect(0);
    EXPECT_LE(page.height(), scrollArea()->viewport()->height() - 2 * PreviewPageView::kGap);
    EXPECT_GE(page.height(), scrollArea()->viewport()->height() - 2 * PreviewPageView::kGap - 30);

    // The fitting modes follow the window.
    preview.zoomToPageWidth();
    const int before = view->pageRect(0).width();
    // After a 200 px wider window, a page-width zoom should grow by about 200 px, within 25. The
    // resize is handled through events, so the check polls for up to 2 seconds.
    preview.resize(preview.width() + 200, preview.height());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(view->pageRect(0).width() - (before + 200)) <= 25; }, 2000))
        << view->pageRect(0).width() << " after " << before;
}

TEST_F(PreviewTest, ZoomKeepsTheCurrentPage) {
    showSample();
    // Page index 2 is the last page; zooming out and then in must keep it current instead of
    // following the scroll position.
    preview.goToPage(2);
    preview.setZoomPercent(50);
    EXPECT_EQ(preview.currentPage(), 2);
    preview.setZoomPercent(150);
    EXPECT_EQ(preview.currentPage(), 2);
}

TEST_F(PreviewTest, FindsTextAndGoesOnToTheNextHit) {
    showSample();
    // Lets the single-button message boxes that find shows go by without a queued answer; their
    // texts still appear in messages().
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    // Without regard to case, "кирпич 1" is in "Кирпич 1" (first page),
    // "Кирпич 13" and "Кирпич 17" (second page) and nowhere else.
    ASSERT_TRUE(preview.find(u"кирпич 1"_s));
    EXPECT_EQ(preview.foundPage(), 0);
    // foundItem() is an index into that page's items vector.
    const PreparedItem &first = preview.report().pages[0].items[std::size_t(preview.foundItem())];
    EXPECT_EQ(first.text, u"Кирпич 1"_s);
    auto *view = static_cast<PreviewPageView *>(preview.pageView());
    EXPECT_FALSE(view->highlightRect().isEmpty());

    ASSERT_TRUE(preview.findNext());
    EXPECT_EQ(preview.foundPage(), 1);
    EXPECT_EQ(preview.report().pages[1].items[std::size_t(preview.foundItem())].text, u"Кирпич 13"_s);
    EXPECT_EQ(preview.currentPage(), 1);
    // The hit is on screen.
    const QRect visible(QPoint(0, scrollArea()->verticalScrollBar()->value()),
                        scrollArea()->viewport()->size());
    EXPECT_TRUE(visible.contains(view->highlightRect().center()));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    ASSERT_TRUE(preview.findNext());
    EXPECT_EQ(preview.report().pages[1].items[std::size_t(preview.foundItem())].text, u"Кирпич 17"_s);

    // With no hit left, findNext fails, reports it once, and clears the highlight; the next call
    // starts again from page 0.
    EXPECT_FALSE(preview.findNext());
    EXPECT_EQ(dialogs.messages(), QStringList{u"Больше совпадений с «кирпич 1» нет"_s});
    EXPECT_TRUE(view->highlightRect().isEmpty());
    // After the last hit, searching again starts over.
    EXPECT_TRUE(preview.findNext());
    EXPECT_EQ(preview.foundPage(), 0);

    // Clears the recorded calls, so messages() holds only what the next search shows.
    dialogs.clearCalls();
    EXPECT_FALSE(preview.find(u"трактор"_s));
    EXPECT_EQ(dialogs.messages(), QStringList{u"Текст «трактор» не найден"_s});
}

TEST_F(PreviewTest, PrintsThroughTheHookAndCloses) {
    showSample();
    const QString pdf = dir.filePath(u"printed.pdf"_s);
    printTo(pdf);
    QSignalSpy printed(&preview, &ReportPreview::printed);
    action("printAction")->trigger();
    // One printed signal and three PDF pages: the whole sample went to the printer.
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(pdfPageCount(pdf), 3);
    EXPECT_FALSE(preview.isVisible()) << "the preview closes once the job was sent";
}

TEST_F(PreviewTest, PrintsTheChosenPages) {
    // Page ranges are 1-based and are cut to the pages that exist: 2..3 prints two pages, and 3..9
    // prints only page 3. CurrentPage prints one page and AllPages prints all three.
    const struct {
        QPrinter::PrintRange range;
        int from, to;
        int pages;
    } cases[] = {
        {QPrinter::PageRange, 2, 3, 2},
        {QPrinter::PageRange, 3, 9, 1},
        {QPrinter::CurrentPage, 0, 0, 1},
        {QPrinter::AllPages, 0, 0, 3},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(n);
        // The sample is shown again on each pass, because a print closes the preview by default.
        showSample();
        const QString pdf = dir.filePath(u"p%1.pdf"_s.arg(n++));
        printTo(pdf, c.range, c.from, c.to);
        EXPECT_TRUE(preview.print());
        EXPECT_EQ(pdfPageCount(pdf), c.pages);
    }
}

TEST_F(PreviewTest, CancelledPrintDialogPrintsNothingAndStaysOpen) {
    showSample();
    QSignalSpy printed(&preview, &ReportPreview::printed);
    // A hook that returns false acts as a cancelled dialog.
    preview.setPrintDialogHook([](QPrinter &, int, QWidget *) { return false; });
    EXPECT_FALSE(preview.print());
    EXPECT_EQ(printed.size(), 0);
    EXPECT_TRUE(preview.isVisible());

    // A preview told not to close stays open after printing too.
    PreviewOptions options;
    options.closeAfterPrint = false;
    preview.setOptions(options);
    printTo(dir.filePath(u"a.pdf"_s));
    EXPECT_TRUE(preview.print());
    EXPECT_TRUE(preview.isVisible());
}

TEST_F(PreviewTest, PageSetupUsesThePrinterThatPrints) {
    showSample();
    QPrinter *seen = nullptr;
    // The hook records the printer it was given and changes its copy count, so the print hook
    // below can check that the same QPrinter and its settings reach the print dialog. That hook
    // returns false, so nothing is printed.
    preview.setPageSetupHook([&](QPrinter &printer, QWidget *) {
        seen = &printer;
        printer.setCopyCount(2);
        return true;
    });
    action("pageSetupAction")->trigger();
    ASSERT_NE(seen, nullptr);
    preview.setPrintDialogHook([&](QPrinter &printer, int, QWidget *) {
        EXPECT_EQ(&printer, seen);
        EXPECT_EQ(printer.copyCount(), 2);
        return false;
    });
    preview.print();
}

TEST_F(PreviewTest, SavesAndOpensPreparedReports) {
    showSample();
    const QString path = dir.filePath(u"Остатки.mvr"_s);
    dialogs.queueSaveFileName(path);
    action("saveAction")->trigger();
    // The suggested file name is the report title plus ".mvr", not the name the test queued.
    EXPECT_EQ(dialogs.calls().back().path, u"Остатки товаров.mvr"_s) << "suggested from the title";
    ASSERT_TRUE(QFile::exists(path));

    // A second preview on the same dialog service opens the saved file. The serialized bytes are
    // compared with a fresh sample's, so the save and load lose nothing.
    ReportPreview other(dialogs);
    dialogs.queueOpenFileName(path);
    EXPECT_TRUE(other.openReport());
    EXPECT_EQ(other.pageCount(), 3);
    EXPECT_EQ(other.report().title, u"Остатки товаров"_s);
    EXPECT_EQ(writePreparedReport(other.report()), writePreparedReport(samples::goodsList()));

    // A damaged file is reported and the report shown stays.
    const QString bad = dir.filePath(u"bad.mvr"_s);
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a report");
    file.close();
    dialogs.queueOpenFileName(bad);
    // The queued Ok answers the error box. The message names the bad file, and the three pages
    // shown before remain.
    dialogs.queueAnswer(Answer::Ok);
    EXPECT_FALSE(other.openReport());
    EXPECT_TRUE(dialogs.messages().constLast().contains(bad));
    EXPECT_EQ(other.pageCount(), 3);

    // Cancelled dialogs do nothing.
    dialogs.queueSaveFileName(QString());
    EXPECT_FALSE(preview.saveReport());
    dialogs.expectAllConsumed();
}

TEST_F(PreviewTest, ExportsEachFormat) {
    showSample();
    // `asked` is the name the save dialog returns and `written` is the file that must appear: HTML
    // export adds ".html" to "b". "PK" is the zip signature that an xlsx file starts with.
    const struct {
        ReportPreview::ExportFormat format;
        QString asked, written;
        QByteArray start;
    } cases[] = {
        {ReportPreview::ExportFormat::Pdf, u"a.pdf"_s, u"a.pdf"_s, "%PDF"},
        {ReportPreview::ExportFormat::Html, u"b"_s, u"b.html"_s, "<!DOCTYPE html>"},
        {ReportPreview::ExportFormat::Xlsx, u"c.xlsx"_s, u"c.xlsx"_s, "PK"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        dialogs.queueSaveFileName(dir.filePath(c.asked));
        EXPECT_TRUE(preview.exportReport(c.format));
        QFile file(dir.filePath(c.written));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(c.start));
    }
    EXPECT_EQ(pdfPageCount(dir.filePath(u"a.pdf"_s)), 3);

    // A file that cannot be written is reported with its name.
    const QString missing = dir.filePath(u"нет/d.xlsx"_s);
    dialogs.queueSaveFileName(missing);
    dialogs.queueAnswer(Answer::Ok);
    EXPECT_FALSE(preview.exportReport(ReportPreview::ExportFormat::Xlsx));
    EXPECT_TRUE(dialogs.messages().constLast().contains(missing));
    EXPECT_EQ(dialogs.calls().back().kind, DialogService::Kind::Error);
    dialogs.expectAllConsumed();
}

TEST_F(PreviewTest, OptionsHideWhatTheReportDoesNotOffer) {
    showSample();
    // Hides print, export and find, and asks for page-width zoom when the options are applied.
    // Save and zoom must stay visible.
    PreviewOptions options;
    options.print = false;
    options.exportFiles = false;
    options.find = false;
    options.initialZoom = PreviewOptions::Zoom::PageWidth;
    preview.setOptions(options);
    EXPECT_FALSE(action("printAction")->isVisible());
    EXPECT_FALSE(action("exportAction")->isVisible());
    EXPECT_FALSE(action("findAction")->isVisible());
    EXPECT_TRUE(action("saveAction")->isVisible());
    EXPECT_TRUE(action("zoomInAction")->isVisible());
    const int viewport = scrollArea()->viewport()->width();
    EXPECT_GE(static_cast<PreviewPageView *>(preview.pageView())->pageRect(0).width(), viewport - 60);
}

// "Закрыть" and the page navigation stay in sight at the window's default
// width, not behind the tool bar's overflow button.
TEST(PreviewWindow, CloseAndPagingStayVisibleAtTheDefaultWidth) {
    ScriptedDialogService dialogs;
    ReportPreview preview{dialogs};
    preview.showReport(samples::goodsList(3));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    // A widget counts as in sight only if it is visible and its whole rectangle, mapped into the
    // preview, lies inside the preview.
    const auto inSight = [&preview](QWidget *widget) {
        return widget->isVisible() &&
               preview.rect().contains(QRect(widget->mapTo(&preview, QPoint(0, 0)), widget->size()));
    };
    const struct {
        const char16_t *action, *tip;
    } actions[] = {{u"closeAction", u"Закрыть"},
                   {u"firstPageAction", u"Первая страница"},
                   {u"previousPageAction", u"Предыдущая страница"},
                   {u"nextPageAction", u"Следующая страница"},
                   {u"lastPageAction", u"Последняя страница"}};
    for (const auto &a : actions) {
        SCOPED_TRACE(QString::fromUtf16(a.tip).toStdString());
        auto *action = preview.findChild<QAction *>(QString::fromUtf16(a.action));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->toolTip(), QString::fromUtf16(a.tip));
        // The action may be on any of the tool bars. widgetForAction gives null on bars that do
        // not hold it, and only a QToolButton counts.
        QToolButton *button = nullptr;
        for (QToolBar *bar : preview.findChildren<QToolBar *>())
            if (auto *shown = qobject_cast<QToolButton *>(bar->widgetForAction(action)))
                button = shown;
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(inSight(button));
    }
    auto *pageBox = preview.findChild<QSpinBox *>(u"pageBox"_s);
    ASSERT_NE(pageBox, nullptr);
    EXPECT_TRUE(inSight(pageBox));
}

class ProgressivePreviewTest : public PreviewTest {
protected:
    // Shared with every FakeRun that start() creates, so a test can change the limits while the
    // preview runs it.
    std::shared_ptr<FakeRun::Control> control = std::make_shared<FakeRun::Control>();

    void start() {
        preview.showReport(std::make_unique<FakeRun>(control));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    }
    // QTest::qWaitFor processes events while it polls, which is what lets the preview step the run
    // meanwhile.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 5000); }
};

TEST_F(ProgressivePreviewTest, ShowsTheFirstPagesBeforeTheRunEnds) {
    // Holding the run at one page keeps the preview in its preparing state while the test checks
    // it.
    control->limit = 1;
    QSignalSpy counts(&preview, &ReportPreview::pageCountChanged);
    QSignalSpy finished(&preview, &ReportPreview::preparationFinished);
    start();
    ASSERT_TRUE(waitFor([&] { return preview.pageCount() == 1; }));
    EXPECT_TRUE(preview.isPreparing());
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(preview.report().title, u"Поэтапный"_s);
    // Print and export stay disabled while the run is unfinished.
    EXPECT_FALSE(action("printAction")->isEnabled()) << "only a finished report prints";
    EXPECT_FALSE(action("exportAction")->isEnabled());
    EXPECT_FALSE(static_cast<PreviewPageView *>(preview.pageView())->pageRect(0).isEmpty());
    // The window stays usable while the run goes on.
    preview.setZoomPercent(50);
    EXPECT_TRUE(preview.isPreparing());

    // Raising the limit lets the run go on to its total of 5. The last pageCountChanged must
    // report 5, and the finished run is still alive.
    control->limit = 1'000;
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(preview.pageCount(), 5);
    EXPECT_FALSE(preview.isPreparing());
    EXPECT_EQ(preview.findChild<QSpinBox *>(u"pageBox"_s)->maximum(), 5);
    EXPECT_TRUE(action("printAction")->isEnabled());
    EXPECT_EQ(counts.constLast().at(0).toInt(), 5);
    EXPECT_FALSE(control->destroyed) << "the finished pages live in the run";

    // Found text on a page that came late, and a print of all of them.
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    // "лист 5" exists only on the fifth page that FakeRun made, so the hit is on page index 4.
    EXPECT_TRUE(preview.find(u"лист 5"_s));
    EXPECT_EQ(preview.foundPage(), 4);
    const QString pdf = dir.filePath(u"all.pdf"_s);
    printTo(pdf);
    EXPECT_TRUE(preview.print());
    EXPECT_EQ(pdfPageCount(pdf), 5);
}

TEST_F(ProgressivePreviewTest, ClosingStopsTheRunAndKeepsThePagesMade) {
    // The run is held after two pages. Closing must destroy it, end preparing, and keep the two
    // pages already made.
    control->limit = 2;
    start();
    ASSERT_TRUE(waitFor([&] { return preview.pageCount() == 2; }));
    preview.close();
    EXPECT_TRUE(control->destroyed);
    EXPECT_FALSE(preview.isPreparing());
    EXPECT_EQ(preview.pageCount(), 2);
    // Nothing runs on after the window closed: a live run would make a page
    // on every pass of the event loop.
    control->limit = 1'000;
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
    EXPECT_EQ(preview.pageCount(), 2);
}

TEST_F(ProgressivePreviewTest, ANewReportReplacesARunningOne) {
    control->limit = 1;
    start();
    ASSERT_TRUE(waitFor([&] { return preview.pageCount() == 1; }));
    // Showing a prepared report while a run is going destroys that run and replaces its pages and
    // title.
    preview.showReport(samples::goodsList(2));
    EXPECT_TRUE(control->destroyed);
    EXPECT_FALSE(preview.isPreparing());
    EXPECT_EQ(preview.pageCount(), 2);
    EXPECT_EQ(preview.report().title, u"Остатки товаров"_s);
}

TEST_F(ProgressivePreviewTest, AnErrorWhilePreparingIsShownAndClosesThePreview) {
    control->limit = 1;
    start();
    ASSERT_TRUE(waitFor([&] { return preview.pageCount() == 1; }));
    // The queued answer's text matches the ReportError that the next step throws. The preview must
    // show it as an error, close, and destroy the run.
    dialogs.queueAnswer(Answer::Ok, u"Не удалось вычислить «[Price * ]»"_s);
    control->failAtNextStep = true;
    ASSERT_TRUE(waitFor([&] { return !preview.isVisible(); }));
    EXPECT_EQ(dialogs.calls().back().kind, DialogService::Kind::Error);
    EXPECT_TRUE(control->destroyed);
    dialogs.expectAllConsumed();
}

// The engine's own run: a long list comes page by page and ends with the
// same pages as preparing it at once.
TEST_F(ProgressivePreviewTest, ShowsAnEngineRunToTheEnd) {
    // One data band over 1000 rows prints the row number. The progressive result must match
    // prepare() in page count and title, and row 1000 must land on the last page.
    ReportObject line;
    line.rect = QRectF(0, 0, 50, 5);
    line.text = u"[Line]"_s;
    Band rows;
    rows.kind = BandKind::Data;
    rows.height = 10;
    rows.dataSet = u"rows"_s;
    rows.objects = {line};
    ReportTemplate layout;
    layout.title = u"Список"_s;
    layout.pages.emplace_back().bands = {rows};
    Report report;
    report.setTemplate(layout);
    report.setData(u"rows"_s, tableReportData({u"x"_s}, std::vector<std::vector<Value>>(1000, {Value(1)})));

    QSignalSpy counts(&preview, &ReportPreview::pageCountChanged);
    QSignalSpy finished(&preview, &ReportPreview::preparationFinished);
    preview.showReport(report.start());
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    const PreparedReport whole = report.prepare();
    EXPECT_EQ(preview.pageCount(), int(whole.pages.size()));
    EXPECT_EQ(preview.report().title, u"Список"_s);
    EXPECT_EQ(counts.constLast().at(0).toInt(), int(whole.pages.size()));
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    EXPECT_TRUE(preview.find(u"1000"_s));
    EXPECT_EQ(preview.foundPage(), int(whole.pages.size()) - 1);
}

} // namespace
} // namespace mv::report
