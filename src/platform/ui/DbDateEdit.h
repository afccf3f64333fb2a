#pragma once

#include <QDateEdit>

namespace mv {

class DataSource;
class DbFieldLink;
class DialogService;

// A date box (dd.MM.yyyy, drop-down calendar) showing a date field of the
// current record; an empty field shows an empty box, and Delete empties it.
// A date picked or typed goes into the record when the box is left, Enter
// is pressed or the calendar closes with a choice.
class DbDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DbDateEdit(DialogService &dialogs, QWidget *parent = nullptr);
    void setDataField(DataSource *source, const QString &fieldName);
    DbFieldLink *link() const { return link_; }
    // The date shown, or an invalid date when the box is empty.
    QDate shownDate() const;
    void setShownDate(QDate date);
    bool commit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refresh();

    DbFieldLink *link_;
    bool refreshing_ = false;
    bool writing_ = false;
    bool dirty_ = false;
};

} // namespace mv
