/*
 * Drives DecimalBox with real key clicks. Either "." or "," from the main keys or the keypad
 * becomes the decimal separator, a leading separator gives 0,5, a second separator is refused, and
 * pasted "12.25" is read as a number. In every case shown, the text uses a comma and the box's
 * suffix.
 */
#include "platform/ui/DecimalBox.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// One key as the user presses it: on the main keyboard, or on the keypad
// (whose decimal key gives "." on a US layout and "," on a Russian one).
struct Key {
    char character;
    // When set, the key is sent with KeypadModifier.
    bool keypad = false;
};

TEST(DecimalBox, EitherSeparatorFromEitherKeyboardIsTheDecimalPoint) {
    QWidget window;
    auto *box = new DecimalBox(&window);
    // With one decimal and a suffix, every result shows as digits, a comma, one digit and " мм".
    box->setRange(-50.0, 50.0);
    box->setDecimals(1);
    box->setSuffix(u" мм"_s);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();

    struct Case {
        const char *label;
        std::vector<Key> keys;
        double value;
        QString shown;
    };
    const Case cases[] = {
        {"point", {{'2'}, {'.'}, {'5'}}, 2.5, u"2,5 мм"_s},
        {"comma", {{'2'}, {','}, {'5'}}, 2.5, u"2,5 мм"_s},
        {"keypad point", {{'1', true}, {'.', true}, {'5', true}}, 1.5, u"1,5 мм"_s},
        {"keypad comma", {{'1', true}, {',', true}, {'5', true}}, 1.5, u"1,5 мм"_s},
        {"negative, comma", {{'-'}, {'1'}, {','}, {'2'}}, -1.2, u"-1,2 мм"_s},
        {"negative, point", {{'-'}, {'1'}, {'.'}, {'2'}}, -1.2, u"-1,2 мм"_s},
        {"leading separator", {{'.'}, {'5'}}, 0.5, u"0,5 мм"_s},
        {"whole number", {{'7'}}, 7.0, u"7,0 мм"_s},
        {"a second separator is refused", {{'3'}, {'.'}, {'4'}, {','}}, 3.4, u"3,4 мм"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case resets the value, then select-all and Delete so only its own keys make the
        // text.
        box->setValue(0);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        for (const Key &k : c.keys)
            QTest::keyClick(box, k.character, k.keypad ? Qt::KeypadModifier : Qt::NoModifier);
        // Return commits the text before value() and text() are read.
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(box->value(), c.value);
        EXPECT_EQ(box->text(), c.shown);
    }
}

TEST(DecimalBox, PastedTextWithAPointIsTaken) {
    QWidget window;
    auto *box = new DecimalBox(&window);
    box->setDecimals(2);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    // The clipboard holds a point-separated number; Ctrl+V over the full selection replaces the
    // box's text with it.
    QGuiApplication::clipboard()->setText(u"12.25"_s);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(box->value(), 12.25);
}

} // namespace
} // namespace mv
