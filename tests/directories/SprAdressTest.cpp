/*
 * Tests the address directory TFSprAdress, which keeps four independent lists (region, district,
 * settlement, street), each in its own table with add, rename, delete, choose and clear actions,
 * and all sharing one coded entry dialog. AddressDirectory builds the window for each engine,
 * SQLCipher and PostgreSQL, and drives additions, renames and deletes level by level through the
 * prompts and questions in Levels. AddressChoice seeds a few rows on SQLCipher and checks choosing
 * with Enter or a double click, how focus moves on through the levels, and how the dialog is
 * accepted or rejected. The entry dialog is answered by a zero-delay timer queued before the
 * action that opens it.
 */
#include "directories/SprAdress.h"
#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "directories/InsertSpravWithKod.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/IntegerBox.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"
#include "support/TestDatabases.h"
#include "support/TypeKeys.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::Engine;
using Answer = DialogService::Answer;
using Level = TFSprAdress::Level;

using test::typeKeys;

// One address level: its table and column names, used to build SQL, and the entry prompt and
// delete question expected for it.
struct LevelCase {
    Level level;
    const char *table;
    const char *code;
    const char *name;
    QString prompt;
    QString question;
};

// In level order; Levels[1], the district, is used alone by the single-level tests below.
const LevelCase Levels[] = {
    {Level::Region, "SprREG", "KodREG", "NameREG", u"Введите наименование региона"_s, u"Удалить регион?"_s},
    {Level::District, "SprRaion", "KodRaion", "NameRaion", u"Введите наименование района"_s,
     u"Удалить район?"_s},
    {Level::Settlement, "SprNasel", "KodNasel", "NameNasel", u"Введите наименование населенного пункта"_s,
     u"Удалить населенный пункт?"_s},
    {Level::Street, "SprStreet", "KodStreet", "NameStreet", u"Введите наименование улицы"_s,
     u"Удалить улицу?"_s},
};

class AddressDirectory : public ::testing::TestWithParam<Engine> {
protected:
    // The data module depends on the engine parameter, so it and the window are built here rather
    // than as members.
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        dm_ = &data_->dm();
        window_ = std::make_unique<TFSprAdress>(dialogs_, *dm_, entry_);
    }
    void TearDown() override {
        window_.reset();
        dialogs_.expectAllConsumed();
    }

    // Answers the next entry dialog: checks its caption and what it shows,
    // types a code and a name and presses "Ввести" (or "Отменить").
    void answerEntry(const QString &caption, const QString &shownCode, const QString &shownName,
                     const QString &code, const QString &name, bool accept = true) {
        // Captures the strings by value because the timer fires after this call returns.
        QTimer::singleShot(0, &entry_, [=, this] {
            ASSERT_TRUE(entry_.isVisible());
            EXPECT_EQ(entry_.windowTitle(), caption);
            // Checks what the dialog proposes before anything is typed: the code and the name
            // currently shown.
            EXPECT_EQ(entry_.codeBox()->text(), shownCode);
            EXPECT_EQ(entry_.nameEdit()->text(), shownName);
            // The code is set as text, so an empty string can be given to store no code.
            entry_.codeBox()->setText(code);
            entry_.nameEdit()->setText(name);
            (accept ? entry_.enterButton() : entry_.cancelButton())->click();
        });
    }

    // Rows ordered by code; with equal codes the order between them is not fixed by this query.
    ResultSet rows(const LevelCase &c) {
        const QString sql = u"SELECT %1, %2 FROM %3 ORDER BY %1"_s.arg(
            QString::fromLatin1(c.code), QString::fromLatin1(c.name), QString::fromLatin1(c.table));
        return dm_->ADOConnection()->query(sql);
    }

    std::unique_ptr<test::OpenDataModule> data_;
    TDMA *dm_ = nullptr;
    ScriptedDialogService dialogs_;
    // The one entry dialog that every level of the window uses.
    TFInsertSpravWithKod entry_;
    std::unique_ptr<TFSprAdress> window_;
};

TEST_P(AddressDirectory, EachListAddsRenamesAndDeletesThroughItsOwnPromptsAndQuestion) {
    for (const LevelCase &c : Levels) {
        SCOPED_TRACE(c.table);
        DataSet &table = window_->table(c.level);

        // "+" starts from code 0 and an empty name; the code left at 0 is
        // stored as 0, and two entries may share a code.
        entry_.nameEdit()->setText(u"от прошлого раза"_s);
        // The first addition is made with the button, the second by calling AddClick, so both
        // paths are covered.
        answerEntry(c.prompt, u"0"_s, QString(), u"0"_s, u"Первый"_s);
        window_->addButton(c.level)->click();
        answerEntry(c.prompt, u"0"_s, QString(), u"0"_s, u"Второй"_s);
        window_->AddClick(c.level);
        // Cancelling or an empty name adds nothing.
        answerEntry(c.prompt, u"0"_s, QString(), u"9"_s, u"Отменённый"_s, false);
        window_->AddClick(c.level);
        answerEntry(c.prompt, u"0"_s, QString(), u"9"_s, QString());
        window_->AddClick(c.level);
        ResultSet rs = rows(c);
        // Both rows are stored with code 0, as the duplicate code is allowed.
        ASSERT_EQ(rs.rows.size(), 2u);
        EXPECT_EQ(rs.rows[0][0].toInt(), 0);
        EXPECT_EQ(rs.rows[1][0].toInt(), 0);
        // The last row added is current, which the rename below works on.
        ASSERT_EQ(table.value(QString::fromLatin1(c.name)).toString(), u"Второй"_s);

        // "v" shows the current entry and stores the new code and name into
        // that same row.
        const Value id = table.value(0);
        answerEntry(c.prompt, u"0"_s, u"Второй"_s, u"77"_s, u"Переименованный"_s);
        window_->editButton(c.level)->click();
        EXPECT_EQ(table.value(0), id);
        EXPECT_EQ(table.recordCount(), 2);
        rs = rows(c);
        // Ordered by code, 0 then 77, so the renamed row is now second.
        EXPECT_EQ(rs.rows[1][0].toInt(), 77);
        EXPECT_EQ(rs.rows[1][1].toString(), u"Переименованный"_s);
        // An empty name renames nothing.
        answerEntry(c.prompt, u"77"_s, u"Переименованный"_s, u"5"_s, QString());
        window_->EditClick(c.level);
        EXPECT_EQ(rows(c).rows[1][0].toInt(), 77);

        // "-" asks the level's question; No keeps the entry.
        dialogs_.queueAnswer(Answer::No, c.question);
        window_->deleteButton(c.level)->click();
        EXPECT_EQ(rows(c).rows.size(), 2u);
        dialogs_.queueAnswer(Answer::Yes, c.question);
        window_->DeleteClick(c.level);
        rs = rows(c);
        ASSERT_EQ(rs.rows.size(), 1u);
        // Deleting removed the current, renamed row, leaving "Первый".
        EXPECT_EQ(rs.rows[0][1].toString(), u"Первый"_s);
    }
    // The lists are independent: each level stored only in its own table.
    EXPECT_EQ(dm_->ADOTSprREG.recordCount(), 1);
    EXPECT_EQ(dm_->ADOTSprStreet.recordCount(), 1);
}

TEST_P(AddressDirectory, AnEmptiedCodeIsStoredAsNone) {
    // The district level, used alone.
    const LevelCase &c = Levels[1];
    // An emptied code box stores NULL, not 0.
    answerEntry(c.prompt, u"0"_s, QString(), QString(), u"Без кода"_s);
    window_->AddClick(c.level);
    ResultSet rs = rows(c);
    ASSERT_EQ(rs.rows.size(), 1u);
    EXPECT_TRUE(rs.rows[0][0].isNull());

    answerEntry(c.prompt, u"0"_s, u"Без кода"_s, u"4"_s, u"С кодом"_s);
    // Renaming sets a code on the row stored without one.
    window_->EditClick(c.level);
    EXPECT_EQ(rows(c).rows[0][0].toInt(), 4);
    // And emptying the box again stores NULL.
    answerEntry(c.prompt, u"4"_s, u"С кодом"_s, QString(), u"Снова без кода"_s);
    window_->EditClick(c.level);
    EXPECT_TRUE(rows(c).rows[0][0].isNull());
}

TEST_P(AddressDirectory, RenameOnAnEmptyListAddsNothing) {
    // No answer is queued: opening the entry dialog here would block in exec.
    window_->EditClick(Level::District); // no dialog: nothing to rename
    EXPECT_TRUE(rows(Levels[1]).rows.empty());
}

// Adds seeded rows for choosing: two regions, one district, one settlement and two streets.
class AddressChoice : public AddressDirectory {
protected:
    void SetUp() override {
        AddressDirectory::SetUp();
        // Seeding is skipped if the base SetUp already failed, since dm_ may not be usable.
        if (HasFatalFailure())
            return;
        Database &db = *dm_->ADOConnection();
        db.insertRow(u"SprREG"_s, {{u"KodREG"_s, Value(63)}, {u"NameREG"_s, Value(u"Самарская обл"_s)}});
        db.insertRow(u"SprREG"_s, {{u"KodREG"_s, Value(73)}, {u"NameREG"_s, Value(u"Ульяновская обл"_s)}});
        db.insertRow(u"SprRaion"_s,
                     {{u"KodRaion"_s, Value(4)}, {u"NameRaion"_s, Value(u"Ставропольский"_s)}});
        db.insertRow(u"SprNasel"_s, {{u"KodNasel"_s, Value(8)}, {u"NameNasel"_s, Value(u"Тольятти"_s)}});
        db.insertRow(u"SprStreet"_s, {{u"KodStreet"_s, Value(12)}, {u"NameStreet"_s, Value(u"Ленина"_s)}});
        db.insertRow(u"SprStreet"_s, {{u"KodStreet"_s, Value(13)}, {u"NameStreet"_s, Value(u"Мира"_s)}});
        // The rows were written straight to the database, so each DataSet must requery to see
        // them.
        for (DataSet *ds : {&dm_->ADOTSprREG, &dm_->ADOTSprRaion, &dm_->ADOTSprNasel, &dm_->ADOTSprStreet})
            ds->requery();
    }
};

TEST_P(AddressChoice, EnterOrDoubleClickChoosesAndMovesTheFocusOnToTheHouse) {
    window_->show();
    // Focus checks need the window actually shown on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_EQ(window_->focusWidget(), window_->DBGridREG) << "the region list has the focus on opening";

    // Incremental search finds the second region; Enter chooses it.
    typeKeys(window_->DBGridREG, u"Уль"_s);
    QTest::keyClick(window_->DBGridREG, Qt::Key_Return);
    EXPECT_EQ(window_->KodREG->text(), u"73"_s);
    EXPECT_EQ(window_->NameREG->text(), u"Ульяновская обл"_s);
    // Choosing a level moves the focus on to the next level's list.
    EXPECT_EQ(window_->focusWidget(), window_->DBGridRaion);
    EXPECT_TRUE(window_->isVisible()) << "Enter in a list does not press a button";

    // The keypad Enter chooses just as Return does.
    QTest::keyClick(window_->DBGridRaion, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(window_->NameRaion->text(), u"Ставропольский"_s);
    EXPECT_EQ(window_->focusWidget(), window_->DBGridNasel);

    DataGrid *streets = window_->DBGridStreet;
    // Choosing the settlement, the one seeded "Тольятти", moves the focus to the streets.
    window_->ChooseClick(Level::Settlement);
    EXPECT_EQ(window_->focusWidget(), streets);
    const QRect second = streets->visualRect(streets->model()->index(1, 0));
    // A click selects row 1 and the double click chooses it: "Мира", coded 13, moving the focus on
    // to the house number.
    QTest::mouseClick(streets->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(streets->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(window_->KodStreet->text(), u"13"_s);
    EXPECT_EQ(window_->NameStreet->text(), u"Мира"_s);
    EXPECT_EQ(window_->focusWidget(), window_->Home);

    // A clear button forgets one level.
    window_->clearButton(Level::District)->click();
    EXPECT_EQ(window_->KodRaion->text(), u"0"_s);
    EXPECT_TRUE(window_->NameRaion->text().isEmpty());
    EXPECT_EQ(window_->NameREG->text(), u"Ульяновская обл"_s);
    window_->hide();
}

TEST_P(AddressChoice, OkAcceptsAndAnyOtherCloseRejects) {
    // Runs inside exec, below, so the dialog is open when the buttons are used.
    QTimer::singleShot(0, window_.get(), [this] {
        // Chooses the current street, the first row, "Ленина".
        window_->ChooseClick(Level::Street);
        typeKeys(window_->Home, u"5"_s);
        // Return in the house box does not accept the dialog.
        QTest::keyClick(window_->Home, Qt::Key_Return); // Enter in a box is no "ОК"
        EXPECT_TRUE(window_->isVisible());
        window_->Kv->setText(u"12"_s);
        window_->OK->click();
    });
    EXPECT_EQ(window_->exec(), QDialog::Accepted);
    EXPECT_EQ(window_->NameStreet->text(), u"Ленина"_s);
    EXPECT_EQ(window_->Home->text(), u"5"_s);

    // Closing the window any way but "ОК" rejects it.
    QTimer::singleShot(0, window_.get(), [this] { window_->close(); });
    EXPECT_EQ(window_->exec(), QDialog::Rejected);
    QTimer::singleShot(0, window_.get(), [this] { QTest::keyClick(window_.get(), Qt::Key_Escape); });
    EXPECT_EQ(window_->exec(), QDialog::Rejected);
    // The flat number set during the accepted run is still there after the two rejected runs.
    EXPECT_EQ(window_->Kv->text(), u"12"_s) << "the choice stays for the next use";
}

INSTANTIATE_TEST_SUITE_P(Engines, AddressDirectory, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });
// The choosing tests run on SQLCipher only.
INSTANTIATE_TEST_SUITE_P(Engines, AddressChoice, ::testing::Values(Engine::SQLCipher),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
