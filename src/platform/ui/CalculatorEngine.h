#pragma once

#include <QString>

namespace mv {

// The arithmetic of the desktop calculator, without any widget: the keys
// go in, the display text comes out. It behaves like the usual standard
// calculator: operators work left to right as they are entered, "=" repeats
// the last operation, "%" takes a percentage of the first operand for + and
// − and a hundredth otherwise. Numbers are long double; the display shows
// at most 15 significant digits with a decimal comma, which hides binary
// noise (0,1 + 0,2 shows 0,3). Division by zero or a result beyond 15 whole
// digits shows the error state until the next digit or "C".
class CalculatorEngine {
public:
    enum class Op { None, Add, Subtract, Multiply, Divide };
    static constexpr int MaxDigits = 15;

    void digit(int d);
    void decimalPoint();
    void backspace();
    void clearEntry(); // CE: the number being entered becomes 0
    void clearAll();   // C: everything back to the start
    void negate();     // ±
    void percent();
    void op(Op operation);
    void equals();

    // One key of the keypad by its caption: "0"–"9", "," or ".", "+", "-",
    // "*", "/", "=", "%", "C", "CE", "BS" (backspace) and "±". Any other
    // text changes nothing.
    void press(const QString &key);
    // The keypad key that a key press stands for (Qt::Key value, the text it
    // typed, and whether Ctrl or Alt was held): Enter is "=", Backspace "BS",
    // Delete "CE", F9 "±", the Latin or Cyrillic "c" is "C"; empty when the
    // press is no keypad key.
    static QString keyFor(int qtKey, const QString &text, bool controlOrAlt);

    // Sets the display to a value, as if it had been typed.
    void setValue(long double value);
    long double value() const;

    QString display() const { return display_; }
    bool hasError() const { return error_; }

    // The display form of a value: up to 15 significant digits, no trailing
    // zeros, a comma before the decimals.
    static QString format(long double value);

private:
    bool apply(Op operation, long double left, long double right, long double &result);
    void showResult(long double value);

    QString display_ = QStringLiteral("0");
    long double accumulator_ = 0;
    long double lastOperand_ = 0;
    Op pending_ = Op::None;
    Op lastOp_ = Op::None;
    bool startNew_ = true;        // the next digit starts a new number
    bool operandEntered_ = false; // the display holds an operand the user gave
    bool error_ = false;
};

} // namespace mv
