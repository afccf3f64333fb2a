#pragma once

#include <QComboBox>

namespace mv {

// An editable list of texts: the user types any text or picks one of the
// choices. The text is the value; the choices are only offered. Changing
// the choices never changes the text.
class TextChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit TextChoiceBox(QWidget *parent = nullptr);

    QString text() const { return currentText(); }
    void setText(const QString &text);

    QStringList choices() const;
    void setChoices(const QStringList &choices);
    void addChoice(const QString &choice);
    // Removes every choice; the text stays.
    void clearChoices();
    // Removes the choices and the text.
    void clearAll();
};

} // namespace mv
