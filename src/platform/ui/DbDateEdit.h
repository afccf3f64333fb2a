#pragma once

#include "platform/ui/DateBox.h"

namespace mv {

class DataSource;
class DbFieldLink;
class DialogService;

// A date box showing a date field of the current record: typing and the
// drop-down calendar work as in every other date box (an empty field shows
// an empty box, whose calendar opens on today). A date typed or picked, or
// the box emptied, goes into the record when the box is left, Enter is
// pressed or the calendar closes with a choice.
class DbDateEdit : public DateBox {
    Q_OBJECT
public:
    explicit DbDateEdit(DialogService &dialogs, QWidget *parent = nullptr);
    void setDataField(DataSource *source, const QString &fieldName);
    DbFieldLink *link() const { return link_; }
    // The date shown, or an invalid date when the box is empty.
    QDate shownDate() const { return date(); }
    // Shows `date` as if the user had entered it: the next commit writes it.
    void setShownDate(QDate date);
    bool commit();

private:
    void refresh();

    DbFieldLink *link_;
    bool refreshing_ = false;
    bool writing_ = false;
    bool dirty_ = false;
};

} // namespace mv
