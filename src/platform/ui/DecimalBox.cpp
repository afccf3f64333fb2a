/*
 * Lets a spin box take either "." or "," as its decimal separator. Typed keys, validated text and
 * parsed text are all turned to the locale's separator before the base spin box sees them.
 */
#include "platform/ui/DecimalBox.h"

#include <QKeyEvent>

namespace mv {

namespace {

// The keypad key is matched by key code, whatever character the layout gives it.
bool isSeparatorKey(const QKeyEvent &event) {
    return event.text() == QLatin1String(".") || event.text() == QLatin1String(",") ||
           (event.modifiers().testFlag(Qt::KeypadModifier) &&
            (event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma));
}

} // namespace

DecimalBox::DecimalBox(QWidget *parent) : QDoubleSpinBox(parent) {}

QString DecimalBox::withLocaleSeparator(QString text) const {
    const QString separator = locale().decimalPoint();
    // With a "," locale the "." pass turns "3.5" into "3,5" and the "," pass is skipped.
    for (const QChar c : {QChar(u'.'), QChar(u',')})
        if (separator != c)
            text.replace(c, separator);
    return text;
}

QValidator::State DecimalBox::validate(QString &text, int &pos) const {
    // The text is rewritten in place, so the editor keeps the locale's separator.
    text = withLocaleSeparator(text);
    return QDoubleSpinBox::validate(text, pos);
}

double DecimalBox::valueFromText(const QString &text) const {
    return QDoubleSpinBox::valueFromText(withLocaleSeparator(text));
}

void DecimalBox::keyPressEvent(QKeyEvent *event) {
    if (!isSeparatorKey(*event)) {
        QDoubleSpinBox::keyPressEvent(event);
        return;
    }
    // The same key, carrying the separator the box shows.
    QKeyEvent separator(event->type(), event->key(), event->modifiers(), locale().decimalPoint(),
                        event->isAutoRepeat(), static_cast<ushort>(event->count()));
    QDoubleSpinBox::keyPressEvent(&separator);
    // Copies back whether the base class took the substitute key, so the original event propagates
    // accordingly.
    event->setAccepted(separator.isAccepted());
}

} // namespace mv
