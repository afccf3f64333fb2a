/*
 * Checks the data-bound controls against a DataSet reached through a DataSource. DbEdit and DbText
 * follow the current record, and DbEdit goes empty and read-only once the set closes. DbEdit
 * writes only on commit, and Escape restores the stored text. A value the field refuses is
 * reported through the dialog service and stays in the box. DbDateEdit maps a null field to an
 * empty box and back, and DbLookupCombo shows the list entry whose key the field holds. The dialog
 * service is scripted, so every message a control raises is recorded in messages().
 */
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbText.h"

#include "GridTestData.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Member order matters: ds is built first so source receives a live pointer, and each test gets a
// fresh three-record set.
class DbControlsTest : public ::testing::Test {
protected:
    std::unique_ptr<DataSet> ds = test::documents(3);
    DataSource source{ds.get()};
    ScriptedDialogService dialogs;
};

TEST_F(DbControlsTest, EditAndLabelFollowTheCurrentRecord) {
    DbEdit edit(dialogs);
    DbText label{dialogs};
    edit.setDataField(&source, u"FIO"_s);
    label.setDataField(&source, u"Price"_s);
    EXPECT_EQ(edit.text(), u"Сидоров"_s);
    // The edit takes its length limit from the bound field, 20 for FIO.
    EXPECT_EQ(edit.maxLength(), 20);
    EXPECT_EQ(label.text(), ds->displayText(u"Price"_s));
    ds->next();
    EXPECT_EQ(edit.text(), u"Иванов"_s);
    EXPECT_EQ(label.text(), ds->displayText(u"Price"_s));
    // Closing the set clears the box and makes it read-only.
    ds->close();
    EXPECT_EQ(edit.text(), QString());
    EXPECT_TRUE(edit.isReadOnly());
}

TEST_F(DbControlsTest, EditWritesIntoTheRecordWhenCommittedAndEscapeRestores) {
    DbEdit edit(dialogs);
    edit.setDataField(&source, u"FIO"_s);
    edit.show();
    edit.setFocus();
    edit.selectAll();
    test::typeText(&edit, u"Орлов"_s);
    // Typing alone does not begin an edit; the set stays in Browse until a commit.
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), u"Сидоров"_s);

    edit.selectAll();
    test::typeText(&edit, u"Орлов"_s);
    // Return commits: the set enters Edit and holds the new value, but the row changes only after
    // post.
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(ds->value(u"FIO"_s).toString(), u"Орлов"_s);
    ds->post();
    EXPECT_EQ(ds->displayTextAt(0, ds->fieldIndex(u"FIO"_s)), u"Орлов"_s);
}

TEST_F(DbControlsTest, ARefusedValueIsShownAndKeptInTheBox) {
    // The refusal is shown in a box with one button, which the scripted service then acknowledges
    // instead of reporting it as unscripted.
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    DbEdit edit(dialogs);
    edit.setDataField(&source, u"No"_s);
    // "сто" is not a number for the numeric field No, so commit fails, the box keeps the text for
    // correction and the record still holds 100.
    edit.setText(u"сто"_s);
    edit.setModified(true);
    EXPECT_FALSE(edit.commit());
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(edit.text(), u"сто"_s);
    EXPECT_EQ(ds->value(u"No"_s).toInt(), 100);
}

TEST_F(DbControlsTest, DateEditShowsEmptyForNoDateAndWritesDates) {
    DbDateEdit date(dialogs);
    date.setDataField(&source, u"DateDoc"_s);
    // The first record's DateDoc is 1 March 2024, shown in dd.MM.yyyy form.
    EXPECT_EQ(date.shownDate(), QDate(2024, 3, 1));
    EXPECT_EQ(date.text(), u"01.03.2024"_s);

    date.setShownDate(QDate(2024, 5, 9));
    EXPECT_TRUE(date.commit());
    EXPECT_EQ(ds->value(u"DateDoc"_s).toDate(), QDate(2024, 5, 9));
    // An invalid QDate commits as a null field; after post the text is compared trimmed and
    // shownDate is invalid.
    date.setShownDate(QDate());
    EXPECT_TRUE(date.commit());
    EXPECT_TRUE(ds->value(u"DateDoc"_s).isNull());
    ds->post();
    EXPECT_EQ(date.text().trimmed(), QString());
    EXPECT_FALSE(date.shownDate().isValid());
}

TEST_F(DbControlsTest, ADateTypedIntoAnEmptyDateBoxIsWrittenOnLeavingAndItsCalendarOpensOnToday) {
    // Stores a null date first so the box starts empty and its calendar has to choose a default.
    ds->edit();
    ds->setValue(u"DateDoc"_s, Value());
    ds->post();
    QWidget window;
    window.resize(300, 100);
    auto *date = new DbDateEdit(dialogs, &window);
    auto *other = new QLineEdit(&window);
    other->move(0, 50);
    date->setDataField(&source, u"DateDoc"_s);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Typed with or without the dots, kept when the box is left.
    const struct {
        QString typed;
        QDate date;
    } cases[] = {{u"01.01.2025"_s, QDate(2025, 1, 1)}, {u"09052024"_s, QDate(2024, 5, 9)}};
    for (const auto &c : cases) {
        date->setFocus();
        // Focus may land on an inner child of the date edit, so keys go to the widget that
        // actually holds focus, which must be the edit or inside it.
        QWidget *box = QApplication::focusWidget();
        ASSERT_TRUE(date->isAncestorOf(box) || box == date);
        // Ctrl+A, Delete and Home empty the box and put the cursor at its start before typing.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClicks(box, c.typed);
        // Leaving the box is what writes: "09052024" and "01.01.2025" both end as field dates and
        // are shown again as dd.MM.yyyy.
        other->setFocus();
        EXPECT_EQ(ds->value(u"DateDoc"_s).toDate(), c.date) << c.typed.toStdString();
        EXPECT_EQ(date->shownDate(), c.date);
        EXPECT_EQ(date->text(), c.date.toString(u"dd.MM.yyyy"_s));
    }

    // Emptied and left: the field is emptied.
    date->setFocus();
    // Emptied the same way, but nothing is typed before leaving, so the field becomes null.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    other->setFocus();
    EXPECT_TRUE(ds->value(u"DateDoc"_s).isNull());

    // The calendar of the empty box opens on today.
    date->setFocus();
    // F4 opens the calendar, found as the application's active popup rather than through the box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto *calendar = popup->findChild<QCalendarWidget *>();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    EXPECT_EQ(calendar->monthShown(), QDate::currentDate().month());
    popup->close();
    // The whole sequence raised no message.
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DbControlsTest, LookupComboShowsTheListEntryOfTheKeyAndWritesTheChosenKey) {
    // The list set holds keys 100, 99 and 7 with their names; the combo looks up Kod and shows
    // Name.
    DataSet makes(u"Makes"_s);
    makes.setFieldDefs(
        {FieldDef::data(u"Kod"_s, FieldType::Long), FieldDef::data(u"Name"_s, FieldType::Text, 30)});
    makes.open();
    for (auto [kod, name] : {std::pair{100, u"ВАЗ"_s}, std::pair{99, u"ГАЗ"_s}, std::pair{7, u"КамАЗ"_s}}) {
        makes.append();
        makes.setValue(u"Kod"_s, kod);
        makes.setValue(u"Name"_s, name);
        makes.post();
    }
    DbLookupCombo combo(dialogs);
    combo.setListSource(&makes, u"Kod"_s, u"Name"_s);
    combo.setDataField(&source, u"No"_s); // the first record holds 100
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), u"ВАЗ"_s);
    // With codes shown, each entry is its key, a blank and its name.
    combo.setShowCode(true);
    EXPECT_EQ(combo.itemText(1), u"99 ГАЗ"_s);
    EXPECT_EQ(combo.currentText(), u"100 ВАЗ"_s);

    ds->next(); // holds 99
    EXPECT_EQ(combo.currentKey(), Value(99));
    // A key missing from the list leaves the combo with no current entry, index -1.
    ds->next(); // holds 98: not in the list
    EXPECT_EQ(combo.currentIndex(), -1);

    // Emitting activated as a user pick would makes the combo write entry 2's key, 7, into No and
    // put the set into Edit.
    Q_EMIT combo.activated(2);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(ds->value(u"No"_s).toInt(), 7);
    EXPECT_EQ(combo.currentText(), u"7 КамАЗ"_s);

    // A new list entry shows up at once.
    ds->post();
    // The combo follows rows appended to the list set, so a fourth entry appears without
    // rebinding.
    makes.append();
    makes.setValue(u"Kod"_s, 98);
    makes.setValue(u"Name"_s, u"УАЗ"_s);
    makes.post();
    EXPECT_EQ(combo.count(), 4);
}

} // namespace
} // namespace mv
