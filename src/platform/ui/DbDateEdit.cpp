/*
 * Binds a DateBox to one record field through DbFieldLink. refresh() loads the field under
 * refreshing_, so the dateChanged handler does not mark that as a user change. User changes set
 * dirty_. commit() writes only dirty dates, and writing_ blocks refreshes while the write runs.
 */
#include "platform/ui/DbDateEdit.h"

#include "platform/ui/DbFieldLink.h"

#include <QLineEdit>

namespace mv {

DbDateEdit::DbDateEdit(DialogService &dialogs, QWidget *parent)
    : DateBox(parent), link_(new DbFieldLink(
                           dialogs, [this] { refresh(); }, this)) {
    connect(this, &DateBox::dateChanged, this, [this] {
        if (!refreshing_)
            dirty_ = true;
    });
    // Connected after the box's own handler, which takes the typed text
    // (or puts the last date back) first.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] { commit(); });
    connect(this, &DateBox::dateAcceptedFromCalendar, this, [this] { commit(); });
    refresh();
}

void DbDateEdit::setDataField(DataSource *source, const QString &fieldName) {
    link_->bind(source, fieldName);
}

void DbDateEdit::setShownDate(QDate d) {
    setDate(d);
    if (!refreshing_)
        dirty_ = true;
}

void DbDateEdit::refresh() {
    // The link asks for a refresh during a write, and that must not overwrite the date being
    // written.
    if (writing_)
        return;
    refreshing_ = true;
    setReadOnly(!link_->canModify());
    setDate(link_->value().toDate());
    dirty_ = false;
    refreshing_ = false;
}

bool DbDateEdit::commit() {
    // With nothing changed or nothing writable, there is nothing to refuse, so this counts as
    // success.
    if (!dirty_ || isReadOnly())
        return true;
    writing_ = true;
    const bool ok = link_->write(Value(date()));
    writing_ = false;
    // On failure dirty_ stays true and the typed date stays in the box, so it can be corrected and
    // committed again.
    if (ok)
        refresh();
    return ok;
}

} // namespace mv
