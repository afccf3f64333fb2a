/*
 * A line editor with a trailing drop-down action that opens a CalculatorPopup, a Qt::Popup frame
 * with its own CalculatorEngine. showCalculator starts the popup on the box's text and places it
 * under the box's right edge. When "=" yields a result without error, the popup emits
 * resultAccepted and hides, and the editor takes the text, takes back the focus and emits
 * calculated. Keys in the popup go through CalculatorEngine::keyFor, as in the dialog.
 */
#include "platform/ui/CalculatorEdit.h"

#include "platform/ui/ControlIcons.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

// As a Qt::Popup window the frame closes when the user clicks outside it.
CalculatorPopup::CalculatorPopup(QWidget *parent) : QFrame(parent, Qt::Popup) {
    setObjectName(u"calculatorPopup"_s);
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    display_ = new QLabel(this);
    display_->setObjectName(u"display"_s);
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setFrameShape(QFrame::StyledPanel);
    display_->setAutoFillBackground(true);
    // The base background makes the label look like an input field.
    display_->setBackgroundRole(QPalette::Base);
    display_->setMargin(2);
    layout->addWidget(display_);

    // Caption and key of every button, row by row.
    static const struct {
        const char16_t *caption, *key;
        int row, column, span;
    } keys[] = {
        {u"7", u"7", 0, 0, 1}, {u"8", u"8", 0, 1, 1}, {u"9", u"9", 0, 2, 1}, {u"÷", u"/", 0, 3, 1},
        {u"4", u"4", 1, 0, 1}, {u"5", u"5", 1, 1, 1}, {u"6", u"6", 1, 2, 1}, {u"×", u"*", 1, 3, 1},
        {u"1", u"1", 2, 0, 1}, {u"2", u"2", 2, 1, 1}, {u"3", u"3", 2, 2, 1}, {u"−", u"-", 2, 3, 1},
        {u"0", u"0", 3, 0, 1}, {u",", u",", 3, 1, 1}, {u"C", u"C", 3, 2, 1}, {u"+", u"+", 3, 3, 1},
        {u"=", u"=", 4, 0, 4},
    };
    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    // Each button is named "key_" plus its key, which button() relies on.
    for (const auto &k : keys) {
        const QString key = QString::fromUtf16(k.key);
        auto *b = new QPushButton(QString::fromUtf16(k.caption), this);
        b->setObjectName(u"key_"_s + key);
        // The keys never take the focus: Enter stays "=".
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(30, 24);
        grid->addWidget(b, k.row, k.column, 1, k.span);
        connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
    }
    layout->addLayout(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Shows the engine's starting display before start() is first called.
    display_->setText(engine_.display());
}

void CalculatorPopup::start(const QString &number) {
    engine_.clearAll();
    // Spaces are removed and the comma becomes a point, so "1 234,5" becomes "1234.5" and parses
    // as 1234.5. Text that does not parse, including an empty box, leaves the engine at 0 after
    // clearAll.
    QString text = number.trimmed();
    text.remove(u' ');
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (ok)
        engine_.setValue(value);
    display_->setText(engine_.display());
}

void CalculatorPopup::press(const QString &key) {
    engine_.press(key);
    display_->setText(engine_.display());
    // "=" gives the result to the box; an error (a division by zero) stays on
    // show until the next key.
    if (key == u"=" && !engine_.hasError()) {
        Q_EMIT resultAccepted(engine_.display());
        // The popup closes only after the signal, so the box has the text before the popup hides.
        hide();
    }
}

QString CalculatorPopup::display() const {
    return display_->text();
}

// Found by the object name given in the constructor; null if no button has that key.
QPushButton *CalculatorPopup::button(const QString &key) const {
    return findChild<QPushButton *>(u"key_"_s + key);
}

void CalculatorPopup::keyPressEvent(QKeyEvent *event) {
    const QString key = CalculatorEngine::keyFor(
        event->key(), event->text(), (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != 0);
    if (key.isEmpty()) {
        QFrame::keyPressEvent(event);
        return;
    }
    press(key);
}

CalculatorEdit::CalculatorEdit(QWidget *parent) : QLineEdit(parent) {
    // The icon sits at the trailing end inside the box.
    dropDown_ = addAction(icons::dropDown(), QLineEdit::TrailingPosition);
    dropDown_->setObjectName(u"calculatorAction"_s);
    // The calculator is the box's child, so a grid's cell editor keeps its
    // cell while the calculator has the focus.
    popup_ = new CalculatorPopup(this);
    connect(dropDown_, &QAction::triggered, this, &CalculatorEdit::showCalculator);
    connect(popup_, &CalculatorPopup::resultAccepted, this, [this](const QString &result) {
        // The result replaces the whole text, and the focus returns to the box before calculated
        // is emitted.
        setText(result);
        setFocus();
        Q_EMIT calculated();
    });
}

void CalculatorEdit::showCalculator() {
    // A read-only or disabled box opens nothing.
    if (isReadOnly() || !isEnabled())
        return;
    popup_->start(text());
    popup_->adjustSize();
    // The popup's right edge lines up with the box's and its top with the box's bottom; for a
    // 200-wide box and a 150-wide popup it opens 50 pixels in and directly below.
    popup_->move(mapToGlobal(QPoint(width() - popup_->width(), height())));
    popup_->show();
    // The focus moves to the popup so its keyPressEvent gets the keys.
    popup_->setFocus();
}

void CalculatorEdit::keyPressEvent(QKeyEvent *event) {
    // Alt+Down counts only with Alt alone, while F4 counts with any modifiers.
    if ((event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) ||
        event->key() == Qt::Key_F4) {
        showCalculator();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace mv
