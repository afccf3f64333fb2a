#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace mv {

// The entry dialog for a new directory entry's name. A small tool window;
// the caller sets its caption to the prompt. Each showing starts with an
// empty, focused text box. Accepted only through "Ввести".
class TFInsertSprav : public QDialog {
    Q_OBJECT
public:
    explicit TFInsertSprav(QWidget *parent = nullptr);

    QLineEdit *nameEdit() const { return edit_; }
    QPushButton *enterButton() const { return ok_; }      // "Ввести"
    QPushButton *cancelButton() const { return cancel_; } // "Отменить"
    QString text() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *edit_;
    QPushButton *ok_;
    QPushButton *cancel_;
};

} // namespace mv
