#pragma once

#include "platform/ui/CalculatorEngine.h"
#include "platform/values/Money.h"

#include <QDialog>

#include <optional>

class QGridLayout;
class QLineEdit;
class QPushButton;

namespace mv {

// The desktop calculator, titled "Калькулятор": digits, + − × ÷, =, C, CE,
// backspace, %, ± and the same from the keyboard (Enter is "=", Delete is
// CE, Escape closes). "ОК" ends the pending calculation and accepts, so a
// caller such as a money box can take the result with moneyValue().
class CalculatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalculatorDialog(QWidget *parent = nullptr);

    // Starts the calculator on a value (e.g. the amount of a money box).
    void setValue(Money value);
    // The value shown, rounded to the four decimals of an amount; nothing
    // when the display shows an error or the value does not fit an amount.
    std::optional<Money> moneyValue() const;

    QString display() const;
    const CalculatorEngine &engine() const { return engine_; }

    // Feeds one key as if pressed: digits, "," "." "+" "-" "*" "/" "=" "%",
    // and the names "C", "CE", "BS" (backspace), "±".
    void press(const QString &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void addButton(QGridLayout *grid, const QString &caption, const QString &key, int row, int column,
                   int columnSpan = 1);

    CalculatorEngine engine_;
    QLineEdit *display_ = nullptr;
};

} // namespace mv
