#include "platform/ui/DbDateEdit.h"

#include "platform/ui/DbFieldLink.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace mv {

namespace {
// The lowest date stands for "no date" and is shown as an empty box.
const QDate NullDate(1753, 1, 1);
} // namespace

DbDateEdit::DbDateEdit(DialogService &dialogs, QWidget *parent)
    : QDateEdit(parent), link_(new DbFieldLink(
                             dialogs, [this] { refresh(); }, this)) {
    setDisplayFormat(u"dd.MM.yyyy"_s);
    setCalendarPopup(true);
    setMinimumDate(NullDate);
    setSpecialValueText(u" "_s);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!refreshing_)
            dirty_ = true;
    });
    connect(calendarWidget(), &QCalendarWidget::clicked, this, [this] { commit(); });
    refresh();
}

void DbDateEdit::setDataField(DataSource *source, const QString &fieldName) {
    link_->bind(source, fieldName);
}

QDate DbDateEdit::shownDate() const {
    return date() == NullDate ? QDate() : date();
}

void DbDateEdit::setShownDate(QDate d) {
    setDate(d.isValid() ? d : NullDate);
}

void DbDateEdit::refresh() {
    if (writing_)
        return;
    refreshing_ = true;
    setReadOnly(!link_->canModify());
    setShownDate(link_->value().toDate());
    dirty_ = false;
    refreshing_ = false;
}

bool DbDateEdit::commit() {
    if (!dirty_ || isReadOnly())
        return true;
    writing_ = true;
    const bool ok = link_->write(Value(shownDate()));
    writing_ = false;
    if (ok)
        refresh();
    return ok;
}

void DbDateEdit::keyPressEvent(QKeyEvent *event) {
    if (!isReadOnly() && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier && lineEdit()->selectedText() == lineEdit()->text()) {
        setShownDate(QDate());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        commit();
    QDateEdit::keyPressEvent(event);
}

void DbDateEdit::focusOutEvent(QFocusEvent *event) {
    QDateEdit::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason)
        commit();
}

} // namespace mv
