/*
 * Checks the blank registers in two layers. First come the pure rules: blankNumberValue reads a
 * number field, and checkBlankEntry checks a date, a series and a number range, then either names
 * the faulty field with its message or counts the blanks. Then a fixture opens a data module for
 * each storage engine and builds one shared entry dialog plus the received and remaining register
 * windows. It drives them through menu actions, dialog buttons and the grid's cell editor. Prompts
 * go through a scripted dialog service whose queued answers must all be used by teardown, and
 * results are read back by SQL from each window's own table.
 */
#include "database/DMAuto.h"
#include "platform/data/DataSet.h"
#include "platform/ui/CalculatorEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateBox.h"
#include "printing/BlankRange.h"
#include "printing/InputSchet.h"
#include "printing/InsInputOs.h"
#include "printing/Ost.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Answer = DialogService::Answer;
using Field = BlankEntryCheck::Field;
using test::Engine;

// ------------------------------------------------------------ the count rule

TEST(BlankRange, NumbersAreDecimalDigitsReadWithTheirLeadingZeros) {
    struct Case {
        QString text;
        std::optional<int> value;
    };
    // Only ASCII decimal digits count, from one to eight of them, with leading zeros kept in the
    // value read. 00000000 and 99999999 bound the range. Nine digits, signs, spaces, a decimal
    // point, letters or digits of other scripts give nullopt.
    const Case cases[] = {
        {u"0001"_s, 1},
        {u"100"_s, 100},
        {u"00000000"_s, 0},
        {u"99999999"_s, 99999999},
        {u""_s, std::nullopt},
        {u" 12"_s, std::nullopt},
        {u"12 "_s, std::nullopt},
        {u"1 2"_s, std::nullopt},
        {u"12а"_s, std::nullopt},
        {u"-5"_s, std::nullopt},
        {u"+5"_s, std::nullopt},
        {u"1.5"_s, std::nullopt},
        {u"123456789"_s, std::nullopt},
        {u"١٢"_s, std::nullopt}, // digits of another script
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(blankNumberValue(c.text), c.value);
    }
}

TEST(BlankRange, AnEntryIsCountedOrRefusedNamingTheField) {
    const QDate day(2024, 3, 15);
    struct Case {
        const char *name;
        BlankEntry entry;
        Field field;
        QString message;
        int count;
    };
    // Each case carries a single fault, so the expected field and message identify it. The count
    // is to minus from plus one: 0001 to 0100 gives 100, one blank gives 1, and 98 to 0102 gives
    // 5, since the two numbers may differ in width. A series may be empty but not longer than five
    // characters. A "to" number below "from" is blamed on the To field.
    const Case cases[] = {
        {"leading zeros", {day, u"АБ"_s, u"0001"_s, u"0100"_s}, Field::None, {}, 100},
        {"one blank", {day, u"АБ"_s, u"0500"_s, u"0500"_s}, Field::None, {}, 1},
        {"no series", {day, u""_s, u"7"_s, u"9"_s}, Field::None, {}, 3},
        {"widest range", {day, u"ВВВВВ"_s, u"00000000"_s, u"99999999"_s}, Field::None, {}, 100000000},
        {"different widths", {day, u"А"_s, u"98"_s, u"0102"_s}, Field::None, {}, 5},
        {"no date", {QDate(), u"А"_s, u"1"_s, u"2"_s}, Field::Date, u"Укажите дату"_s, 0},
        {"series too long",
         {day, u"АБВГДЕ"_s, u"1"_s, u"2"_s},
         Field::Series,
         u"Серия длиннее 5 символов"_s,
         0},
        {"from empty", {day, u"А"_s, u""_s, u"2"_s}, Field::From, u"Укажите номер «№ с»"_s, 0},
        {"from with a letter",
         {day, u"А"_s, u"12О"_s, u"200"_s},
         Field::From,
         u"Номер «№ с» должен состоять только из цифр"_s,
         0},
        {"from with a blank",
         {day, u"А"_s, u"1 2"_s, u"200"_s},
         Field::From,
         u"Номер «№ с» должен состоять только из цифр"_s,
         0},
        {"from too long",
         {day, u"А"_s, u"123456789"_s, u"2"_s},
         Field::From,
         u"Номер «№ с» длиннее 8 цифр"_s,
         0},
        {"to empty", {day, u"А"_s, u"1"_s, u""_s}, Field::To, u"Укажите номер «№ по»"_s, 0},
        {"to with a letter",
         {day, u"А"_s, u"1"_s, u"2x"_s},
         Field::To,
         u"Номер «№ по» должен состоять только из цифр"_s,
         0},
        {"to too long",
         {day, u"А"_s, u"1"_s, u"000000002"_s},
         Field::To,
         u"Номер «№ по» длиннее 8 цифр"_s,
         0},
        {"reversed",
         {day, u"А"_s, u"0100"_s, u"0099"_s},
         Field::To,
         u"Номер «№ по» меньше номера «№ с»"_s,
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BlankEntryCheck check = checkBlankEntry(c.entry);
        EXPECT_EQ(check.field, c.field);
        EXPECT_EQ(check.message, c.message);
        // accepted() holds exactly when no field is named, so the count is compared only then.
        EXPECT_EQ(check.accepted(), c.field == Field::None);
        if (check.accepted()) {
            EXPECT_EQ(check.count, c.count);
        }
    }
}

// ------------------------------------------------------------ the windows

class BlankRegisters : public ::testing::TestWithParam<Engine> {
protected:
    // The data module comes first because all three widgets take dm(). The entry dialog comes
    // before the register windows because each window takes a reference to it.
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        entry_ = std::make_unique<TFInsInputOs>(dialogs_, dm());
        received_ = std::make_unique<TFInputSchet>(dialogs_, dm(), *entry_);
        remaining_ = std::make_unique<TFOst>(dialogs_, dm(), *entry_);
    }
    void TearDown() override {
        // The windows go before the dialog they refer to. After that, the scripted service checks
        // that every queued answer was used.
        remaining_.reset();
        received_.reset();
        entry_.reset();
        dialogs_.expectAllConsumed();
    }

    TDMA &dm() { return data_->dm(); }

    // Rows of a table as "Date Ser NoS NoPo KolVo", by key.
    QStringList rows(const QString &table, const QString &key) {
        // The query goes through the database rather than the windows' table objects, so it shows
        // the stored rows in key order.
        const ResultSet rs =
            data_->db().query(u"SELECT Date, Ser, NoS, NoPo, KolVo FROM %1 ORDER BY %2"_s.arg(table, key));
        QStringList out;
        for (const auto &row : rs.rows)
            out << u"%1 %2 %3 %4 %5"_s.arg(row[0].toDate().toString(u"dd.MM.yyyy"_s), row[1].toString(),
                                           row[2].toString(), row[3].toString(), row[4].toString());
        return out;
    }

    // Runs "Добавить" of `window`; `fill` acts on the open entry dialog.
    void add(BlankList &window, const std::function<void(TFInsInputOs &)> &fill) {
        // The add action is expected to run the entry dialog's own event loop and return only
        // after the dialog closes. A zero-delay timer tied to the dialog therefore fires inside
        // that loop, and ran proves it did.
        bool ran = false;
        QTimer::singleShot(0, entry_.get(), [this, &fill, &ran] {
            ran = true;
            EXPECT_TRUE(entry_->isVisible());
            fill(*entry_);
            // If fill left the dialog open, it is cancelled so that trigger can return.
            if (entry_->isVisible())
                entry_->cancelButton()->click();
        });
        window.addAction()->trigger();
        EXPECT_TRUE(ran);
    }
    static void type(TFInsInputOs &d, const QString &series, const QString &from, const QString &to) {
        // Fills only the three text fields; setting the date is left to the caller.
        d.seriesEdit()->setText(series);
        d.fromEdit()->setText(from);
        d.toEdit()->setText(to);
    }

    // This is declared before the other members, so the scripted service outlives the widgets when
    // the fixture is destroyed.
    ScriptedDialogService dialogs_;
    std::unique_ptr<test::OpenDataModule> data_;
    std::unique_ptr<TFInsInputOs> entry_;
    std::unique_ptr<TFInputSchet> received_;
    std::unique_ptr<TFOst> remaining_;
};

TEST_P(BlankRegisters, WindowsShowTheirHeadingsTitlesEditorsAndMenu) {
    struct Case {
        BlankList *window;
        QString caption;
        QString heading;
    };
    // Both register windows must share one setup. Each has a stay-on-top flag and five grid
    // columns bound to Date, Ser, NoS, NoPo and KolVo, with a calendar editor on the date and a
    // calculator on the count. Editing is enabled, and the menu holds exactly Добавить, Удалить
    // and Закрыть in that order.
    const Case cases[] = {
        {received_.get(), u"Получено справок-счетов"_s, u"Список полученных справок счетов"_s},
        {remaining_.get(), u"Остатки"_s, u"Список оставшихся справок счетов"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(c.window->windowTitle(), c.caption);
        EXPECT_EQ(c.window->heading()->text(), c.heading);
        EXPECT_TRUE(c.window->windowFlags() & Qt::WindowStaysOnTopHint);
        const DataGrid *grid = c.window->grid();
        ASSERT_EQ(grid->gridColumnCount(), 5);
        const QStringList titles = {u"Дата"_s, u"Справки|Серия"_s, u"Справки|№ с"_s, u"Справки|№ по"_s,
                                    u"Справки|Кол-во"_s};
        const QStringList fields = {u"Date"_s, u"Ser"_s, u"NoS"_s, u"NoPo"_s, u"KolVo"_s};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(grid->columnTitle(i), titles[i]);
            EXPECT_EQ(grid->columns()[static_cast<std::size_t>(i)].field, fields[i]);
        }
        EXPECT_EQ(grid->columns()[0].editor, DataGridColumn::Editor::Calendar);
        EXPECT_EQ(grid->columns()[4].editor, DataGridColumn::Editor::Calculator);
        EXPECT_TRUE(grid->editingEnabled());
        QStringList items;
        for (const QAction *a : c.window->menuBar()->actions())
            items << a->text();
        EXPECT_EQ(items, (QStringList{u"Добавить"_s, u"Удалить"_s, u"Закрыть"_s}));
    }
    EXPECT_EQ(entry_->windowTitle(), u"Ввод"_s);
}

TEST_P(BlankRegisters, AddStoresTheNumbersAsTypedInTheWindowsOwnTable) {
    const QDate day(2024, 3, 15);
    add(*received_, [&](TFInsInputOs &d) {
        // The received window opens the shared dialog with the Input target and the remaining
        // window with Ost, so one dialog writes to either table.
        EXPECT_EQ(d.target(), TFInsInputOs::Target::Input);
        d.dateBox()->setDate(day);
        type(d, u"АБ"_s, u"0001"_s, u"0100"_s);
        d.enterButton()->click();
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.target(), TFInsInputOs::Target::None) << "the target is cleared after the entry";
    });
    // The numbers are stored as typed, leading zeros included, and 0001 to 0100 gives KolVo 100.
    EXPECT_EQ(rows(u"InputSchet"_s, u"IDInput"_s), QStringList{u"15.03.2024 АБ 0001 0100 100"_s});
    // Nothing reaches the other window's table.
    EXPECT_TRUE(rows(u"Ost"_s, u"IDOst"_s).isEmpty());
    // The table object behind the window sees the new record as well.
    EXPECT_EQ(dm().ADOTInputSchet.recordCount(), 1);

    // The next use starts empty, on the date, with the date of the last use.
    add(*remaining_, [&](TFInsInputOs &d) {
        EXPECT_EQ(d.target(), TFInsInputOs::Target::Ost);
        EXPECT_TRUE(d.seriesEdit()->text().isEmpty());
        EXPECT_TRUE(d.fromEdit()->text().isEmpty());
        EXPECT_TRUE(d.toEdit()->text().isEmpty());
        EXPECT_EQ(d.dateBox()->date(), day);
        // Focus starts in the date box's line edit.
        EXPECT_EQ(d.focusWidget(), d.dateBox()->lineEdit());
        type(d, u"АБ"_s, u"0500"_s, u"0500"_s);
        d.enterButton()->click();
    });
    // The one-blank range 0500 to 0500 stores a count of 1.
    EXPECT_EQ(rows(u"Ost"_s, u"IDOst"_s), QStringList{u"15.03.2024 АБ 0500 0500 1"_s});

    // "Отменить" stores nothing.
    add(*remaining_, [&](TFInsInputOs &d) {
        type(d, u"В"_s, u"1"_s, u"2"_s);
        d.cancelButton()->click();
    });
    // After the cancel, both tables still hold their single earlier rows.
    EXPECT_EQ(rows(u"Ost"_s, u"IDOst"_s).size(), 1);
    EXPECT_EQ(rows(u"InputSchet"_s, u"IDInput"_s).size(), 1);
}

TEST_P(BlankRegisters, RefusedEntriesAreNamedAndKeptForCorrection) {
    // enterRange is called directly so that its false result can be checked. Each refusal must
    // show a warning with the expected text, keep every typed field and the Input target, and move
    // focus to the faulty field.
    add(*received_, [&](TFInsInputOs &d) {
        struct Case {
            QString from, to;
            bool clearDate;
            QString message;
            QLineEdit *focus;
        };
        const Case cases[] = {
            {u"12a"_s, u"20"_s, false, u"Номер «№ с» должен состоять только из цифр"_s, d.fromEdit()},
            {u"12"_s, u"2 0"_s, false, u"Номер «№ по» должен состоять только из цифр"_s, d.toEdit()},
            {u"0100"_s, u"0099"_s, false, u"Номер «№ по» меньше номера «№ с»"_s, d.toEdit()},
            {u"1"_s, u"2"_s, true, u"Укажите дату"_s, d.dateBox()->lineEdit()},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.message.toStdString());
            // Setting an invalid QDate clears the date for the last case.
            d.dateBox()->setDate(c.clearDate ? QDate() : QDate(2024, 1, 9));
            type(d, u"СЕР"_s, c.from, c.to);
            // The Ok answer is queued with the message the refusal must show, which dismisses the
            // warning.
            dialogs_.queueAnswer(Answer::Ok, c.message);
            EXPECT_FALSE(d.enterRange());
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.seriesEdit()->text(), u"СЕР"_s);
            EXPECT_EQ(d.fromEdit()->text(), c.from);
            EXPECT_EQ(d.toEdit()->text(), c.to);
            EXPECT_EQ(d.focusWidget(), c.focus);
            EXPECT_EQ(d.target(), TFInsInputOs::Target::Input);
        }
        // The series and the numbers cannot be typed longer than their columns.
        d.seriesEdit()->setText(u"АБВГДЕЖ"_s);
        d.fromEdit()->setText(u"1234567890"_s);
        // Even setText is cut to the limits, not only typing: seven letters keep five and ten
        // digits keep eight.
        EXPECT_EQ(d.seriesEdit()->text(), u"АБВГД"_s);
        EXPECT_EQ(d.fromEdit()->text(), u"12345678"_s);
    });
    EXPECT_TRUE(rows(u"InputSchet"_s, u"IDInput"_s).isEmpty());
    // There is exactly one prompt per refused case, and the first one is a warning, not an error.
    ASSERT_EQ(dialogs_.calls().size(), 4u);
    EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Warning);
}

TEST_P(BlankRegisters, DatabaseErrorIsShownAndTheDialogStaysOpen) {
    dm().ADOTOst.close(); // the table object can no longer take a record
    add(*remaining_, [&](TFInsInputOs &d) {
        type(d, u"А"_s, u"1"_s, u"5"_s);
        // No answer is queued for the single-button error box, so the service is told to
        // acknowledge such boxes itself.
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
        EXPECT_FALSE(d.enterRange());
        // The failed insert leaves the dialog open with the typed numbers, and shows exactly one
        // error with non-empty text.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.toEdit()->text(), u"5"_s);
        ASSERT_EQ(dialogs_.calls().size(), 1u);
        EXPECT_EQ(dialogs_.calls()[0].kind, DialogService::Kind::Error);
        EXPECT_FALSE(dialogs_.calls()[0].text.isEmpty());
    });
    // The table object is reopened before the check. The query confirms that no row reached the
    // database.
    dm().ADOTOst.open();
    EXPECT_TRUE(rows(u"Ost"_s, u"IDOst"_s).isEmpty());
}

TEST_P(BlankRegisters, DeleteAsksAndOnlyYesDeletes) {
    for (const QString &no : {u"0001"_s, u"0002"_s}) {
        add(*received_, [&](TFInsInputOs &d) {
            d.dateBox()->setDate(QDate(2024, 5, 1));
            type(d, u"А"_s, no, no);
            d.enterButton()->click();
        });
    }
    // Delete acts on the current record, so the cursor is put on the first row, 0001. The No
    // answer leaves both rows, and the Yes answer removes only that row.
    dm().ADOTInputSchet.first();
    dialogs_.queueAnswer(Answer::No, u"Удалить?"_s);
    received_->deleteAction()->trigger();
    EXPECT_EQ(rows(u"InputSchet"_s, u"IDInput"_s).size(), 2);
    dialogs_.queueAnswer(Answer::Yes, u"Удалить?"_s);
    received_->deleteAction()->trigger();
    EXPECT_EQ(rows(u"InputSchet"_s, u"IDInput"_s), QStringList{u"01.05.2024 А 0002 0002 1"_s});
}

TEST_P(BlankRegisters, CountEditedInTheGridIsStoredAsEdited) {
    add(*remaining_, [&](TFInsInputOs &d) {
        d.dateBox()->setDate(QDate(2024, 5, 1));
        type(d, u"А"_s, u"10"_s, u"19"_s);
        d.enterButton()->click();
    });
    DataGrid *grid = remaining_->grid();
    const QModelIndex count = grid->model()->index(0, grid->columnOf(u"KolVo"_s));
    ASSERT_TRUE(grid->model()->flags(count) & Qt::ItemIsEditable);
    // setData on the KolVo cell replaces the counted 10 with 7, and post writes it, so the stored
    // count no longer has to match the range.
    ASSERT_TRUE(grid->model()->setData(count, u"7"_s, Qt::EditRole));
    dm().ADOTOst.post();
    EXPECT_EQ(rows(u"Ost"_s, u"IDOst"_s), QStringList{u"01.05.2024 А 10 19 7"_s});
}

TEST_P(BlankRegisters, TheCountCellsCalculatorPutsItsResultIntoTheCell) {
    add(*remaining_, [&](TFInsInputOs &d) {
        d.dateBox()->setDate(QDate(2024, 5, 1));
        type(d, u"А"_s, u"10"_s, u"19"_s);
        d.enterButton()->click();
    });
    // The entry keeps its counted range.
    EXPECT_EQ(rows(u"Ost"_s, u"IDOst"_s), QStringList{u"01.05.2024 А 10 19 10"_s});

    remaining_->show();
    DataGrid *grid = remaining_->grid();
    const QModelIndex count = grid->model()->index(0, grid->columnOf(u"KolVo"_s));
    grid->setCurrentIndex(count);
    // The item view's edit(index) opens the cell editor, which for KolVo is a CalculatorEdit set
    // as the index widget.
    static_cast<QAbstractItemView *>(grid)->edit(count);
    auto *edit = qobject_cast<CalculatorEdit *>(grid->indexWidget(count));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), u"10"_s);
    edit->dropDownAction()->trigger();
    CalculatorPopup *calculator = edit->calculator();
    ASSERT_TRUE(calculator->isVisible());
    EXPECT_EQ(calculator->display(), u"10"_s); // it starts on the cell's count
    // 10 × 4 − 2 comes to 38; the edit receives the result only on "=".
    for (const QString &key : {u"*"_s, u"4"_s, u"-"_s, u"2"_s})
        calculator->button(key)->click();
    EXPECT_EQ(edit->text(), u"10"_s); // nothing before "="
    calculator->button(u"="_s)->click();
    EXPECT_FALSE(calculator->isVisible());
    EXPECT_EQ(edit->text(), u"38"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents(); // the cell editor commits and closes after the key
    // If the commit left the table still editing, post stores the value; otherwise it is already
    // stored.
    if (dm().ADOTOst.state() != DataSetState::Browse)
        dm().ADOTOst.post();
    EXPECT_EQ(rows(u"Ost"_s, u"IDOst"_s), QStringList{u"01.05.2024 А 10 19 38"_s});

    // "C" starts afresh; a division by zero shows the error and hands nothing over.
    static_cast<QAbstractItemView *>(grid)->edit(count);
    edit = qobject_cast<CalculatorEdit *>(grid->indexWidget(count));
    ASSERT_NE(edit, nullptr);
    edit->showCalculator();
    calculator = edit->calculator();
    // After C, 7 / 0 = keeps the calculator open and leaves 38 in the edit. A second C starts
    // over, and 12 is handed over.
    for (const QString &key : {u"C"_s, u"7"_s, u"/"_s, u"0"_s, u"="_s})
        calculator->button(key)->click();
    EXPECT_TRUE(calculator->isVisible());
    EXPECT_EQ(edit->text(), u"38"_s);
    for (const QString &key : {u"C"_s, u"1"_s, u"2"_s, u"="_s})
        calculator->button(key)->click();
    EXPECT_EQ(edit->text(), u"12"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents(); // the cell editor commits and closes after the key
    if (dm().ADOTOst.state() != DataSetState::Browse)
        dm().ADOTOst.post();
    EXPECT_EQ(rows(u"Ost"_s, u"IDOst"_s), QStringList{u"01.05.2024 А 10 19 12"_s});
}

// Every fixture test runs once per engine, and each instance is named by engineLabel.
INSTANTIATE_TEST_SUITE_P(Engines, BlankRegisters, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
