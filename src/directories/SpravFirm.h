#pragma once

#include <QDialog>
#include <QHash>

class QPushButton;

namespace mv {

class DbDateEdit;
class DbEdit;
class DialogService;
class TDMA;

// The organisation's own details "Данные организации (пользователя)": boxes
// bound to the Firm record. "Сохранить" stores the record and closes the
// form; Escape closes it and drops what was not saved.
class TFSprFirm : public QDialog {
    Q_OBJECT
public:
    TFSprFirm(DialogService &dialogs, TDMA &dm, QWidget *parent = nullptr);

    // The box of a Firm field ("INN", "KodShop", ...), null for a date or an
    // unknown field.
    DbEdit *edit(const QString &field) const { return edits_.value(field); }
    DbDateEdit *dateEdit(const QString &field) const { return dates_.value(field); }
    QPushButton *saveButton() const { return save_; } // "Сохранить"

    // "Сохранить": puts the record into edit, stores it and closes the form.
    // A record the database refuses is shown and the form stays open.
    bool SaveClick();

protected:
    void reject() override;

private:
    DbEdit *addEdit(const QString &field, int maxWidth = -1);
    DbDateEdit *addDate(const QString &field);

    DialogService &dialogs_;
    TDMA &dm_;
    QHash<QString, DbEdit *> edits_;
    QHash<QString, DbDateEdit *> dates_;
    QPushButton *save_;
};

} // namespace mv
