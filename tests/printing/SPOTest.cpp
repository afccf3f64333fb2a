// The "Выходные документы" window: the tree switches the pages and carries
// the shared controls along, "Просмотр" runs the selected document for the
// period and refuses an incomplete one, the addressee's town is kept.

#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"

#include "platform/ui/DateBox.h"
#include "printing/SPO.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Builds the window over a SQLCipher data module with scripted dialogs, and captures printed
// reports instead of opening a preview.
class SPOWindow : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(test::Engine::SQLCipher);
        window_ = std::make_unique<TFSPO>(dialogs_, data_->dm());
        // The presenter keeps the address of the report that would be previewed and prepares it,
        // so the tests can read the printed items directly.
        window_->setPresenter([this](const report::Report &report) {
            shown_.push_back(&report);
            prepared_ = report.prepare();
        });
    }
    // Fails the test if a scripted dialog answer was left unused.
    void TearDown() override { dialogs_.expectAllConsumed(); }

    ScriptedDialogService dialogs_;
    std::unique_ptr<test::OpenDataModule> data_;
    std::unique_ptr<TFSPO> window_;
    std::vector<const report::Report *> shown_;
    report::PreparedReport prepared_;
};

TEST_F(SPOWindow, TreeShowsEachPageWithTheSharedPeriodAndPreviewButton) {
    TFSPO &w = *window_;
    ASSERT_EQ(w.itemTree->topLevelItemCount(), TFSPO::ItemCount);
    const QStringList items = {u"Список справок-счетов"_s,
                               u"Об использовании справок-счетов"_s,
                               u"Акт анулированных справок-счетов"_s,
                               u"Журнал учета справок счетов"_s,
                               u"Отчет для бухгалтерии"_s,
                               u"Формирование файла отчетности в ГАИ"_s};
    w.show();
    // For each tree item, selecting it switches the stacked page to the same index and moves the
    // shared period boxes onto that page. The preview button appears on the first five pages only,
    // the town box on pages 1 and 2, and the act number on page 2.
    for (int i = 0; i < TFSPO::ItemCount; ++i) {
        EXPECT_EQ(w.itemTree->topLevelItem(i)->text(0), items[i]);
        EXPECT_EQ(w.itemTree->topLevelItem(i)->childCount(), 0);
        w.selectItem(i);
        QWidget *page = w.pages->currentWidget();
        EXPECT_EQ(w.pages->currentIndex(), i);
        EXPECT_TRUE(page->isAncestorOf(w.periodStart)) << i;
        EXPECT_TRUE(page->isAncestorOf(w.periodEnd) && w.periodEnd->isVisible() && w.periodStart->isVisible())
            << i;
        EXPECT_EQ(page->isAncestorOf(w.viewButton) && w.viewButton->isVisible(), i < 5) << i;
        EXPECT_EQ(page->isAncestorOf(w.EditCity) && w.EditCity->isVisible(), i == 1 || i == 2) << i;
        EXPECT_EQ(page->isAncestorOf(w.actNumberEdit), i == 2) << i;
    }
    // The loop ends on the last page, which carries the create button, disabled at first, with the
    // progress bar hidden.
    EXPECT_TRUE(w.pages->currentWidget()->isAncestorOf(w.createButton));
    EXPECT_FALSE(w.createButton->isEnabled());
    EXPECT_FALSE(w.progress->isVisible());
}

TEST_F(SPOWindow, PreviewNeedsBothDatesAndRunsTheSelectedDocumentWithTheActNumberAndTown) {
    TFSPO &w = *window_;
    w.show();
    w.selectItem(2);
    w.periodStart->setDate(QDate(2026, 3, 1));
    // Single-button message boxes are answered automatically, so the warning is recorded instead
    // of waiting for input.
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    // Only the start date is set, so the preview is refused with one message about both dates, and
    // nothing is shown.
    w.showDocument();
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages().front().contains(u"обе даты"_s));
    EXPECT_TRUE(shown_.empty());

    // One annulled invoice whose annulment date, 31 March, falls inside the period of 1 to 31
    // March set below.
    data_->db().insertRow(u"Baza"_s, {{u"SerSprav"_s, Value(u"АБ"_s)},
                                      {u"NoSprav"_s, Value(u"5"_s)},
                                      {u"DateDoc"_s, Value(QDate(2026, 2, 1))},
                                      {u"PrAnulir"_s, Value(true)},
                                      {u"DateAnulir"_s, Value(QDate(2026, 3, 31))}});
    w.periodEnd->setDate(QDate(2026, 3, 31));
    w.actNumberEdit->setText(u"4"_s);
    w.EditCity->setText(u"Тверь"_s);
    w.showDocument();
    ASSERT_EQ(shown_.size(), 1u);
    // Page 2 runs RAnulir. Its output holds the series and number joined as АБ 5, the addressee
    // line with the town, and the act number.
    EXPECT_EQ(shown_.front(), &w.RAnulir);
    QStringList texts;
    for (const auto &page : prepared_.pages)
        for (const auto &item : page.items)
            texts << item.text;
    EXPECT_TRUE(texts.contains(u"АБ 5"_s)) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(u"Начальнику ГИБДД г. Тверь"_s));
    EXPECT_TRUE(texts.join(u'|').contains(u"№ 4 от "_s));
    // The town typed in the box is saved under the data folder when the document runs.
    EXPECT_EQ(outputCity(data_->dm().DataDir()), u"Тверь"_s);

    // The town is read back when the window is shown again.
    w.hide();
    w.EditCity->clear();
    w.show();
    EXPECT_EQ(w.EditCity->text(), u"Тверь"_s);
}

} // namespace
} // namespace mv
