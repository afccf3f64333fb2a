#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace mv {

class DataSet;
class DateBox;
class DialogService;
class TDMA;

// "Ввод": the entry of one range of blank forms, shared by the register of
// blanks received and the register of blanks remaining. The register sets
// the target before opening it. Each showing clears the series and the
// numbers, keeps the date of the last use and puts the focus on the date.
//
// "Ввести" checks the entry (see checkBlankEntry), appends the record with
// the count of blanks to the target table, clears the target and closes.
// A refused entry or a database error is shown, names what to correct and
// leaves the dialog open with what was typed.
class TFInsInputOs : public QDialog {
    Q_OBJECT
public:
    enum class Target { None, Input, Ost };

    TFInsInputOs(DialogService &dialogs, TDMA &dm, QWidget *parent = nullptr);

    void setTarget(Target target) { target_ = target; }
    Target target() const { return target_; }

    DateBox *dateBox() const { return date_; }            // "Дата"
    QLineEdit *seriesEdit() const { return series_; }     // "Серия"
    QLineEdit *fromEdit() const { return from_; }         // "№ с"
    QLineEdit *toEdit() const { return to_; }             // "№ по"
    QPushButton *enterButton() const { return ok_; }      // "Ввести"
    QPushButton *cancelButton() const { return cancel_; } // "Отменить"

    // "Ввести". True when the record was stored and the dialog closed.
    bool enterRange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    DataSet *targetTable() const;

    DialogService &dialogs_;
    TDMA &dm_;
    Target target_ = Target::None;
    DateBox *date_;
    QLineEdit *series_;
    QLineEdit *from_;
    QLineEdit *to_;
    QPushButton *ok_;
    QPushButton *cancel_;
};

} // namespace mv
