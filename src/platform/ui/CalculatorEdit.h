#pragma once

#include "platform/ui/CalculatorEngine.h"

#include <QFrame>
#include <QLineEdit>

class QAction;
class QLabel;
class QPushButton;

namespace mv {

// A small calculator that drops down under a box: a display, the digits,
// ",", + − × ÷, "=" and "C". "=" (or Enter) ends the calculation and hands
// the result over; Escape or a click elsewhere closes it with nothing.
class CalculatorPopup : public QFrame {
    Q_OBJECT
public:
    explicit CalculatorPopup(QWidget *parent);

    // Starts afresh on a number written with a comma or a point (anything
    // else starts on 0).
    void start(const QString &number);
    // One key as a button gives it: "0"–"9", ",", "+", "-", "*", "/", "=", "C".
    void press(const QString &key);
    QString display() const;
    QPushButton *button(const QString &key) const;

Q_SIGNALS:
    // "=" gave a result (the display's text, with a decimal comma).
    void resultAccepted(const QString &result);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    CalculatorEngine engine_;
    QLabel *display_;
};

// A line editor for a number with a drop-down button inside it (or Alt+Down,
// or F4) that opens the calculator under the box, starting on the box's
// number; the result replaces the box's text.
class CalculatorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CalculatorEdit(QWidget *parent = nullptr);

    QAction *dropDownAction() const { return dropDown_; }
    CalculatorPopup *calculator() const { return popup_; }
    void showCalculator();

Q_SIGNALS:
    // The calculator put its result into the box.
    void calculated();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *dropDown_;
    CalculatorPopup *popup_;
};

} // namespace mv
