/*
 * Keeps a line edit holding an optional whole number within a range. A validator refuses
 * keystrokes that cannot lead to an in-range number, and user edits that leave acceptable text
 * emit valueEdited. Leaving the box with unfinished text empties it. value() parses the text, and
 * setValue clamps into the range.
 */
#include "platform/ui/IntegerBox.h"

#include <QFocusEvent>
#include <QValidator>

namespace mv {

namespace {

class IntegerValidator : public QValidator {
public:
    IntegerValidator(const IntegerBox *box, QObject *parent) : QValidator(parent), box_(box) {}

    State validate(QString &input, int &) const override {
        if (input.isEmpty())
            return Acceptable;
        if (input == u"-")
            return box_->minimum() < 0 ? Intermediate : Invalid;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            if (!(c >= u'0' && c <= u'9') && !(i == 0 && c == u'-'))
                return Invalid;
        }
        bool ok = false;
        // toLongLong fails on overflow, so too many digits are Invalid.
        const qint64 n = input.toLongLong(&ok);
        if (!ok)
            return Invalid;
        // With range 10..99, "5" passes as Intermediate because it can grow to 50; with -5..99,
        // "-7" is Invalid because more digits only make it smaller.
        if (n > box_->maximum() || (n < box_->minimum() && (n < 0 || box_->minimum() <= 0)))
            return Invalid;
        // A positive number below a positive minimum may still grow into range.
        return n < box_->minimum() ? Intermediate : Acceptable;
    }

private:
    const IntegerBox *box_;
};

} // namespace

IntegerBox::IntegerBox(QWidget *parent) : QLineEdit(parent) {
    setValidator(new IntegerValidator(this, this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited fires only for user edits, so setValue emits nothing.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (hasAcceptableInput())
            Q_EMIT valueEdited(value());
    });
}

std::optional<qint64> IntegerBox::value() const {
    bool ok = false;
    const qint64 n = text().toLongLong(&ok);
    if (!ok || n < minimum_ || n > maximum_)
        return std::nullopt;
    return n;
}

void IntegerBox::setValue(std::optional<qint64> value) {
    // Clamping makes setValue(5) with range 10..99 show 10.
    if (value)
        value = std::clamp(*value, minimum_, maximum_);
    setText(value ? QString::number(*value) : QString());
}

void IntegerBox::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // Whoever reads the box next finds a number or nothing, never a half-typed one.
    if (event->reason() != Qt::PopupFocusReason && !hasAcceptableInput()) {
        clear();
        Q_EMIT valueEdited(std::nullopt);
    }
}

void IntegerBox::setRange(qint64 minimum, qint64 maximum) {
    minimum_ = minimum;
    // A maximum below the minimum shrinks the range to the minimum alone.
    maximum_ = std::max(minimum, maximum);
    // A number outside the new range reads as nothing, so the box is emptied.
    setValue(value());
}

} // namespace mv
