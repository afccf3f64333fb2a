/*
 * A desktop-style calculator state machine. display_ holds the current operand as text with a
 * decimal comma. accumulator_ and pending_ hold the left side and the operator, and lastOp_ and
 * lastOperand_ let a repeated "=" apply the same step again. startNew_ makes the next digit
 * replace the display, and operandEntered_ tells op() and equals() whether a right operand was
 * given. Evaluation runs strictly left to right with no precedence, and any result that is not
 * finite or has a magnitude of at least 1e15 puts the engine into an error state that a digit,
 * comma, C or CE clears.
 */
#include "platform/ui/CalculatorEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Results at or beyond this magnitude are treated as errors.
constexpr long double Limit = 1e15L;

// Counts every digit, leading zeros included; "-0,05" counts 3.
int significantDigits(const QString &display) {
    int n = 0;
    for (const QChar c : display)
        if (c.isDigit())
            ++n;
    return n;
}

} // namespace

QString CalculatorEngine::format(long double value) {
    // Magnitudes below 1e-15 show as plain "0".
    if (value == 0 || std::fabs(value) < 1e-15L)
        return u"0"_s;
    const long double magnitude = std::fabs(value);
    // Whole digits are floor(log10) + 1, so 123.4 gives floor(2.09) + 1 = 3, leaving MaxDigits - 3
    // decimals; values below 1 count as one whole digit.
    int wholeDigits = magnitude < 1 ? 1 : static_cast<int>(std::floor(std::log10(magnitude))) + 1;
    int decimals = std::max(0, MaxDigits - wholeDigits);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, value);
    QString text = QString::fromLatin1(buffer);
    // Trailing zeros are trimmed only after a point, so "2.500" becomes "2,5" while "100" stays
    // whole.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A tiny negative that rounds to zero would print as "-0".
    if (text == u"-0"_s)
        text = u"0"_s;
    text.replace(u'.', u',');
    return text;
}

long double CalculatorEngine::value() const {
    if (error_)
        return 0;
    QString text = display_;
    text.replace(u',', u'.');
    // The comma becomes a point for strtold; in the error state the value is 0.
    return std::strtold(text.toLatin1().constData(), nullptr);
}

void CalculatorEngine::setValue(long double value) {
    error_ = false;
    display_ = format(value);
    // The value can be replaced by typing, and an operator pressed next applies to it.
    startNew_ = true;
    operandEntered_ = true;
}

void CalculatorEngine::digit(int d) {
    if (d < 0 || d > 9)
        return;
    if (error_)
        clearAll();
    if (startNew_) {
        display_ = u"0"_s;
        startNew_ = false;
    }
    operandEntered_ = true;
    // Once the digit limit is reached, further digits are ignored, though the entry still counts
    // as given.
    if (significantDigits(display_) >= MaxDigits)
        return;
    // A lone zero is replaced rather than extended, so "0" then 5 gives "5" and "-0" gives "-5".
    if (display_ == u"0"_s)
        display_ = QString::number(d);
    else if (display_ == u"-0"_s)
        display_ = u"-"_s + QString::number(d);
    else
        display_ += QString::number(d);
}

void CalculatorEngine::decimalPoint() {
    if (error_)
        clearAll();
    if (startNew_) {
        display_ = u"0"_s;
        startNew_ = false;
    }
    operandEntered_ = true;
    // Only one comma per operand.
    if (!display_.contains(u','))
        display_ += u',';
}

void CalculatorEngine::backspace() {
    // A shown result cannot be edited digit by digit.
    if (error_ || startNew_)
        return;
    display_.chop(1);
    // "-5" loses its digit to "-", which becomes "0".
    if (display_.isEmpty() || display_ == u"-"_s)
        display_ = u"0"_s;
}

void CalculatorEngine::clearEntry() {
    if (error_) {
        clearAll();
        return;
    }
    display_ = u"0"_s;
    startNew_ = true;
    // A pending operation then applies to 0.
    operandEntered_ = true;
}

void CalculatorEngine::clearAll() {
    *this = CalculatorEngine();
}

void CalculatorEngine::negate() {
    if (error_)
        return;
    if (display_.startsWith(u'-'))
        display_.remove(0, 1);
    else if (display_ != u"0"_s)
        display_.prepend(u'-');
    operandEntered_ = true;
}

void CalculatorEngine::percent() {
    if (error_)
        return;
    const long double operand = value();
    // With + or − pending, the percent is of the accumulator: 200 + 10 % shows 20, and "=" then
    // gives 220; otherwise the operand is divided by 100.
    const long double result =
        (pending_ == Op::Add || pending_ == Op::Subtract) ? accumulator_ * operand / 100 : operand / 100;
    showResult(result);
    // The percent counts as the operand that "=" or the next operator uses.
    operandEntered_ = !error_;
}

// Returns false on division by zero or on a result out of range; with no operator the result is
// simply the right side.
bool CalculatorEngine::apply(Op operation, long double left, long double right, long double &result) {
    switch (operation) {
    case Op::None:
        result = right;
        break;
    case Op::Add:
        result = left + right;
        break;
    case Op::Subtract:
        result = left - right;
        break;
    case Op::Multiply:
        result = left * right;
        break;
    case Op::Divide:
        if (right == 0)
            return false;
        result = left / right;
        break;
    }
    return std::isfinite(result) && std::fabs(result) < Limit;
}

void CalculatorEngine::showResult(long double value) {
    if (!std::isfinite(value) || std::fabs(value) >= Limit) {
        error_ = true;
        display_ = u"Ошибка"_s;
        // The error drops the pending and repeat operations, so "=" cannot continue from it.
        pending_ = Op::None;
        lastOp_ = Op::None;
    } else {
        display_ = format(value);
    }
    startNew_ = true;
}

void CalculatorEngine::op(Op operation) {
    if (error_)
        return;
    // Chains left to right: 2 + 3 × shows 5 with 5 in the accumulator.
    if (pending_ != Op::None && operandEntered_) {
        long double result = 0;
        if (!apply(pending_, accumulator_, value(), result)) {
            showResult(std::numeric_limits<long double>::infinity());
            return;
        }
        accumulator_ = result;
        showResult(result);
    } else if (pending_ == Op::None) {
        // The first operator takes the display as the left side.
        accumulator_ = value();
        startNew_ = true;
    }
    // Two operators in a row: the second one replaces the first.
    pending_ = operation;
    operandEntered_ = false;
}

// Repeating "=" repeats the last step on the shown value: 2 + 3 = gives 5, and a second = gives 8.
void CalculatorEngine::equals() {
    if (error_)
        return;
    long double left = 0;
    if (pending_ != Op::None) {
        // "5 + =" adds the 5 to itself, as desktop calculators do.
        lastOperand_ = operandEntered_ ? value() : accumulator_;
        lastOp_ = pending_;
        left = accumulator_;
    } else if (lastOp_ != Op::None) {
        // The repeat case, with no operator pending.
        left = value();
    } else {
        // With nothing to repeat, "=" only fixes the display as a result.
        startNew_ = true;
        return;
    }
    operandEntered_ = false;
    long double result = 0;
    if (!apply(lastOp_, left, lastOperand_, result)) {
        showResult(std::numeric_limits<long double>::infinity());
        return;
    }
    pending_ = Op::None;
    accumulator_ = result;
    showResult(result);
}

void CalculatorEngine::press(const QString &key) {
    if (key.size() == 1 && key[0] >= u'0' && key[0] <= u'9')
        digit(key[0].digitValue());
    else if (key == u"," || key == u".")
        decimalPoint();
    else if (key == u"+")
        op(Op::Add);
    else if (key == u"-")
        op(Op::Subtract);
    else if (key == u"*")
        op(Op::Multiply);
    else if (key == u"/")
        op(Op::Divide);
    else if (key == u"=")
        equals();
    else if (key == u"%")
        percent();
    else if (key == u"C")
        clearAll();
    else if (key == u"CE")
        clearEntry();
    else if (key == u"BS")
        backspace();
    else if (key == u"±")
        negate();
}

QString CalculatorEngine::keyFor(int qtKey, const QString &text, bool controlOrAlt) {
    // Return and Enter give "=", Delete gives CE and F9 gives ±, whatever the modifiers.
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("=");
    case Qt::Key_Backspace:
        return QStringLiteral("BS");
    case Qt::Key_Delete:
        return QStringLiteral("CE");
    case Qt::Key_F9:
        return QStringLiteral("±");
    default:
        break;
    }
    // Keys with Ctrl or Alt, or whose text is not exactly one character, map to nothing so
    // shortcuts pass through.
    if (text.size() != 1 || controlOrAlt)
        return {};
    const QChar c = text[0];
    if ((c >= u'0' && c <= u'9') || QStringView(u",.+-*/=%").contains(c))
        return QString(c);
    // Both Latin and Cyrillic C clear, so the key also works on a Russian layout.
    if (c == u'c' || c == u'C' || c == u'с' || c == u'С')
        return QStringLiteral("C");
    return {};
}

} // namespace mv
