/*
 * Tests MoneyBox, the amount editor: first its static format and parse, then a box in an active
 * window beside a second line edit that takes the focus, since leaving the box reformats it.
 * Typing is checked for the comma separator and for refused input, and setValue for rounding and
 * for which of valueChanged and valueEdited fire. The calculator, opened by F2 or by
 * showCalculator, is checked for the value it starts from and the value it returns.
 */
#include "platform/ui/MoneyBox.h"
#include "platform/ui/CalculatorDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Builds a Money from point-decimal text; the optional is dereferenced, so each literal must
// parse.
Money m(const char16_t *text) {
    return *Money::parse(QString::fromUtf16(text));
}

// Each row gives the value, the decimal places, trim trailing zeros, show zero as empty, and the
// expected text. The separator is a comma with no grouping; 0.125 rounds to 0,12 but 0.135 to
// 0,14, each to an even last digit, and 12.5 with no decimals gives 12 by the same rule.
TEST(MoneyBoxFormat, Cases) {
    const struct {
        Money value;
        int decimals;
        bool trim, zeroEmpty;
        QString text;
    } cases[] = {
        {Money(), 2, false, false, u"0,00"_s},          {m(u"1234.5"), 2, false, false, u"1234,50"_s},
        {m(u"-0.5"), 2, false, false, u"-0,50"_s},      {m(u"33.3333"), 2, false, false, u"33,33"_s},
        {m(u"0.125"), 2, false, false, u"0,12"_s}, // halves to even
        {m(u"0.135"), 2, false, false, u"0,14"_s},      {m(u"999.9"), 2, true, false, u"999,9"_s},
        {m(u"1000"), 2, true, false, u"1000"_s},        {Money(), 2, true, true, QString()},
        {m(u"0.004"), 2, false, true, QString()}, // shows as zero, so empty
        {m(u"12.3456"), 4, false, false, u"12,3456"_s}, {m(u"12.5"), 0, false, false, u"12"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoneyBox::format(c.value, c.decimals, c.trim, c.zeroEmpty), c.text) << c.text.toStdString();
}

TEST(MoneyBoxParse, Cases) {
    // Empty text and a bare sign or separator count as zero. Ordinary and no-break spaces are
    // ignored as grouping, either ',' or '.' is the decimal separator, and an exponent or letters
    // give no value.
    EXPECT_EQ(MoneyBox::parse(u""_s), Money());
    EXPECT_EQ(MoneyBox::parse(u"-"_s), Money());
    EXPECT_EQ(MoneyBox::parse(u","_s), Money());
    EXPECT_EQ(MoneyBox::parse(u"1 234,56"_s), m(u"1234.56"));
    EXPECT_EQ(MoneyBox::parse(u"1\u00A0234.5"_s), m(u"1234.5"));
    EXPECT_EQ(MoneyBox::parse(u"12,"_s), m(u"12"));
    EXPECT_EQ(MoneyBox::parse(u"1e3"_s), std::nullopt);
    EXPECT_EQ(MoneyBox::parse(u"abc"_s), std::nullopt);
}

class MoneyBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        box = new MoneyBox(&window);
        other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
    }
    // Clears the line edit with select-all and Delete before typing characters into it.
    void type(const QString &text) {
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(box->lineEdit(), text);
    }
    QWidget window;
    MoneyBox *box = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(MoneyBoxTest, TypedAmountIsExactAndShownWithTwoDecimalsOnLeaving) {
    EXPECT_EQ(box->text(), u"0,00"_s);
    QSignalSpy edited(box, &MoneyBox::valueEdited);
    type(u"1234.5"_s);
    EXPECT_EQ(box->text(), u"1234,5"_s); // the point becomes a comma at once
    // raw() holds the amount in ten-thousandths: 1234.5 × 10000 = 12345000.
    EXPECT_EQ(box->value().raw(), 12345000);
    EXPECT_FALSE(edited.isEmpty());
    other->setFocus();
    EXPECT_EQ(box->text(), u"1234,50"_s);
    EXPECT_EQ(box->value().raw(), 12345000);
}

TEST_F(MoneyBoxTest, RefusesLettersAndAThirdDecimal) {
    // 'a' is refused, and so is '5' after two decimals, leaving 12,34.
    type(u"12a,345"_s);
    EXPECT_EQ(box->text(), u"12,34"_s);
    EXPECT_EQ(box->value(), m(u"12.34"));
}

TEST_F(MoneyBoxTest, SetValueRoundsToTheShownAmountWithoutCountingAsAnEdit) {
    QSignalSpy edited(box, &MoneyBox::valueEdited);
    QSignalSpy changed(box, &MoneyBox::valueChanged);
    box->setValue(m(u"33.3333"));
    EXPECT_EQ(box->value(), m(u"33.33"));
    EXPECT_EQ(box->text(), u"33,33"_s);
    EXPECT_EQ(changed.count(), 1);
    // valueChanged fires once, for the rounded 33.33; valueEdited stays silent because the value
    // was set, not typed.
    EXPECT_EQ(edited.count(), 0);
    box->setValue(m(u"33.3299")); // rounds to the same amount: no change
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(MoneyBoxTest, ZeroShownEmptyAndTrimmedDecimals) {
    box->setZeroShownEmpty(true);
    box->setTrimTrailingZeros(true);
    EXPECT_EQ(box->text(), QString());
    box->setValue(m(u"999.90"));
    EXPECT_EQ(box->text(), u"999,9"_s);
    // Clearing the text and then leaving the box gives zero, shown again as empty.
    type(QString());
    other->setFocus();
    EXPECT_EQ(box->value(), Money());
    EXPECT_EQ(box->text(), QString());
}

TEST_F(MoneyBoxTest, CalculatorTakesTheValueAndGivesTheResultBack) {
    box->setValue(m(u"100"));
    QSignalSpy edited(box, &MoneyBox::valueEdited);
    QString startedWith;
    // F2 opens the calculator modally and blocks until it closes; the zero-delay timer fires
    // inside that modal loop, so the lambda finds the dialog as the active modal widget.
    QTimer::singleShot(0, qApp, [&] {
        auto *calc = qobject_cast<CalculatorDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(calc, nullptr);
        startedWith = calc->display();
        // "/3" divides the starting 100, giving 33.333…, which the box rounds to 33.33; the OK
        // button is found by its Cyrillic text.
        QTest::keyClicks(calc, u"/3"_s);
        for (QAbstractButton *b : calc->findChildren<QAbstractButton *>())
            if (b->text() == u"ОК"_s)
                b->click();
    });
    QTest::keyClick(box->lineEdit(), Qt::Key_F2);
    EXPECT_EQ(startedWith, u"100"_s);
    EXPECT_EQ(box->value(), m(u"33.33"));
    EXPECT_EQ(box->text(), u"33,33"_s);
    // A value taken from the calculator counts as one edit.
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(MoneyBoxTest, CancelledCalculatorChangesNothing) {
    box->setValue(m(u"100"));
    QTimer::singleShot(0, qApp, [] {
        auto *calc = qobject_cast<CalculatorDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(calc, nullptr);
        QTest::keyClicks(calc, u"*2"_s);
        // Rejecting after "*2" must leave the box at 100.
        calc->reject();
    });
    box->showCalculator();
    EXPECT_EQ(box->value(), m(u"100"));
}

} // namespace
} // namespace mv
