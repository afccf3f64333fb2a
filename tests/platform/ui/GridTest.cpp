/*
 * Drives a DataGrid bound through a DataSource to an in-memory dataset of documents, and checks
 * with keys, mouse clicks and direct calls that the grid and the dataset stay in step: the current
 * record and column, sorting on title clicks, incremental search, editing and posting, and
 * inserting and deleting rows. The fixture shows five records in the design columns, in an active
 * and focused window. Its ScriptedDialogService answers dialogs from a queue, and TearDown
 * requires every queued answer to be used. Other tests cover two-level titles, frozen columns, the
 * shared row height, saving and restoring the layout in an ini file, and painting.
 */
#include "platform/ui/DataGrid.h"

#include "platform/data/DataChangeGuard.h"
#include "platform/ui/DataGridHeader.h"
#include "platform/ui/DataSetModel.h"

#include "GridTestData.h"
#include "support/ScriptedDialogService.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

class GridTest : public ::testing::Test {
protected:
    // Five records in insertion order: Сидоров, Иванов, Петров, Абрамов, Игнатьев, with the cursor
    // on the first. Record numbers count from 1, while model rows count from 0.
    std::unique_ptr<DataSet> ds = test::documents(5);
    // Members are built in declaration order and destroyed in reverse, so the dataset outlives the
    // source and both outlive the grid bound to them.
    DataSource source{ds.get()};
    ScriptedDialogService dialogs;
    DataGrid grid{dialogs};
    QTemporaryDir dir;

    void SetUp() override {
        grid.setColumns(test::documentColumns());
        grid.setDataSource(&source);
        grid.resize(500, 300);
        grid.show();
        // typeText and the editor checks read QApplication::focusWidget(), which needs the grid's
        // window active and the grid focused.
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }
    void TearDown() override { dialogs.expectAllConsumed(); }

    // A click on the current cell opens its editor only when no second click
    // follows within the double-click interval: the view starts a timer of
    // that interval. Asking for the timer shows a late editor without waiting
    // for the clock.
    bool delayedEditPending() {
        // The grid's child item views, such as the frozen view, are searched as well as the grid,
        // since a click may land in either.
        QList<QObject *> views{&grid};
        for (QAbstractItemView *view : grid.findChildren<QAbstractItemView *>())
            views.push_back(view);
        // Any timer on these objects with exactly the double-click interval counts as the pending
        // edit.
        for (QObject *view : views)
            for (const auto &timer : QAbstractEventDispatcher::instance()->registeredTimers(view))
                if (timer.interval == QApplication::doubleClickInterval())
                    return true;
        return false;
    }

    QStringList fio() const { return test::columnValues(*ds, u"FIO"_s); }
    // visualRect is in viewport coordinates, which is where the tests send their mouse events.
    QPoint cellCentre(int row, int column) const {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }
    void clickTitle(int column) {
        // The click lands 5 pixels in from the section's left edge and 5 up from the header's
        // bottom, in the lower title line. That line belongs to this column alone, even where a
        // group title above spans several columns.
        const int x = grid.horizontalHeader()->sectionViewportPosition(column) + 5;
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(x, grid.horizontalHeader()->height() - 5));
    }
};

TEST_F(GridTest, FollowsTheCurrentRecordBothWays) {
    // Record 4 shows as row 3, and picking row 1 makes record 2 current. Down then moves on one
    // record and keeps column 3.
    ds->setRecNo(4);
    EXPECT_EQ(grid.currentIndex().row(), 3);
    grid.setCurrentIndex(grid.model()->index(1, 3));
    EXPECT_EQ(ds->recNo(), 2);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(grid.currentColumn(), 3);
}

TEST_F(GridTest, TitleClickSortsAscendingWithAMarker) {
    // Column 3 shows FIO, so its title sorts by that field. Иванов comes before Игнатьев because в
    // precedes г.
    clickTitle(3);
    EXPECT_EQ(ds->sort(), u"FIO"_s);
    EXPECT_EQ(grid.sortColumn(), 3);
    EXPECT_EQ(static_cast<DataGridHeader *>(grid.horizontalHeader())->sortMarker(), 3);
    EXPECT_EQ(fio(), (QStringList{u"Абрамов"_s, u"Иванов"_s, u"Игнатьев"_s, u"Петров"_s, u"Сидоров"_s}));

    // A column may sort by a list of fields.
    clickTitle(2);
    EXPECT_EQ(ds->sort(), u"DateDoc, Ser, No"_s);
    EXPECT_EQ(grid.sortColumn(), 2);

    // An unsortable title changes neither order nor marker.
    clickTitle(4);
    EXPECT_EQ(ds->sort(), u"DateDoc, Ser, No"_s);
    EXPECT_EQ(grid.sortColumn(), 2);
}

TEST_F(GridTest, TypingInAReadOnlyColumnSearchesIncrementally) {
    grid.setCurrentColumn(3);
    auto cols = test::documentColumns();
    cols[3].readOnly = true;
    grid.setColumns(cols);
    grid.setCurrentColumn(3);

    // The search ignores case: lower-case "иг" finds Игнатьев on row 4, starting from the first
    // row.
    test::typeText(&grid, u"иг"_s);
    EXPECT_EQ(ds->value(u"FIO"_s).toString(), u"Игнатьев"_s);
    EXPECT_EQ(grid.searchText(), u"иг"_s);
    // A letter that matches nothing is dropped and the row stays.
    test::typeText(&grid, u"щ"_s);
    EXPECT_EQ(ds->value(u"FIO"_s).toString(), u"Игнатьев"_s);
    EXPECT_EQ(grid.searchText(), u"иг"_s);
    // Backspace shortens the search to "и". Typing "в" then makes "ив", which lands on Иванов at
    // row 1, above the current row, within the same unbroken search.
    QTest::keyClick(&grid, Qt::Key_Backspace);
    test::typeText(&grid, u"в"_s);
    EXPECT_EQ(ds->value(u"FIO"_s).toString(), u"Иванов"_s);
    // Typing in a read-only column never opens an editor.
    EXPECT_FALSE(grid.isEditing());

    // A direct locate that fails returns false and leaves the current record where it was.
    EXPECT_FALSE(grid.locateInColumn(3, u"Яковлев"_s));
    EXPECT_EQ(ds->value(u"FIO"_s).toString(), u"Иванов"_s);
}

// A search can be repeated: a pause in typing ends it, a new one starts
// below the current row and goes on from the top, and what is searched is
// shown beside the row.
TEST(GridSearch, APauseStartsANewSearchThatGoesOnFromTheTop) {
    const std::unique_ptr<DataSet> ds = test::documents(9); // ..., Иванов, ..., Иванов8
    DataSource source{ds.get()};
    ScriptedDialogService dialogs;
    DataGrid grid{dialogs};
    auto cols = test::documentColumns();
    cols[3].readOnly = true;
    grid.setColumns(cols);
    grid.setDataSource(&source);
    grid.resize(500, 300);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    grid.setCurrentColumn(3);
    // Each emission carries the searched text and whether it matched; each step checks only the
    // latest one.
    QSignalSpy shown(&grid, &DataGrid::searchTextChanged);
    const auto pause = [&] {
        // Waits 300 ms past the pause that ends a search, then requires the search text to have
        // been cleared.
        QTest::qWait(DataGrid::searchPause() + 300);
        EXPECT_TRUE(grid.searchText().isEmpty());
    };

    struct Step {
        QString typed;
        bool pauseFirst;
        QString row;
        QString searched;
        bool found;
    };
    // Among the nine records, Иванов is row 1, Петров row 2 and Иванов8 row 8. From row 0, "ива"
    // finds row 1, and "и" makes "иваи", which fails and stays on row 1. After a pause, "ива"
    // starts below row 1 and finds row 8. After the next pause nothing lies below row 8, so it
    // wraps to row 1. Then "пет" finds row 2.
    const Step steps[] = {
        {u"ива"_s, false, u"Иванов"_s, u"ива"_s, true},
        // Typed on without a pause: the text grows and finds nothing.
        {u"и"_s, false, u"Иванов"_s, u"иваи"_s, false},
        {u"ива"_s, true, u"Иванов8"_s, u"ива"_s, true},
        {u"ива"_s, true, u"Иванов"_s, u"ива"_s, true}, // from the top
        {u"пет"_s, true, u"Петров"_s, u"пет"_s, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.searched.toStdString());
        // The first step needs no pause, since no search is running yet.
        if (step.pauseFirst)
            pause();
        test::typeText(&grid, step.typed);
        EXPECT_EQ(ds->value(u"FIO"_s).toString(), step.row);
        // A failed step's tooltip and signal carry the whole attempted text, "иваи", with the
        // not-found suffix, while the row stays on the last match.
        EXPECT_EQ(QToolTip::text(), step.found ? u"Поиск: "_s + step.searched
                                               : u"Поиск: "_s + step.searched + u" — не найдено"_s);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.back().at(0).toString(), step.searched);
        EXPECT_EQ(shown.back().at(1).toBool(), step.found);
    }
    pause();
    // After the final pause the tooltip must hide within two seconds, and the last signal must
    // carry empty text.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.back().at(0).toString().isEmpty());
}

TEST_F(GridTest, PreferredSearchSearchesEditableColumnsToo) {
    grid.setIncrementalSearch(DataGrid::IncrementalSearch::Preferred);
    grid.setCurrentColumn(3);
    // Preferred mode searches on typing even in an editable column, here with upper-case letters.
    // No edit begins, so the dataset stays in Browse.
    test::typeText(&grid, u"ПЕТ"_s);
    EXPECT_EQ(ds->value(u"FIO"_s).toString(), u"Петров"_s);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
}

TEST_F(GridTest, PreferredSearchEditsOnF2OrEnterAndTypingFillsInANewRow) {
    grid.setIncrementalSearch(DataGrid::IncrementalSearch::Preferred);
    grid.setCurrentColumn(3);
    // In Preferred mode F2 and Return each open the editor. Escape, sent to the editor holding the
    // focus, closes it and leaves no edit pending in the dataset.
    for (const Qt::Key key : {Qt::Key_F2, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        QTest::keyClick(&grid, key);
        ASSERT_TRUE(grid.isEditing());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(grid.isEditing());
        EXPECT_EQ(ds->state(), DataSetState::Browse);
    }

    // A new row has no stored text for typing to lose.
    QTest::keyClick(&grid, Qt::Key_Insert);
    ASSERT_EQ(ds->state(), DataSetState::Insert);
    // In Insert state typing goes to a new editor instead of the search, and that editor ends up
    // holding all four letters.
    test::typeText(&grid, u"Яшин"_s);
    ASSERT_TRUE(grid.isEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"Яшин"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_TRUE(fio().contains(u"Яшин"_s));
}

TEST_F(GridTest, InsertKeyInsertsOnlyWhenAllowed) {
    // With the Insert key switched off, the key is ignored: no insert starts and the model keeps 5
    // rows.
    grid.setInsertKeyInserts(false);
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(grid.model()->rowCount(), 5);

    grid.setInsertKeyInserts(true);
    // Switched on, the key adds a sixth model row for the record being inserted.
    QTest::keyClick(&grid, Qt::Key_Insert);
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 6);
    // Escape drops the new row.
    QTest::keyClick(&grid, Qt::Key_Escape);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(grid.model()->rowCount(), 5);
}

TEST_F(GridTest, MouseOpensAnEditorOnlyWhenAllowed) {
    grid.setMouseOpensEditor(false);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, 3));
    EXPECT_EQ(ds->recNo(), 2);
    // The first click made row 1 current (record 2). This click on the now-current cell and the
    // double-click after it must neither open an editor nor leave the delayed-edit timer running.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, 3));
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, 3));
    EXPECT_FALSE(grid.isEditing());
    EXPECT_FALSE(delayedEditPending()) << "the click on the current cell set an editor to open later";

    grid.setMouseOpensEditor(true);
    // Switched on, a click on the current cell starts the timer, which shows delayedEditPending
    // can see one. A double-click then opens the editor at once.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, 3));
    EXPECT_TRUE(delayedEditPending()) << "the check above would not see a late editor";
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cellCentre(1, 3));
    EXPECT_TRUE(grid.isEditing());
}

TEST_F(GridTest, TypingEditsTheCellAndEnterPostsIt) {
    // Record 2 is Иванов. The first typed key opens the editor and is kept in it, so the editor
    // ends with exactly the typed word and none of the old surname.
    ds->setRecNo(2);
    grid.setCurrentColumn(3);
    test::typeText(&grid, u"Жуков"_s);
    ASSERT_TRUE(grid.isEditing());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"Жуков"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits on its next turn
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->value(u"FIO"_s).toString(), u"Жуков"_s);
    EXPECT_EQ(ds->recNo(), 2);
}

TEST_F(GridTest, ALeftEditedCellIsPostedToo) {
    // Record 1 has No 100. Typing "7" opens an editor holding only that digit, so the posted value
    // is 7.
    ds->setRecNo(1);
    grid.setCurrentColumn(1);
    test::typeText(&grid, u"7"_s);
    ASSERT_TRUE(grid.isEditing());
    // Tab leaves the edited cell for the next one in the same row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Posted; the next cell's editor now holds the row, with nothing typed.
    EXPECT_FALSE(ds->isModified());
    EXPECT_EQ(ds->value(u"No"_s).toInt(), 7);
    // Escape in the next editor cancels nothing already posted: No stays 7 and the dataset returns
    // to Browse.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->value(u"No"_s).toInt(), 7);
}

TEST_F(GridTest, MovingPastTheLastRowLeavesNoBlankRowUnderTheGuard) {
    // cancelBlankRowAtEnd runs on every data change of the source, so the row that Down would
    // append is dropped at once. The dataset stays in Browse, the model keeps 5 rows and the
    // cursor stays on row 4.
    QObject::connect(&source, &DataSource::dataChanged, &source, [this] { cancelBlankRowAtEnd(*ds); });
    ds->last();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.currentIndex().row(), 4);
}

TEST_F(GridTest, MovingPastTheLastRowStartsARowWithoutTheGuard) {
    ds->last();
    // Without the handler, Down from the last row starts an insert and puts the cursor on the new
    // sixth row, row 5.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_EQ(grid.currentIndex().row(), 5);
    // Going back up drops the untouched row.
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(grid.model()->rowCount(), 5);
}

// One deletion scenario: how many rows to build and which answer the confirmation gets, then the
// expected return value, the row count afterwards and whether an error box follows.
struct DeleteCase {
    const char *name;
    int rows;
    DialogService::Answer answer;
    bool deleted;
    int rowsAfter;
    bool errorShown;
};

// Runs AsksFirst once for each DeleteCase given below.
class GridDelete : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(GridDelete, AsksFirst) {
    const DeleteCase &c = GetParam();
    auto ds = test::documents(c.rows);
    DataSource source(ds.get());
    ScriptedDialogService dialogs;
    // Single-button boxes, such as the error box on an empty dataset, are acknowledged without an
    // answer in the queue.
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    DataGrid grid(dialogs);
    grid.setColumns(test::documentColumns());
    grid.setDataSource(&source);
    // Record 2 of the built rows is Иванов. With no rows there is no record to move to and no
    // surname to remember.
    if (c.rows > 0)
        ds->setRecNo(2);
    const QString before = c.rows > 0 ? ds->value(u"FIO"_s).toString() : QString();

    // Exactly one answer is queued, for the confirmation, which is asked first even on an empty
    // dataset.
    dialogs.queueAnswer(c.answer, u"Удалить?"_s);
    EXPECT_EQ(grid.deleteCurrent(), c.deleted);
    EXPECT_EQ(ds->recordCount(), c.rowsAfter);
    EXPECT_EQ(grid.model()->rowCount(), c.rowsAfter);
    ASSERT_GE(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, DialogService::Kind::Confirmation);
    EXPECT_EQ(dialogs.calls()[0].buttons, DialogService::Buttons::YesNo);
    // A second dialog call, an error box, appears only in the Empty case.
    EXPECT_EQ(dialogs.calls().size() == 2, c.errorShown);
    if (c.errorShown) {
        EXPECT_EQ(dialogs.calls()[1].kind, DialogService::Kind::Error);
    }
    if (c.rows > 0 && !c.deleted) {
        EXPECT_EQ(ds->value(u"FIO"_s).toString(), before);
    }
    // The remembered surname is unique among the three records, so its absence proves the current
    // record was the one deleted.
    if (c.deleted) {
        EXPECT_FALSE(test::columnValues(*ds, u"FIO"_s).contains(before));
    }
    dialogs.expectAllConsumed();
}

// Each case's name becomes the test's suffix, as in Cases/GridDelete.AsksFirst/Yes.
INSTANTIATE_TEST_SUITE_P(Cases, GridDelete,
                         ::testing::Values(DeleteCase{"Yes", 3, DialogService::Answer::Yes, true, 2, false},
                                           DeleteCase{"No", 3, DialogService::Answer::No, false, 3, false},
                                           DeleteCase{"Empty", 0, DialogService::Answer::Yes, false, 0,
                                                      true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridTest, GroupsTitlesOnTwoLevels) {
    // The design columns put three titles under one group and FIO under another, so the header has
    // groups. columnTitle returns the whole group|title string, and a title without a bar, such as
    // Цена, stands alone.
    auto *header = static_cast<DataGridHeader *>(grid.horizontalHeader());
    EXPECT_TRUE(header->hasGroups());
    EXPECT_EQ(grid.columnTitle(0), u"Справка-счёт|Серия"_s);
    EXPECT_EQ(grid.columnTitle(4), u"Цена"_s);

    // A header whose titles have no bar has no groups and asks for less height than the two-level
    // one.
    DataGridHeader flat;
    flat.setTitles({u"Цена"_s, u"Сумма"_s});
    EXPECT_FALSE(flat.hasGroups());
    EXPECT_GT(header->sizeHint().height(), flat.sizeHint().height());
}

TEST_F(GridTest, FrozenColumnsStayWhenScrolledSideways) {
    auto cols = test::documentColumns();
    // Five columns of 200 pixels, 1000 in all, overflow the 500-pixel grid, so it can scroll
    // sideways.
    for (auto &c : cols)
        c.width = 200;
    grid.setColumns(cols);
    grid.setFrozenColumnCount(2);
    // Lets the frozen view be laid out before its geometry is read.
    QApplication::processEvents();
    QTableView *frozen = grid.frozenView();
    ASSERT_TRUE(frozen->isVisible());
    EXPECT_FALSE(frozen->isColumnHidden(0));
    EXPECT_FALSE(frozen->isColumnHidden(1));
    EXPECT_TRUE(frozen->isColumnHidden(2));
    // The frozen view is exactly as wide as the first two design widths, 400 pixels, and sits just
    // right of the row header and frame.
    EXPECT_EQ(frozen->width(), grid.designColumnWidth(0) + grid.designColumnWidth(1));
    EXPECT_EQ(frozen->x(), grid.verticalHeader()->width() + grid.frameWidth());

    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    ASSERT_GT(grid.horizontalScrollBar()->value(), 0);
    // The main view has moved on; the frozen view still shows column 0 at its left.
    EXPECT_LT(grid.visualRect(grid.model()->index(0, 0)).left(), 0);
    EXPECT_EQ(frozen->visualRect(grid.model()->index(0, 0)).left(), 0);

    // Going to a frozen cell does not scroll back; going to a covered one does.
    const int scrolled = grid.horizontalScrollBar()->value();
    grid.setCurrentColumn(0);
    EXPECT_EQ(grid.horizontalScrollBar()->value(), scrolled);
    grid.setCurrentColumn(2);
    // Column 2 lies under the frozen view, so going to it scrolls until its left edge is at 400 or
    // more, the frozen view's width.
    EXPECT_GE(grid.visualRect(grid.model()->index(0, 2)).left(), 400);

    // Both views scroll up and down together.
    ds->setRecNo(5);
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    EXPECT_EQ(frozen->verticalScrollBar()->value(), grid.verticalScrollBar()->value());
}

TEST_F(GridTest, DraggingOneRowSetsTheHeightOfAll) {
    // Resizing a single row's section sets the grid's one row height, so every row, including the
    // frozen view's rows, takes 33.
    grid.verticalHeader()->resizeSection(2, 33);
    EXPECT_EQ(grid.rowHeight(), 33);
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(grid.verticalHeader()->sectionSize(r), 33) << r;
    EXPECT_EQ(grid.frozenView()->verticalHeader()->sectionSize(4), 33);
}

TEST_F(GridTest, LayoutRoundTrip) {
    IniFile ini(dir.filePath(u"BazaGrid.ini"_s));
    // Changes every saved part of the layout: column order, a width, visibility, the sort column
    // and the row height.
    grid.horizontalHeader()->moveSection(3, 0); // FIO first
    grid.setColumnWidth(1, 77);
    grid.setColumnVisible(2, false);
    grid.sortOnColumn(3);
    grid.setRowHeight(27);
    grid.saveLayout(ini, u"BazaGrid"_s);
    grid.saveRowHeight(ini, u"Grid"_s, u"Row"_s);

    grid.resetLayout();
    // The dataset's sort is cleared by hand, so the later check of ds->sort() shows restoreLayout
    // applying the saved sort rather than one left over.
    ds->setSort(QString());
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(3), 3);
    EXPECT_TRUE(grid.isColumnVisible(2));
    EXPECT_EQ(grid.sortColumn(), -1);
    EXPECT_EQ(grid.columnWidth(1), grid.designColumnWidth(1));

    grid.restoreLayout(ini, u"BazaGrid"_s);
    EXPECT_EQ(grid.restoreRowHeight(ini, u"Grid"_s, u"Row"_s, 15), IniFile::IntStatus::Ok);
    // Moving column 3 to the front shifts column 0 to visual place 1.
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(3), 0);
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(0), 1);
    EXPECT_EQ(grid.columnWidth(1), 77);
    EXPECT_FALSE(grid.isColumnVisible(2));
    EXPECT_EQ(grid.sortColumn(), 3);
    EXPECT_EQ(ds->sort(), u"FIO"_s);
    EXPECT_EQ(grid.rowHeight(), 27);

    // A hidden column keeps its width through a save and comes back with it.
    grid.setColumnVisible(2, true);
    grid.setColumnWidth(2, 90);
    grid.setColumnVisible(2, false);
    grid.saveLayout(ini, u"BazaGrid"_s);
    grid.resetLayout();
    grid.restoreLayout(ini, u"BazaGrid"_s);
    grid.setColumnVisible(2, true);
    EXPECT_EQ(grid.columnWidth(2), 90);
}

TEST_F(GridTest, DamagedOrMissingLayoutFallsBackToTheDesign) {
    const QString path = dir.filePath(u"BazaGrid.ini"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each bad entry is rejected on its own. Only No's entry takes effect, with position 0 and
    // width 55, and the row height value is not a number.
    f.write("[BazaGrid]\r\n"
            "Ser=4,abc,1,0\r\n"    // width not a number
            "No=0,55,1,0\r\n"      // good: first place
            "DateDoc=1,70\r\n"     // too short
            "FIO=2,-5,1,0\r\n"     // negative width
            "Price=zz\r\n"         // rubbish
            "Unknown=0,10,1,1\r\n" // names no column
            "[Grid]\r\nRow=abc\r\n");
    f.close();
    IniFile ini(path);
    // Set here so the check below can show that a non-numeric saved height leaves the current
    // height alone.
    grid.setRowHeight(22);
    grid.restoreLayout(ini, u"BazaGrid"_s);
    // NotAnInteger keeps 22, whereas a missing file, below, falls back to the default 15.
    EXPECT_EQ(grid.restoreRowHeight(ini, u"Grid"_s, u"Row"_s, 15), IniFile::IntStatus::NotAnInteger);
    EXPECT_EQ(grid.rowHeight(), 22);
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(1), 0);
    EXPECT_EQ(grid.columnWidth(1), 55);
    // Ser's unreadable width and FIO's negative one leave both at their design widths.
    EXPECT_EQ(grid.columnWidth(0), grid.designColumnWidth(0));
    EXPECT_EQ(grid.columnWidth(3), grid.designColumnWidth(3));
    for (int c = 0; c < 5; ++c)
        EXPECT_TRUE(grid.isColumnVisible(c)) << c;
    EXPECT_EQ(grid.sortColumn(), -1);

    // A file that does not exist yields Missing, and the height takes the default passed in.
    IniFile missing(dir.filePath(u"none.ini"_s));
    grid.restoreLayout(missing, u"BazaGrid"_s);
    EXPECT_EQ(grid.restoreRowHeight(missing, u"Grid"_s, u"Row"_s, 15), IniFile::IntStatus::Missing);
    EXPECT_EQ(grid.rowHeight(), 15);
}

TEST_F(GridTest, SaveReplacesTheWholeSection) {
    const QString path = dir.filePath(u"BazaGrid.ini"_s);
    IniFile ini(path);
    // Before saving, a stale key goes into the grid's section and another key into a separate
    // section.
    ini.writeString(u"BazaGrid"_s, u"Stale"_s, u"1"_s);
    ini.writeString(u"Other"_s, u"Keep"_s, u"1"_s);
    grid.saveLayout(ini, u"BazaGrid"_s);
    EXPECT_FALSE(ini.valueExists(u"BazaGrid"_s, u"Stale"_s));
    EXPECT_TRUE(ini.valueExists(u"Other"_s, u"Keep"_s));
    // Five keys remain in the section, one for each column of the design set.
    EXPECT_EQ(ini.keys(u"BazaGrid"_s).size(), 5);
}

// Renders a screenful of the register-like grid; set MORVALIS_GRID_PNG to
// keep the picture for a look.
TEST(GridRender, PaintsTwoLevelTitlesAndColours) {
    auto ds = test::documents(24);
    DataSource source(ds.get());
    ScriptedDialogService dialogs;
    DataGrid grid(dialogs);
    auto cols = test::documentColumns();
    // The three coloured columns are also the three frozen ones below, and the surname column is
    // bold.
    for (int c = 0; c < 3; ++c)
        cols[static_cast<std::size_t>(c)].color = QColor(192, 220, 192);
    cols[3].bold = true;
    // An extra ID column, inserted at index 4, joins FIO under the Продавец group title and brings
    // the count to six columns.
    DataGridColumn extra;
    extra.field = u"ID"_s;
    extra.title = u"Продавец|Код"_s;
    extra.alignment = Qt::AlignCenter;
    extra.color = QColor(240, 251, 255);
    cols.insert(cols.begin() + 4, extra);
    grid.setColumns(cols);
    grid.setDataSource(&source);
    grid.setFrozenColumnCount(3);
    grid.setRowHeight(18);
    grid.sortOnColumn(3);
    grid.resize(520, 480);
    grid.show();
    QApplication::processEvents();
    const QImage image = grid.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // A frozen-column cell carries its colour.
    const int row = grid.currentIndex().row() == 1 ? 2 : 1; // away from the highlighted row
    const QRect cell = grid.frozenView()->visualRect(grid.model()->index(row, 1));
    // Two pixels in from the cell's top-left corner keeps clear of its border lines. The point is
    // mapped from the frozen view's viewport into the grabbed grid's coordinates.
    const QPoint at = grid.frozenView()->viewport()->mapTo(&grid, cell.topLeft() + QPoint(2, 2));
    // The grabbed image may be high-DPI, so the point is scaled by its device pixel ratio before
    // the pixel is read.
    EXPECT_EQ(image.pixelColor(at * image.devicePixelRatio()), QColor(192, 220, 192));
    const QByteArray out = qgetenv("MORVALIS_GRID_PNG");
    if (!out.isEmpty())
        image.save(QString::fromLocal8Bit(out));
}

} // namespace
} // namespace mv
