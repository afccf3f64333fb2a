/*
 * An editable combo box whose typed text is the value: setChoices and addChoice save the shown
 * text and put it back after changing the list, and clearChoices goes through setChoices.
 */
#include "platform/ui/TextChoiceBox.h"

#include <QLineEdit>

namespace mv {

TextChoiceBox::TextChoiceBox(QWidget *parent) : QComboBox(parent) {
    setEditable(true);
    // Pressing Enter must not turn a typed text into a choice.
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
}

void TextChoiceBox::setText(const QString &text) {
    setEditText(text);
}

QStringList TextChoiceBox::choices() const {
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    return list;
}

void TextChoiceBox::setChoices(const QStringList &choices) {
    const QString shown = text();
    QComboBox::clear();
    addItems(choices);
    // No item is selected after refilling, so none of the new choices takes over the shown text
    // before it is restored.
    setCurrentIndex(-1);
    setEditText(shown);
}

void TextChoiceBox::addChoice(const QString &choice) {
    const QString shown = text();
    addItem(choice);
    setEditText(shown);
}

void TextChoiceBox::clearChoices() {
    setChoices({});
}

void TextChoiceBox::clearAll() {
    QComboBox::clear();
    setEditText(QString());
}

} // namespace mv
