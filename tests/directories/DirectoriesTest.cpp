/*
 * Tests the directory windows (makes, goods groups, manufacturers, units, colours, substitution
 * texts, departments and the organisation form) over a SQLCipher data module, checking each result
 * both in the window's DataSet and straight in the database. Each test builds its windows over the
 * fixture's data module and a ScriptedDialogService that answers questions and records errors.
 * Modal entry dialogs are answered by a zero-delay timer, which has to be queued before the action
 * that opens the dialog, because the dialog's exec blocks until it closes. Rows inserted directly
 * into a table are seen by a window's DataSet only after a requery.
 */
#include "database/DMAuto.h"
#include "directories/DirectoryCode.h"
#include "directories/InsertSprav.h"
#include "directories/InsertSpravWithKod.h"
#include "directories/SprColor.h"
#include "directories/SprCreator.h"
#include "directories/SprGrMat.h"
#include "directories/SprMat.h"
#include "directories/SprPodrazd.h"
#include "directories/SprText.h"
#include "directories/SpravEdIzm.h"
#include "directories/SpravFirm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/IntegerBox.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Answer = DialogService::Answer;

// Shared fixture: one SQLCipher data module, a pointer to its TDMA and the scripted dialog service
// that every window in a test is given.
class Directories : public ::testing::Test {
protected:
    // Fails the test if an answer queued with the dialog service was never asked for, so a
    // question the code stopped asking does not pass unnoticed.
    void TearDown() override { dialogs_.expectAllConsumed(); }

    Database &db() { return *dm_->ADOConnection(); }
    // Writes straight into the database, past the DataSets, so a window opened afterwards sees the
    // row only once its DataSet is requeried.
    void insert(const QString &table, const RowValues &values) { db().insertRow(table, values); }

    // Answers the next modal entry dialog: types `text` (and a code, when
    // given) and presses "Ввести" or "Отменить".
    template <class Dialog>
    void answerEntry(Dialog &dialog, const QString &text, bool accept = true, const QString &codeKeys = {}) {
        // The zero-delay timer fires only once the triggering call has entered the dialog's event
        // loop; the dialog is captured by reference because it outlives the call, the strings by
        // value.
        QTimer::singleShot(0, &dialog, [&dialog, text, accept, codeKeys] {
            // A failed ASSERT here leaves only the lambda, so the dialog stays open and the test
            // would hang rather than just fail.
            ASSERT_TRUE(dialog.isVisible());
            // Only the coded dialog has a code box; if constexpr lets the same helper compile for
            // the name-only TFInsertSprav.
            if constexpr (std::is_same_v<Dialog, TFInsertSpravWithKod>) {
                // A null codeKeys, the default, keeps the proposed code; otherwise the box is
                // cleared first so the typed keys replace the code instead of adding to it.
                if (!codeKeys.isNull()) {
                    dialog.codeBox()->clear();
                    QTest::keyClicks(dialog.codeBox(), codeKeys);
                }
            }
            // The name is set directly, not typed, so an empty QString can be given to test the
            // empty-name refusal.
            dialog.nameEdit()->setText(text);
            (accept ? dialog.enterButton() : dialog.cancelButton())->click();
        });
    }

    // Every test in this file runs on SQLCipher only.
    test::OpenDataModule data_{test::Engine::SQLCipher};
    // Declared after data_, so data_ is already built when this pointer is taken.
    TDMA *dm_ = &data_.dm();
    ScriptedDialogService dialogs_;
};

// ------------------------------------------------------------ the code rule

TEST_F(Directories, NextCodeIsTheMaximumPlusOneAndOneInAnEmptyTable) {
    // One scenario of the next-code rule: the codes present and the code expected next.
    struct Case {
        const char *name;
        // A negative value here stands for a row whose KodModel is NULL (see the insert below).
        std::vector<std::int64_t> codes; // KodModel values present
        std::int64_t expected;
    };
    // Worked cases: none gives 1; {1} gives 2; {7, 3, 12, 5} has maximum 12 and gives 13; {NULL,
    // 4} skips the NULL, so the maximum is 4 and the result 5.
    const Case cases[] = {
        {"empty table", {}, 1},
        {"one row", {1}, 2},
        {"gaps and order do not matter", {7, 3, 12, 5}, 13},
        {"a row without a code is skipped", {-1, 4}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table, so the rows of one case cannot raise the maximum
        // of the next.
        db().execute(u"DELETE FROM SprModel"_s);
        for (std::int64_t code : c.codes)
            insert(u"SprModel"_s,
                   {{u"NameModel"_s, Value(u"М"_s)}, {u"KodModel"_s, code < 0 ? Value() : Value(code)}});
        // NextDirectoryCode is read straight from the database connection, so the DataSets need no
        // requery here.
        EXPECT_EQ(NextDirectoryCode(&db(), DirectoryMaxQuery::Model), c.expected);
    }
    // The other numbered directories use their own columns.
    EXPECT_EQ(NextDirectoryCode(&db(), DirectoryMaxQuery::Group), 1);
    // With one group of code 40 the next group code becomes 41.
    insert(u"SprGroup"_s, {{u"IDGroup"_s, Value(40)}, {u"NameGroup"_s, Value(u"Шины"_s)}});
    EXPECT_EQ(NextDirectoryCode(&db(), DirectoryMaxQuery::Group), 41);
    // SprCreator is still empty, so its code query starts at 1.
    EXPECT_EQ(NextDirectoryCode(&db(), DirectoryMaxQuery::CreatorKod), 1);
    // No database connection is an error, not a code of 1.
    EXPECT_THROW(NextDirectoryCode(nullptr, DirectoryMaxQuery::Model), DataSetError);
}

// ------------------------------------------------------------ adding

TEST_F(Directories, MakeAddProposesTheNextCodeAndStoresTheCodeAndNameAccepted) {
    TFInsertSpravWithKod entry;
    // The makes window opens the given coded entry dialog for each addition.
    TFSprMat window(dialogs_, *dm_, entry);
    DataSet &models = dm_->ADOTSprModel;

    // Queued before the trigger, since trigger blocks in the dialog's exec.
    answerEntry(entry, u"Лада"_s);
    window.addAction()->trigger();
    EXPECT_EQ(entry.windowTitle(), u"Введите марку"_s);
    ASSERT_EQ(models.recordCount(), 1);
    // The new row is current in the DataSet after adding, so value() reads it.
    EXPECT_EQ(models.value(u"KodModel"_s).toInt(), 1) << "the first make in an empty directory gets 1";
    EXPECT_EQ(models.value(u"NameModel"_s).toString(), u"Лада"_s);

    // The dialog keeps its text: accepting it unchanged adds a second make
    // of that name, with the next code.
    QTimer::singleShot(0, &entry, [&entry] {
        EXPECT_EQ(entry.nameEdit()->text(), u"Лада"_s);
        // The proposal is recomputed from the table: one make of code 1 gives 2.
        EXPECT_EQ(entry.code(), 2);
        entry.enterButton()->click();
    });
    window.addAction()->trigger();
    ASSERT_EQ(models.recordCount(), 2);
    EXPECT_EQ(models.value(u"KodModel"_s).toInt(), 2);
    EXPECT_EQ(models.value(u"NameModel"_s).toString(), u"Лада"_s);

    // A code typed over is stored as typed; letters cannot be typed into it.
    answerEntry(entry, u"ГАЗ"_s, true, u"5x0y"_s);
    window.addAction()->trigger();
    ASSERT_EQ(models.recordCount(), 3);
    EXPECT_EQ(models.value(u"KodModel"_s).toInt(), 50);
    EXPECT_EQ(models.value(u"NameModel"_s).toString(), u"ГАЗ"_s);

    // Letters alone leave the box empty: the proposed code is kept.
    answerEntry(entry, u"УАЗ"_s, true, u"abc"_s);
    window.addAction()->trigger();
    EXPECT_EQ(models.value(u"KodModel"_s).toInt(), 51);
    // Four rows, so the empty-box addition still made a row.
    EXPECT_EQ(db().query(u"SELECT * FROM SprModel"_s).rows.size(), 4u);
}

// Each window is driven twice: once cancelled with a name, once accepted with an empty name.
TEST_F(Directories, CancelOrAnEmptyNameAddsNothing) {
    TFInsertSpravWithKod withCode;
    TFInsertSprav nameOnly;
    TFSprMat makes(dialogs_, *dm_, withCode);
    TFSprGrMat groups(dialogs_, *dm_, nameOnly);

    answerEntry(withCode, u"Лада"_s, false);
    // AddClick is called directly, the same path as the menu action.
    makes.AddClick();
    answerEntry(withCode, QString(), true);
    makes.AddClick();
    answerEntry(nameOnly, u"Шины"_s, false);
    groups.AddClick();
    answerEntry(nameOnly, QString(), true);
    groups.AddClick();

    EXPECT_TRUE(dm_->ADOTSprModel.isEmpty());
    EXPECT_TRUE(dm_->ADOTSprGroup.isEmpty());
    EXPECT_TRUE(db().query(u"SELECT * FROM SprModel"_s).rows.empty());
    EXPECT_TRUE(db().query(u"SELECT * FROM SprGroup"_s).rows.empty());
    // No question or error was shown for any of the four refusals.
    EXPECT_TRUE(dialogs_.calls().empty());
}

TEST_F(Directories, GroupAddStoresTheNextCodeWithAFreshlyEmptiedNameBox) {
    // One existing group of code 9, so the next is 10.
    insert(u"SprGroup"_s, {{u"IDGroup"_s, Value(9)}, {u"NameGroup"_s, Value(u"Масла"_s)}});
    dm_->ADOTSprGroup.requery();
    TFInsertSprav entry;
    // Stale text put in the dialog before the window exists, to show that the add clears it.
    entry.nameEdit()->setText(u"старый текст"_s);
    TFSprGrMat window(dialogs_, *dm_, entry);

    QTimer::singleShot(0, &entry, [&entry] {
        EXPECT_TRUE(entry.nameEdit()->text().isEmpty()) << "each showing starts empty";
        // Focus can only be checked when some window is active; with no active window the check is
        // let through.
        EXPECT_TRUE(entry.nameEdit()->hasFocus() || !QApplication::activeWindow());
        entry.nameEdit()->setText(u"Шины"_s);
        entry.enterButton()->click();
    });
    window.addAction()->trigger();
    // The caption is set per directory on each showing, since one dialog type serves several
    // directories.
    EXPECT_EQ(entry.windowTitle(), u"Введите наименование группы товара"_s);
    const ResultSet rows = db().query(u"SELECT IDGroup, NameGroup FROM SprGroup WHERE NameGroup = :N"_s,
                                      {{u"N"_s, Value(u"Шины"_s)}});
    ASSERT_EQ(rows.rows.size(), 1u);
    // 9 + 1 = 10.
    EXPECT_EQ(rows.rows[0][0].toInt(), 10);
}

TEST_F(Directories, ManufacturerShowsAndStoresOneCodeForEveryNewRow) {
    // An existing manufacturer coded 120, so the next code is 121.
    insert(u"SprCreator"_s, {{u"KodCreator"_s, Value(120)}, {u"NameCreator"_s, Value(u"ВАЗ"_s)}});
    dm_->ADOTSprCreator.requery();
    TFInsertSpravWithKod entry;
    TFSprCreator window(dialogs_, *dm_, entry);
    DataGrid *grid = window.grid();
    // The grid shows KodCreator first and hides the IDCreator identity column.
    EXPECT_EQ(grid->columnOf(u"KodCreator"_s), 0) << "the grid shows the code documents use";
    EXPECT_EQ(grid->columnTitle(0), u"Код"_s);
    EXPECT_EQ(grid->columnOf(u"IDCreator"_s), -1);

    QTimer::singleShot(0, &entry, [&entry] {
        // The manufacturer window locks the code box, so the proposed code is the one stored.
        EXPECT_TRUE(entry.codeBox()->isReadOnly());
        EXPECT_EQ(entry.code(), 121) << "the code that is stored";
        entry.nameEdit()->setText(u"ГАЗ"_s);
        entry.enterButton()->click();
    });
    window.addAction()->trigger();
    EXPECT_EQ(entry.windowTitle(), u"Введите производителя ТС"_s);
    // The lock is undone after use, because the makes window can share the same dialog and must
    // let its code be typed.
    EXPECT_FALSE(entry.codeBox()->isReadOnly()) << "the make directory shares the dialog";

    const ResultSet rows =
        db().query(u"SELECT IDCreator, KodCreator FROM SprCreator WHERE NameCreator = :N"_s,
                   {{u"N"_s, Value(u"ГАЗ"_s)}});
    ASSERT_EQ(rows.rows.size(), 1u);
    // IDCreator and KodCreator are separate columns: the identity is 2 while the code is 121.
    EXPECT_EQ(rows.rows[0][0].toInt(), 2);
    EXPECT_EQ(rows.rows[0][1].toInt(), 121);
    EXPECT_EQ(dm_->ADOTSprCreator.value(u"NameCreator"_s).toString(), u"ГАЗ"_s);

    // A row started in the grid gets the next code with its name; one typed
    // by the user is kept.
    DataSet &table = dm_->ADOTSprCreator;
    DataSetModel *model = grid->dataModel();
    const int nameColumn = grid->columnOf(u"NameCreator"_s);
    // Setting the name on a fresh row posts it with the next code, 122 (121 + 1).
    table.append();
    ASSERT_TRUE(model->setData(model->index(table.currentRow(), nameColumn), u"УАЗ"_s, Qt::EditRole));
    // Here the code 500 is typed before the name, and the posted row keeps 500 instead of a
    // proposed code.
    table.append();
    ASSERT_TRUE(model->setData(model->index(table.currentRow(), 0), 500, Qt::EditRole));
    ASSERT_TRUE(model->setData(model->index(table.currentRow(), nameColumn), u"ЗИЛ"_s, Qt::EditRole));
    for (const auto &[name, code] : {std::pair{u"УАЗ"_s, 122}, std::pair{u"ЗИЛ"_s, 500}}) {
        const ResultSet r = db().query(u"SELECT KodCreator FROM SprCreator WHERE NameCreator = :N"_s,
                                       {{u"N"_s, Value(name)}});
        ASSERT_EQ(r.rows.size(), 1u) << name.toStdString();
        EXPECT_EQ(r.rows[0][0].toInt(), code) << name.toStdString();
    }
    // A new row nobody typed into is not numbered, so it can still be dropped.
    table.append();
    EXPECT_FALSE(table.isModified());
    table.cancel();
}

// ------------------------------------------------------------ deleting

TEST_F(Directories, DeleteAsksTheDirectorysQuestionAndDeletesOnlyOnYes) {
    // One row in each table, so each gets one refused and one accepted delete.
    insert(u"SprEdIzm"_s, {{u"NameEdIzm"_s, Value(u"шт"_s)}});
    insert(u"SprModel"_s, {{u"KodModel"_s, Value(1)}, {u"NameModel"_s, Value(u"Лада"_s)}});
    dm_->ADOTSprEdIzm.requery();
    dm_->ADOTSprModel.requery();
    TFInsertSpravWithKod entry;
    TFSprMat makes(dialogs_, *dm_, entry);
    TFSpravEdIzm units(dialogs_, *dm_);

    struct Case {
        DirectoryWindow *window;
        DataSet *table;
        QString question;
    };
    // The two directories ask different questions, one with a question mark and one without, and
    // each answer is queued with the expected text.
    const Case cases[] = {
        {&makes, &dm_->ADOTSprModel, u"Удалить?"_s},
        {&units, &dm_->ADOTSprEdIzm, u"Удалить"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        // Answering No must leave the row in place.
        dialogs_.queueAnswer(Answer::No, c.question);
        c.window->deleteAction()->trigger();
        EXPECT_EQ(c.table->recordCount(), 1);
        dialogs_.queueAnswer(Answer::Yes, c.question);
        c.window->deleteAction()->trigger();
        EXPECT_TRUE(c.table->isEmpty());
        // The row is gone from the database too, not just from the DataSet.
        EXPECT_TRUE(db().readTable(c.table->tableName()).rows.empty());

        // In an empty table the error is shown and nothing changes.
        dialogs_.clearCalls();
        dialogs_.queueAnswer(Answer::Yes, c.question);
        // Lets the single-button error box be acknowledged instead of needing a queued answer.
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
        // DeleteClick reports false when nothing was deleted.
        EXPECT_FALSE(c.window->DeleteClick());
        dialogs_.setAcknowledgeSingleButtonBoxes(false);
        // Two calls: the delete question is still asked, and the error comes second.
        ASSERT_EQ(dialogs_.calls().size(), 2u);
        EXPECT_EQ(dialogs_.calls()[1].kind, DialogService::Kind::Error);
        EXPECT_FALSE(dialogs_.calls()[1].text.isEmpty());
        EXPECT_TRUE(c.table->isEmpty());
    }
}

// Each directory sets its own title, actions, menu bar and column captions.
TEST_F(Directories, MenusFollowEachDirectory) {
    TFInsertSpravWithKod entry;
    TFSprMat makes(dialogs_, *dm_, entry);
    TFSprText texts(dialogs_, *dm_);
    TFSprPodrazd departments(dialogs_, *dm_);
    EXPECT_EQ(makes.windowTitle(), u"Справочник МАРОК"_s);
    EXPECT_NE(makes.addAction(), nullptr);
    // The texts window has no title and no add action, but it does have delete.
    EXPECT_EQ(texts.windowTitle(), QString());
    EXPECT_EQ(texts.addAction(), nullptr);
    EXPECT_NE(texts.deleteAction(), nullptr);
    // The departments window has no menu bar at all.
    EXPECT_EQ(departments.menuBar(), nullptr);
    EXPECT_EQ(texts.grid()->columnTitle(0), u"Строки подстановки"_s);
    EXPECT_EQ(departments.grid()->columnTitle(1), u"Ответственное лицо"_s);
}

// ------------------------------------------------------------ Escape

TEST_F(Directories, EscapeClosesOnlyTheDirectoriesThatCloseWithIt) {
    TFInsertSpravWithKod entry;
    TFSprMat makes(dialogs_, *dm_, entry);
    TFSprText texts(dialogs_, *dm_);
    TFSprPodrazd departments(dialogs_, *dm_);
    // Each window paired with whether Escape should close it: only the texts window does.
    for (auto [window, closes] :
         {std::pair<QDialog *, bool>{&makes, false}, {&texts, true}, {&departments, false}}) {
        SCOPED_TRACE(window->objectName().toStdString());
        window->show();
        QTest::keyClick(window, Qt::Key_Escape);
        // A window that does not close on Escape stays visible.
        EXPECT_EQ(window->isVisible(), !closes);
        // Hidden again so the next window is tried alone.
        window->hide();
    }
}

// ------------------------------------------------------------ editing in place

TEST_F(Directories, AnOverLongNameIsRefusedNamingTheColumnAndTheRowStaysInEdit) {
    insert(u"SprEdIzm"_s, {{u"NameEdIzm"_s, Value(u"шт"_s)}});
    dm_->ADOTSprEdIzm.requery();
    TFSpravEdIzm window(dialogs_, *dm_);
    DataGrid *grid = window.grid();
    // The refusal is shown as a single-button message, acknowledged automatically and recorded for
    // the checks below.
    dialogs_.setAcknowledgeSingleButtonBoxes(true);

    // "килограммов" is longer than the NameEdIzm column, so setData returns false.
    EXPECT_FALSE(grid->dataModel()->setData(grid->dataModel()->index(0, 0), u"килограммов"_s, Qt::EditRole));
    ASSERT_EQ(dialogs_.messages().size(), 1);
    // The message names the column the value did not fit.
    EXPECT_TRUE(dialogs_.messages()[0].contains(u"NameEdIzm"_s)) << dialogs_.messages()[0].toStdString();
    // The refused row stays in Edit holding the typed value, so the user can correct it.
    EXPECT_EQ(dm_->ADOTSprEdIzm.state(), DataSetState::Edit);
    EXPECT_EQ(dm_->ADOTSprEdIzm.value(u"NameEdIzm"_s).toString(), u"килограммов"_s);
    // Column 1 of SprEdIzm holds the name; the database still has the old "шт".
    EXPECT_EQ(db().readTable(u"SprEdIzm"_s).rows[0][1].toString(), u"шт"_s);

    // A fitting name then goes in.
    EXPECT_TRUE(grid->dataModel()->setData(grid->dataModel()->index(0, 0), u"кг"_s, Qt::EditRole));
    // A value that fits posts the row and returns the DataSet to Browse.
    EXPECT_EQ(dm_->ADOTSprEdIzm.state(), DataSetState::Browse);
    EXPECT_EQ(db().readTable(u"SprEdIzm"_s).rows[0][1].toString(), u"кг"_s);
}

TEST_F(Directories, ClosingWithARefusedNewRowKeepsTheWindowTheRowAndItsTyping) {
    TFSpravEdIzm window(dialogs_, *dm_);
    DataSet &table = dm_->ADOTSprEdIzm;
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    window.show();
    table.append();
    table.setValue(u"NameEdIzm"_s, Value(u"килограммов"_s)); // longer than the column
    // Closing tries to post the pending row; the refusal keeps the window open.
    window.close();
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains(u"NameEdIzm"_s)) << dialogs_.messages()[0].toStdString();
    EXPECT_TRUE(window.isVisible());
    // The new row is neither posted nor dropped: it stays in Insert with its value.
    EXPECT_EQ(table.state(), DataSetState::Insert);
    EXPECT_EQ(table.value(u"NameEdIzm"_s).toString(), u"килограммов"_s);
    EXPECT_TRUE(db().readTable(u"SprEdIzm"_s).rows.empty());

    // Mended, the row goes in as the window closes.
    table.setValue(u"NameEdIzm"_s, Value(u"кг"_s));
    // The same close now posts the corrected row and the window shuts.
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(table.state(), DataSetState::Browse);
    ASSERT_EQ(db().readTable(u"SprEdIzm"_s).rows.size(), 1u);
    EXPECT_EQ(db().readTable(u"SprEdIzm"_s).rows[0][1].toString(), u"кг"_s);
}

TEST_F(Directories, CodeListAddStartsARowTypedInTheGrid) {
    TFSprColor colours(dialogs_, *dm_);
    DataSet &table = dm_->ADOTSprColor;
    const int before = table.recordCount();
    // The colours table is seeded when a database is created, so the count is above zero.
    ASSERT_GT(before, 0) << "a new database carries the colour codes";
    colours.show();
    // In this directory add starts a new grid row in Insert state instead of opening an entry
    // dialog.
    colours.addAction()->trigger();
    EXPECT_EQ(table.state(), DataSetState::Insert);
    table.setValue(u"KodColor"_s, Value(99));
    table.setValue(u"NameColor"_s, Value(u"Хамелеон"_s));
    // Closing posts the pending row, adding one to the count.
    colours.close(); // posts what was typed
    EXPECT_EQ(table.state(), DataSetState::Browse);
    EXPECT_EQ(db().query(u"SELECT * FROM SprColor WHERE KodColor = 99"_s).rows.size(), 1u);
    EXPECT_EQ(table.recordCount(), before + 1);
}

TEST_F(Directories, TypingInAGridSearchesAndOnlyF2OrEnterEdits) {
    // Two rows, "Лада" and "Нива", in each of the three tables.
    for (const auto &[code, name] : {std::pair{1, u"Лада"_s}, std::pair{2, u"Нива"_s}}) {
        insert(u"SprModel"_s, {{u"KodModel"_s, Value(code)}, {u"NameModel"_s, Value(name)}});
        insert(u"SprCreator"_s, {{u"KodCreator"_s, Value(code)}, {u"NameCreator"_s, Value(name)}});
        insert(u"SprGroup"_s, {{u"IDGroup"_s, Value(code)}, {u"NameGroup"_s, Value(name)}});
    }
    TFInsertSpravWithKod entry;
    TFInsertSprav groupEntry;
    TFSprMat makes(dialogs_, *dm_, entry);
    // The makes and manufacturers windows share one coded entry dialog.
    TFSprCreator creators(dialogs_, *dm_, entry);
    TFSprGrMat groups(dialogs_, *dm_, groupEntry);
    const struct {
        DirectoryWindow *window;
        DataSet *table;
        QString nameField;
    } cases[] = {
        {&makes, &dm_->ADOTSprModel, u"NameModel"_s},
        {&creators, &dm_->ADOTSprCreator, u"NameCreator"_s},
        {&groups, &dm_->ADOTSprGroup, u"NameGroup"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window->objectName().toStdString());
        c.table->requery();
        c.window->show();
        // Key events reach the grid as they would in use only when its window is active.
        QApplication::setActiveWindow(c.window);
        DataGrid *grid = c.window->grid();
        grid->setFocus();
        grid->setCurrentColumn(grid->columnOf(c.nameField));
        // The search starts from the first row, "Лада".
        c.table->first();
        for (const QChar ch : u"Ни"_s) {
            // A key press with key code 0 and only text, like a typed character, is sent straight
            // to the grid.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(grid, &press);
        }
        EXPECT_FALSE(grid->isEditing());
        EXPECT_EQ(c.table->state(), DataSetState::Browse);
        // The typed "Ни" moved the current row to "Нива" without opening an editor or changing a
        // name.
        EXPECT_EQ(c.table->value(c.nameField).toString(), u"Нива"_s) << "found, not renamed";
        EXPECT_EQ(
            db().query(u"SELECT %1 FROM %2 ORDER BY %1"_s.arg(c.nameField, c.table->tableName())).rows.size(),
            2u);
        // Moves back to "Лада", which also shows the row was not renamed.
        EXPECT_TRUE(c.table->locate(c.nameField, {Value(u"Лада"_s)}));

        // F2 and Return each open the editor; Escape sent to the editor, which has the focus,
        // closes it again.
        for (const Qt::Key key : {Qt::Key_F2, Qt::Key_Return}) {
            QTest::keyClick(grid, key);
            EXPECT_TRUE(grid->isEditing()) << key;
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        c.window->hide();
    }
}

// ------------------------------------------------------------ the picker

TEST_F(Directories, DoubleClickOnAMakeClosesThePickerAcceptedWithThatRowCurrent) {
    // Makes coded 1 to 3, named "Марка 1" to "Марка 3".
    for (int i = 1; i <= 3; ++i)
        insert(u"SprModel"_s, {{u"KodModel"_s, Value(i)}, {u"NameModel"_s, Value(u"Марка %1"_s.arg(i))}});
    dm_->ADOTSprModel.requery();
    TFInsertSpravWithKod entry;
    TFSprMat window(dialogs_, *dm_, entry);
    // Gives the grid a size so the cell used below has a valid on-screen rectangle.
    window.resize(400, 300);

    int result = -1;
    // Runs inside exec, below: a click selects row 1, column 1, then a double click picks it.
    QTimer::singleShot(0, &window, [&window] {
        DataGrid *grid = window.grid();
        const QRect cell = grid->visualRect(grid->model()->index(1, 1));
        ASSERT_TRUE(cell.isValid());
        // The single click comes first so the row is current before the double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // If the double click failed to close the picker, rejecting it lets exec return so the
        // test can fail instead of hang.
        if (window.isVisible())
            window.reject(); // the test fails below, but must not hang
    });
    result = window.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    // Row 1 is "Марка 2", which stays the current row after the picker closes.
    EXPECT_EQ(dm_->ADOTSprModel.value(u"NameModel"_s).toString(), u"Марка 2"_s);
    // The double click picked the row without opening a cell editor.
    EXPECT_EQ(dm_->ADOTSprModel.state(), DataSetState::Browse) << "no editor was opened";
}

// ------------------------------------------------------------ organisation details

TEST_F(Directories, OrganisationFormStoresOnSaveAndDropsOnEscape) {
    TFSprFirm form(dialogs_, *dm_);
    form.show();
    DbEdit *inn = form.edit(u"INN"_s);
    ASSERT_NE(inn, nullptr);
    // A new database leaves the organisation name empty.
    EXPECT_EQ(form.edit(u"Name"_s)->text(), QString()) << "a new database leaves the details to the user";

    QTest::keyClicks(inn, u"7701234567"_s);
    // Commits the box's text to the record, as moving the focus away would.
    ASSERT_TRUE(inn->commit());                           // as leaving the box does
    // The KodShop box takes only a whole number, so "ab" is dropped; the value is left uncommitted
    // in the box, and saving still stores it.
    QTest::keyClicks(form.edit(u"KodShop"_s), u"12ab"_s); // a whole number only; still in the box when saved
    EXPECT_EQ(form.edit(u"KodShop"_s)->text(), u"12"_s);
    // Save stores the record and closes the form.
    form.saveButton()->click();
    EXPECT_FALSE(form.isVisible());
    const ResultSet stored = db().query(u"SELECT INN, KodShop FROM Firm"_s);
    EXPECT_EQ(stored.rows.at(0).at(0).toString(), u"7701234567"_s);
    EXPECT_EQ(stored.rows.at(0).at(1).toString(), u"12"_s);

    // Typed but not saved: Escape closes and the record keeps what was stored.
    form.show();
    QTest::keyClicks(form.edit(u"TEL"_s), u"123-45-67"_s);
    ASSERT_TRUE(form.edit(u"TEL"_s)->commit()); // as leaving the box does
    // The committed telephone number puts the record into Edit.
    EXPECT_EQ(dm_->ADOTFirm.state(), DataSetState::Edit);
    // Escape cancels the edit: the DataSet returns to Browse, and TEL is empty both in it and in
    // the database.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(dm_->ADOTFirm.state(), DataSetState::Browse);
    EXPECT_TRUE(dm_->ADOTFirm.value(u"TEL"_s).isNull());
    EXPECT_TRUE(db().query(u"SELECT TEL FROM Firm"_s).rows.at(0).at(0).isNull());
}

} // namespace
} // namespace mv
