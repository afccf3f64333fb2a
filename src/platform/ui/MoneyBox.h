#pragma once

#include "platform/values/Money.h"

#include <QWidget>

#include <optional>

class QAction;
class QLineEdit;

namespace mv {

// A box for an amount. It holds a Money exactly (never a double) and shows
// it with a decimal comma and a fixed number of decimals, two by default
// ("0.00": 1234,50). Values set or typed are rounded to those decimals
// (halves to even), so value() always equals what the box shows. The user
// may type "." or ","; the calculator button inside the box (or F2) opens
// the calculator on the value and takes its result back.
//
// Two display options serve boxes that show "at most two decimals" and an
// empty box for zero.
class MoneyBox : public QWidget {
    Q_OBJECT
public:
    explicit MoneyBox(QWidget *parent = nullptr);

    Money value() const { return value_; }
    void setValue(Money value);
    void clear() { setValue(Money()); }

    void setDecimals(int decimals); // 0..4
    int decimals() const { return decimals_; }
    // 12,50 shows as 12,5 and 12,00 as 12.
    void setTrimTrailingZeros(bool on);
    // A zero shows as an empty box (an empty box always means zero).
    void setZeroShownEmpty(bool on);

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    void setCalculatorButtonVisible(bool visible);

    QLineEdit *lineEdit() const { return edit_; }
    QString text() const;

    // The shown form of an amount under the given options.
    static QString format(Money value, int decimals, bool trimTrailingZeros = false,
                          bool zeroShownEmpty = false);
    // What the user may type: an optional minus, digits, "," or "." and
    // decimals; blanks are ignored; an empty text is zero.
    static std::optional<Money> parse(const QString &text);

public Q_SLOTS:
    // Opens the calculator modal on the value; "ОК" there sets the result.
    void showCalculator();

Q_SIGNALS:
    // Any change of the value, also by setValue().
    void valueChanged(mv::Money value);
    // The user changed the value: by typing or through the calculator.
    void valueEdited(mv::Money value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Money rounded(Money value) const;
    void onTextEdited(const QString &text);
    void showValue();
    void updateValidator();
    void setFromUser(Money value);

    QLineEdit *edit_;
    QAction *calculatorAction_;
    Money value_;
    int decimals_ = 2;
    bool trim_ = false;
    bool zeroEmpty_ = false;
};

} // namespace mv
