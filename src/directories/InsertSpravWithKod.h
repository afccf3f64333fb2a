#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace mv {

class IntegerBox;

// The entry dialog for a new directory entry's code and name. A small tool
// window; the caller sets its caption to the prompt and the proposed code.
// Showing it changes nothing: the text box keeps the text of its previous
// use. Accepted only through "Ввести".
class TFInsertSpravWithKod : public QDialog {
    Q_OBJECT
public:
    explicit TFInsertSpravWithKod(QWidget *parent = nullptr);

    IntegerBox *codeBox() const { return code_; } // whole numbers only
    QLineEdit *nameEdit() const { return edit_; }
    QPushButton *enterButton() const { return ok_; }      // "Ввести"
    QPushButton *cancelButton() const { return cancel_; } // "Отменить"

    void setCode(qint64 code);
    // Nothing when the user emptied the code box.
    std::optional<qint64> code() const;
    // A code the database assigns itself is shown, not typed.
    void setCodeReadOnly(bool readOnly);
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    IntegerBox *code_;
    QLineEdit *edit_;
    QPushButton *ok_;
    QPushButton *cancel_;
};

} // namespace mv
