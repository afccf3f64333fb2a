/*
 * Holds an exact Money amount, shows it through format, and reads what the user types through
 * parse. Typed text passes a regular-expression validator; each edit is parsed and applied through
 * setFromUser, which rounds the amount and emits valueChanged and valueEdited without rewriting
 * the text. editingFinished then shows the rounded, formatted value. setValue, the calculator and
 * setDecimals all go through the same rounding to decimals_.
 */
#include "platform/ui/MoneyBox.h"

#include "platform/ui/CalculatorDialog.h"
#include "platform/ui/ControlIcons.h"
#include "platform/ui/ModalDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// n <= 0 gives 1; with decimals_ in 0..4 the result is between 1 and 10000.
std::int64_t powerOfTen(int n) {
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Plain, no-break and narrow no-break spaces are removed, so amounts pasted with digit grouping
// still parse.
QString withoutBlanks(QString text) {
    text.remove(u' ');
    text.remove(QChar(0x00A0));
    text.remove(QChar(0x202F));
    return text;
}

} // namespace

MoneyBox::MoneyBox(QWidget *parent) : QWidget(parent), edit_(new QLineEdit(this)) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit_);
    edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_->installEventFilter(this);
    calculatorAction_ = edit_->addAction(icons::calculator(), QLineEdit::TrailingPosition);
    setFocusProxy(edit_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateValidator();

    connect(calculatorAction_, &QAction::triggered, this, &MoneyBox::showCalculator);
    connect(edit_, &QLineEdit::textEdited, this, &MoneyBox::onTextEdited);
    connect(edit_, &QLineEdit::editingFinished, this, &MoneyBox::showValue);
    showValue();
}

QString MoneyBox::format(Money value, int decimals, bool trimTrailingZeros, bool zeroShownEmpty) {
    decimals = std::clamp(decimals, 0, 4);
    QString text = value.toString(decimals, u',');
    // Zeros are trimmed only after a comma, so "100" stays "100" while "12,50" becomes "12,5" and
    // "12,00" becomes "12".
    if (trimTrailingZeros && text.contains(u',')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u','))
            text.chop(1);
    }
    // A negative amount can come out as "-0", for example "-0,00" once trimmed; it is shown as
    // "0".
    if (text == u"-0"_s)
        text = u"0"_s;
    // The check compares printed forms, so any amount that prints as zero at these decimals shows
    // as an empty box.
    if (zeroShownEmpty && value.toString(decimals) == Money().toString(decimals))
        return {};
    return text;
}

std::optional<Money> MoneyBox::parse(const QString &text) {
    const QString t = withoutBlanks(text);
    // A lone sign or separator, typed on the way to a number, counts as zero.
    if (t.isEmpty() || t == u"-"_s || t == u","_s || t == u"."_s || t == u"-,"_s || t == u"-."_s)
        return Money();
    return Money::parse(t);
}

Money MoneyBox::rounded(Money value) const {
    // The unit is the raw step of the last decimal kept. For example, with 2 decimals the unit is
    // 100, so the raw value is divided by 100, rounded, and multiplied back, leaving a multiple of
    // 100.
    const std::int64_t unit = powerOfTen(4 - decimals_);
    return Money::fromRaw(divideRoundHalfEven(value.raw(), unit) * unit);
}

void MoneyBox::setValue(Money value) {
    const Money r = rounded(value);
    const bool changed = r != value_;
    value_ = r;
    // The value is shown even when it has not changed, so the text is always reformatted.
    showValue();
    if (changed)
        Q_EMIT valueChanged(value_);
}

void MoneyBox::setFromUser(Money value) {
    const Money r = rounded(value);
    // Edits that round to the current value emit nothing. The text is left as typed until editing
    // finishes.
    if (r == value_)
        return;
    value_ = r;
    Q_EMIT valueChanged(value_);
    Q_EMIT valueEdited(value_);
}

void MoneyBox::setDecimals(int decimals) {
    decimals_ = std::clamp(decimals, 0, 4);
    updateValidator();
    // The current value is re-rounded to the new number of decimals and redrawn.
    setValue(value_);
}

void MoneyBox::setTrimTrailingZeros(bool on) {
    trim_ = on;
    showValue();
}

void MoneyBox::setZeroShownEmpty(bool on) {
    zeroEmpty_ = on;
    showValue();
}

void MoneyBox::setReadOnly(bool readOnly) {
    edit_->setReadOnly(readOnly);
    calculatorAction_->setEnabled(!readOnly);
}

bool MoneyBox::isReadOnly() const {
    return edit_->isReadOnly();
}

void MoneyBox::setCalculatorButtonVisible(bool visible) {
    calculatorAction_->setVisible(visible);
}

QString MoneyBox::text() const {
    return edit_->text();
}

void MoneyBox::updateValidator() {
    // Fourteen whole digits keep every typed amount inside the range of Money.
    const QString decimals = decimals_ > 0 ? u"([.,][0-9]{0,%1})?"_s.arg(decimals_) : QString();
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(u"^-?[0-9]{0,14}"_s + decimals + u'$'), edit_));
}

void MoneyBox::onTextEdited(const QString &text) {
    if (text.contains(u'.')) {
        // The decimal comma is shown whichever key the user pressed.
        const int cursor = edit_->cursorPosition();
        QString shown = text;
        shown.replace(u'.', u',');
        edit_->setText(shown);
        // Replacing '.' by ',' keeps the length, so the cursor position stays valid.
        edit_->setCursorPosition(cursor);
    }
    if (const auto typed = parse(text))
        setFromUser(*typed);
}

void MoneyBox::showValue() {
    edit_->setText(format(value_, decimals_, trim_, zeroEmpty_));
}

void MoneyBox::showCalculator() {
    // A read-only or disabled box does not open the calculator, even through F2.
    if (edit_->isReadOnly() || !isEnabled())
        return;
    CalculatorDialog dialog(this);
    dialog.setValue(value_);
    dialog.move(mapToGlobal(QPoint(0, height())));
    if (execAbove(dialog, this) != QDialog::Accepted)
        return;
    if (const auto result = dialog.moneyValue()) {
        setFromUser(*result);
        // setFromUser does not redraw, so the result is shown here.
        showValue();
    }
}

bool MoneyBox::eventFilter(QObject *watched, QEvent *event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_F2 && calculatorAction_->isVisible()) {
        showCalculator();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mv
