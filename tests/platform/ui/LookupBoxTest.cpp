/*
 * Tests LookupBox, which shows the text of the entry chosen by an integer key and takes a key back
 * from typed text or from the list. It also covers the box's optional inner buttons and a list
 * read from a live model, and TextChoiceBox, whose choices are kept apart from its text. Key 0
 * means no entry throughout.
 */
#include "platform/ui/LookupBox.h"
#include "platform/ui/TextChoiceBox.h"
#include "support/TypeKeys.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::typeKeyCodes;

class LookupBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.setItems({{1, u"TOYOTA Camry"_s}, {2, u"ВАЗ 2107"_s}, {7, u"FORD Focus"_s}});
    }
    // Selecting all and pressing Delete empties the box first, so the typed text replaces what was
    // there instead of being added to it.
    void type(const QString &text) {
        box.lineEdit()->selectAll();
        QTest::keyClick(box.lineEdit(), Qt::Key_Delete);
        typeKeyCodes(box.lineEdit(), text);
    }
    LookupBox box;
};

TEST_F(LookupBoxTest, KeyChoosesTheShownText) {
    EXPECT_EQ(box.key(), 0);
    EXPECT_EQ(box.text(), QString());
    QSignalSpy keys(&box, &LookupBox::keyChanged);
    box.setKey(2);
    EXPECT_EQ(box.text(), u"ВАЗ 2107"_s);
    EXPECT_EQ(box.key(), 2);
    box.setKey(0);
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(box.key(), 0);
    // Two keyChanged signals: one for 2 and one for going back to 0.
    EXPECT_EQ(keys.count(), 2);
}

TEST_F(LookupBoxTest, KeyMissingFromTheListShowsNothingButIsKept) {
    box.setKey(42);
    EXPECT_EQ(box.text(), QString());
    EXPECT_EQ(box.key(), 42);
}

TEST_F(LookupBoxTest, TypedTextChoosesAMatchingEntryOrNone) {
    // Matching ignores case: "ford focus" picks key 7.
    type(u"ford focus"_s);
    EXPECT_EQ(box.key(), 7);
    type(u"FORD Mondeo"_s);
    EXPECT_EQ(box.key(), 0);
    EXPECT_EQ(box.text(), u"FORD Mondeo"_s);
    box.setKey(1);
    box.setText(u"Лада Нива"_s); // as typed: no entry, no key
    EXPECT_EQ(box.key(), 0);
    box.setKey(1);
    box.setText(u"TOYOTA Camry"_s);
    EXPECT_EQ(box.key(), 1);
}

TEST_F(LookupBoxTest, EntryPickedFromTheListSetsItsKey) {
    // Two entries with the same text: the key comes from the picked row, 4, not from the first
    // entry with that text, 3.
    box.setItems({{3, u"Same"_s}, {4, u"Same"_s}});
    box.setCurrentIndex(1);
    Q_EMIT box.activated(1);
    EXPECT_EQ(box.key(), 4);
}

TEST_F(LookupBoxTest, ButtonsInsideTheBoxAreOptionalAndSignal) {
    const auto shownButtons = [this] {
        int n = 0;
        // The buttons are QToolButton children of the line edit; isVisibleTo counts those shown
        // while the box is shown, and none are shown by default.
        for (const QToolButton *b : box.lineEdit()->findChildren<QToolButton *>())
            n += b->isVisibleTo(&box) ? 1 : 0;
        return n;
    };
    box.show();
    EXPECT_EQ(shownButtons(), 0);
    box.setEllipsisButtonVisible(true);
    box.setMinusButtonVisible(true);
    EXPECT_EQ(shownButtons(), 2);
    QSignalSpy ellipsis(&box, &LookupBox::ellipsisClicked);
    QSignalSpy minus(&box, &LookupBox::minusClicked);
    // The minus button is found by its default action, and a click on it must emit only
    // minusClicked.
    for (QToolButton *b : box.lineEdit()->findChildren<QToolButton *>())
        if (b->defaultAction() == box.minusAction())
            b->click();
    EXPECT_EQ(minus.count(), 1);
    EXPECT_EQ(ellipsis.count(), 0);
    box.ellipsisAction()->trigger();
    EXPECT_EQ(ellipsis.count(), 1);
}

TEST_F(LookupBoxTest, LiveListKeepsTheTextWhenReRead) {
    QStandardItemModel model(0, 3);
    // clear() also drops the column count, so it is set again; the key goes in the EditRole of
    // column 1 and the text in column 2, the columns given to setListModel.
    const auto fill = [&model](const QList<std::pair<int, QString>> &rows) {
        model.clear();
        model.setColumnCount(3);
        for (const auto &[key, name] : rows) {
            auto *k = new QStandardItem;
            k->setData(key, Qt::EditRole);
            model.appendRow({new QStandardItem(u"x"_s), k, new QStandardItem(name)});
        }
    };
    fill({{10, u"Красный"_s}, {11, u"Белый"_s}});
    box.setListModel(&model, 1, 2);
    box.setKey(11);
    EXPECT_EQ(box.text(), u"Белый"_s);
    // Refilling the model after setListModel keeps both the shown text and the key, and the new
    // row 12 can then be chosen.
    fill({{10, u"Красный"_s}, {11, u"Белый"_s}, {12, u"Синий"_s}});
    EXPECT_EQ(box.text(), u"Белый"_s);
    EXPECT_EQ(box.key(), 11);
    box.setKey(12);
    EXPECT_EQ(box.text(), u"Синий"_s);
}

TEST(TextChoiceBox, ChoicesNeverTouchTheText) {
    TextChoiceBox box;
    box.setText(u"ГИБДД г. Москвы"_s);
    box.setChoices({u"МРЭО"_s, u"ГИБДД"_s});
    EXPECT_EQ(box.text(), u"ГИБДД г. Москвы"_s);
    EXPECT_EQ(box.choices(), (QStringList{u"МРЭО"_s, u"ГИБДД"_s}));
    // An empty string is kept as a choice of its own.
    box.addChoice(QString());
    EXPECT_EQ(box.choices().size(), 3);
    box.clearChoices();
    EXPECT_TRUE(box.choices().isEmpty());
    EXPECT_EQ(box.text(), u"ГИБДД г. Москвы"_s);
    box.clearAll();
    EXPECT_EQ(box.text(), QString());
}

TEST(TextChoiceBox, EnterDoesNotAddTheTypedTextToTheChoices) {
    TextChoiceBox box;
    box.setChoices({u"МРЭО"_s});
    typeKeyCodes(&box, u"Новый"_s);
    // Return keeps the typed text but leaves the single choice as it was.
    QTest::keyClick(&box, Qt::Key_Return);
    EXPECT_EQ(box.text(), u"Новый"_s);
    EXPECT_EQ(box.choices(), QStringList{u"МРЭО"_s});
}

} // namespace
} // namespace mv
