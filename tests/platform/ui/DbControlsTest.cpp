#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbText.h"

#include "GridTestData.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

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
    EXPECT_EQ(edit.maxLength(), 20);
    EXPECT_EQ(label.text(), ds->displayText(u"Price"_s));
    ds->next();
    EXPECT_EQ(edit.text(), u"Иванов"_s);
    EXPECT_EQ(label.text(), ds->displayText(u"Price"_s));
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
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_EQ(edit.text(), u"Сидоров"_s);

    edit.selectAll();
    test::typeText(&edit, u"Орлов"_s);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(ds->value(u"FIO"_s).toString(), u"Орлов"_s);
    ds->post();
    EXPECT_EQ(ds->displayTextAt(0, ds->fieldIndex(u"FIO"_s)), u"Орлов"_s);
}

TEST_F(DbControlsTest, ARefusedValueIsShownAndKeptInTheBox) {
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    DbEdit edit(dialogs);
    edit.setDataField(&source, u"No"_s);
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
    EXPECT_EQ(date.shownDate(), QDate(2024, 3, 1));
    EXPECT_EQ(date.text(), u"01.03.2024"_s);

    date.setShownDate(QDate(2024, 5, 9));
    EXPECT_TRUE(date.commit());
    EXPECT_EQ(ds->value(u"DateDoc"_s).toDate(), QDate(2024, 5, 9));
    date.setShownDate(QDate());
    EXPECT_TRUE(date.commit());
    EXPECT_TRUE(ds->value(u"DateDoc"_s).isNull());
    ds->post();
    EXPECT_EQ(date.text().trimmed(), QString());
    EXPECT_FALSE(date.shownDate().isValid());
}

TEST_F(DbControlsTest, LookupComboShowsTheListEntryOfTheKeyAndWritesTheChosenKey) {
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
    combo.setShowCode(true);
    EXPECT_EQ(combo.itemText(1), u"99 ГАЗ"_s);
    EXPECT_EQ(combo.currentText(), u"100 ВАЗ"_s);

    ds->next(); // holds 99
    EXPECT_EQ(combo.currentKey(), Value(99));
    ds->next(); // holds 98: not in the list
    EXPECT_EQ(combo.currentIndex(), -1);

    Q_EMIT combo.activated(2);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    EXPECT_EQ(ds->value(u"No"_s).toInt(), 7);
    EXPECT_EQ(combo.currentText(), u"7 КамАЗ"_s);

    // A new list entry shows up at once.
    ds->post();
    makes.append();
    makes.setValue(u"Kod"_s, 98);
    makes.setValue(u"Name"_s, u"УАЗ"_s);
    makes.post();
    EXPECT_EQ(combo.count(), 4);
}

} // namespace
} // namespace mv
