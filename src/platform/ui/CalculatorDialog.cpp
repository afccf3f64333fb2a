/*
 * A dialog that wraps a CalculatorEngine. Button clicks and mapped keystrokes both go through
 * press(), which feeds the engine, and refresh() then copies the engine's display into a read-only
 * field. OK first finishes any pending calculation with equals() and then accepts, so moneyValue()
 * sees the final result. Keys that map to nothing go to QDialog.
 */
#include "platform/ui/CalculatorDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

CalculatorDialog::CalculatorDialog(QWidget *parent) : QDialog(parent) {
    setWindowTitle(u"Калькулятор"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *layout = new QVBoxLayout(this);
    display_ = new QLineEdit(this);
    display_->setObjectName(u"display"_s);
    display_->setReadOnly(true);
    // The display never takes the focus, so typed keys reach the dialog's keyPressEvent rather
    // than the field.
    display_->setFocusPolicy(Qt::NoFocus);
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = display_->font();
    // The display's font is 1.5 times the default size.
    font.setPointSizeF(font.pointSizeF() * 1.5);
    display_->setFont(font);
    layout->addWidget(display_);

    auto *grid = new QGridLayout;
    grid->setSpacing(4);
    addButton(grid, u"←"_s, u"BS"_s, 0, 0);
    addButton(grid, u"CE"_s, u"CE"_s, 0, 1);
    addButton(grid, u"C"_s, u"C"_s, 0, 2);
    addButton(grid, u"±"_s, u"±"_s, 0, 3);
    addButton(grid, u"7"_s, u"7"_s, 1, 0);
    addButton(grid, u"8"_s, u"8"_s, 1, 1);
    addButton(grid, u"9"_s, u"9"_s, 1, 2);
    addButton(grid, u"÷"_s, u"/"_s, 1, 3);
    addButton(grid, u"4"_s, u"4"_s, 2, 0);
    addButton(grid, u"5"_s, u"5"_s, 2, 1);
    addButton(grid, u"6"_s, u"6"_s, 2, 2);
    addButton(grid, u"×"_s, u"*"_s, 2, 3);
    addButton(grid, u"1"_s, u"1"_s, 3, 0);
    addButton(grid, u"2"_s, u"2"_s, 3, 1);
    addButton(grid, u"3"_s, u"3"_s, 3, 2);
    addButton(grid, u"−"_s, u"-"_s, 3, 3);
    addButton(grid, u"0"_s, u"0"_s, 4, 0);
    addButton(grid, u","_s, u","_s, 4, 1);
    addButton(grid, u"%"_s, u"%"_s, 4, 2);
    addButton(grid, u"+"_s, u"+"_s, 4, 3);
    // "=" fills the whole bottom row.
    addButton(grid, u"="_s, u"="_s, 5, 0, 4);
    layout->addLayout(grid);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(u"ОК"_s, QDialogButtonBox::AcceptRole);
    buttons->addButton(u"Отмена"_s, QDialogButtonBox::RejectRole);
    // OK takes no focus and is not the default button, so Enter reaches keyPressEvent as "="
    // instead of accepting.
    ok->setAutoDefault(false);
    ok->setFocusPolicy(Qt::NoFocus);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Evaluating first means "5 + 3" then OK accepts 8, not 3.
        engine_.equals();
        refresh();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The dialog keeps the size its layout asks for.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    refresh();
}

void CalculatorDialog::addButton(QGridLayout *grid, const QString &caption, const QString &key, int row,
                                 int column, int columnSpan) {
    auto *button = new QPushButton(caption, this);
    // The name is "key_" plus the key string, for example "key_BS", so each button can be found by
    // its key.
    button->setObjectName(u"key_"_s + key);
    // The keys never take the focus: Enter must mean "=", not "press the
    // button that was clicked last".
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setMinimumSize(44, 34);
    grid->addWidget(button, row, column, 1, columnSpan);
    connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
}

void CalculatorDialog::setValue(Money value) {
    // Clearing first drops any pending operation before the new value is shown.
    engine_.clearAll();
    engine_.setValue(static_cast<long double>(value.raw()) / Money::Scale);
    refresh();
}

std::optional<Money> CalculatorDialog::moneyValue() const {
    if (engine_.hasError())
        return std::nullopt;
    // The value is parsed from the display's text, so it is exactly what the user sees.
    return Money::parse(engine_.display());
}

QString CalculatorDialog::display() const {
    return display_->text();
}

void CalculatorDialog::press(const QString &key) {
    engine_.press(key);
    refresh();
}

void CalculatorDialog::keyPressEvent(QKeyEvent *event) {
    const QString key = CalculatorEngine::keyFor(
        event->key(), event->text(), (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0);
    if (key.isEmpty()) {
        QDialog::keyPressEvent(event);
        return;
    }
    press(key);
}

void CalculatorDialog::refresh() {
    display_->setText(engine_.display());
}

} // namespace mv
