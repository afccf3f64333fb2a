/*
 * Checks IntegerBox, a text box for an optional whole number within a range, and SpinField,
 * stepped with the arrow keys. Keys are typed through QTest, leaving the box is simulated with a
 * direct FocusOut event, and value() is nullopt while the text holds no number in range.
 */
#include "platform/ui/IntegerBox.h"
#include "platform/ui/SpinField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

TEST(IntegerBox, TakesOnlyWholeNumbersInRangeAndMayBeEmpty) {
    // Keys that cannot form a number in range are dropped: letters, a comma, and a minus when the
    // minimum is 0. Typing "1000" against a maximum of 100 ends as 100, and a lone minus is shown
    // but gives no value.
    const struct {
        qint64 min, max;
        QString typed, shown;
        std::optional<qint64> value;
    } cases[] = {
        {0, 2147483647, u"12a3"_s, u"123"_s, 123},
        {0, 2147483647, u"-5"_s, u"5"_s, 5},
        {0, 2147483647, u"1,5"_s, u"15"_s, 15},
        {0, 2147483647, u""_s, u""_s, std::nullopt},
        {-100, 100, u"-42"_s, u"-42"_s, -42},
        {-100, 100, u"-"_s, u"-"_s, std::nullopt},
        {0, 100, u"1000"_s, u"100"_s, 100},
        {10, 99, u"5"_s, u"5"_s, std::nullopt}, // may still grow into range
    };
    for (const auto &c : cases) {
        IntegerBox box;
        box.setRange(c.min, c.max);
        QTest::keyClicks(&box, c.typed);
        EXPECT_EQ(box.text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(box.value(), c.value) << c.typed.toStdString();
    }
}

TEST(IntegerBox, ABoxLeftHoldingNoNumberIsEmptied) {
    // Leaving the box empties text that is not a number in range and reports nullopt once through
    // valueEdited. A box with a minimum of 0 never took the minus, so it has nothing to empty and
    // sends nothing.
    const struct {
        qint64 min, max;
        QString typed, left;
        bool emptied; // by leaving the box
    } cases[] = {
        {-100, 100, u"-"_s, u""_s, true},
        {10, 99, u"5"_s, u""_s, true},
        {-100, 100, u"-42"_s, u"-42"_s, false},
        {0, 2147483647, u"-"_s, u""_s, false}, // a code box takes no minus at all
        {0, 2147483647, u"-7"_s, u"7"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        IntegerBox box;
        box.setRange(c.min, c.max);
        std::vector<std::optional<qint64>> edited;
        QObject::connect(&box, &IntegerBox::valueEdited,
                         [&edited](std::optional<qint64> v) { edited.push_back(v); });
        QTest::keyClicks(&box, c.typed);
        // Only the signals sent on leaving the box are counted.
        edited.clear();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        // Sent directly, so no real focus change or window is needed.
        QApplication::sendEvent(&box, &out);
        EXPECT_EQ(box.text(), c.left);
        if (c.emptied)
            EXPECT_EQ(edited, std::vector<std::optional<qint64>>{std::nullopt});
        else
            EXPECT_TRUE(edited.empty());
    }
}

TEST(IntegerBox, SetValueClampsAndEmpties) {
    IntegerBox box;
    box.setRange(1, 12);
    // 40 is above 12 and is clamped to the maximum.
    box.setValue(40);
    EXPECT_EQ(box.value(), 12);
    box.setValue(std::nullopt);
    EXPECT_TRUE(box.isEmpty());
}

TEST(SpinField, StepsWithTheArrowKeys) {
    SpinField spin;
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::keyClick(&spin, Qt::Key_Up);
    QTest::keyClick(&spin, Qt::Key_Down);
    // One net step up gives 1. Two more downs end at 0, not -1, so the field stops at 0.
    EXPECT_EQ(spin.value(), 1);
    QTest::keyClick(&spin, Qt::Key_Down);
    QTest::keyClick(&spin, Qt::Key_Down);
    EXPECT_EQ(spin.value(), 0);
}

} // namespace
} // namespace mv
