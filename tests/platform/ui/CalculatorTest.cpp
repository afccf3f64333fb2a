#include "platform/ui/CalculatorDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Keys as typed on the keyboard; "\n" is Enter, "\b" Backspace, "~" Delete
// (CE), "C" clears all, "_" is F9 (±).
void type(CalculatorDialog &dialog, const QString &keys) {
    for (const QChar c : keys) {
        if (c == u'\n')
            QTest::keyClick(&dialog, Qt::Key_Return);
        else if (c == u'\b')
            QTest::keyClick(&dialog, Qt::Key_Backspace);
        else if (c == u'~')
            QTest::keyClick(&dialog, Qt::Key_Delete);
        else if (c == u'_')
            QTest::keyClick(&dialog, Qt::Key_F9);
        else
            QTest::keyClicks(&dialog, QString(c));
    }
}

TEST(CalculatorDialog, KeySequencesGiveTheUsualDisplay) {
    const struct {
        QString keys, display;
    } cases[] = {
        {u""_s, u"0"_s},
        {u"12+7="_s, u"19"_s},
        {u"12+7\n"_s, u"19"_s},
        {u"2+3*4="_s, u"20"_s},    // left to right, as entered
        {u"10-4=="_s, u"2"_s},     // "=" repeats the last operation
        {u"5+="_s, u"10"_s},       // the first operand stands in for the missing one
        {u"5+-3="_s, u"2"_s},      // a second operator replaces the first
        {u"0.1+0.2="_s, u"0,3"_s}, // no binary noise in the display
        {u"1,5*2="_s, u"3"_s},
        {u"1/3="_s, u"0,33333333333333"_s},
        {u"2/3="_s, u"0,66666666666667"_s},
        {u"1/0="_s, u"Ошибка"_s},
        {u"1/0=7"_s, u"7"_s},    // a digit after an error starts afresh
        {u"200+10%"_s, u"20"_s}, // percentage of the first operand
        {u"200+10%="_s, u"220"_s},
        {u"50*10%="_s, u"5"_s},
        {u"123\b\b"_s, u"1"_s},
        {u"7\b"_s, u"0"_s},
        {u"12+34~5="_s, u"17"_s}, // CE drops only the number being entered
        {u"12+34C"_s, u"0"_s},
        {u"12+34C5="_s, u"5"_s},
        {u"9_"_s, u"-9"_s},
        {u"9_+4="_s, u"-5"_s},
        {u"3..5*2="_s, u"7"_s}, // a second separator is ignored
        {u"1234567890123456789"_s, u"123456789012345"_s},
        {u"999999999999999*10="_s, u"Ошибка"_s},
        {u"7=+1="_s, u"8"_s},
    };
    for (const auto &c : cases) {
        CalculatorDialog dialog;
        type(dialog, c.keys);
        EXPECT_EQ(dialog.display(), c.display) << "keys: " << c.keys.toStdString();
    }
}

TEST(CalculatorDialog, ButtonsWorkLikeTheKeys) {
    CalculatorDialog dialog;
    for (const QString &key : {u"7"_s, u"*"_s, u"6"_s, u"="_s})
        dialog.findChild<QPushButton *>(u"key_"_s + key)->click();
    EXPECT_EQ(dialog.display(), u"42"_s);
    EXPECT_EQ(dialog.windowTitle(), u"Калькулятор"_s);
}

TEST(CalculatorDialog, ExchangesExactAmounts) {
    CalculatorDialog dialog;
    dialog.setValue(Money::fromRaw(12345678)); // 1234,5678
    EXPECT_EQ(dialog.display(), u"1234,5678"_s);
    type(dialog, u"/7="_s);
    // 176,366828571429 shown, taken back rounded to four decimals.
    EXPECT_EQ(dialog.display(), u"176,366828571429"_s);
    EXPECT_EQ(dialog.moneyValue(), Money::fromRaw(1763668));
    type(dialog, u"/0="_s);
    EXPECT_EQ(dialog.moneyValue(), std::nullopt);
}

TEST(CalculatorDialog, OkFinishesThePendingCalculation) {
    CalculatorDialog dialog;
    type(dialog, u"100+25"_s);
    auto *ok = [&] {
        for (QPushButton *b : dialog.findChildren<QPushButton *>())
            if (b->text() == u"ОК"_s)
                return b;
        return static_cast<QPushButton *>(nullptr);
    }();
    ASSERT_NE(ok, nullptr);
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.moneyValue(), Money::fromUnits(125));
}

} // namespace
} // namespace mv
