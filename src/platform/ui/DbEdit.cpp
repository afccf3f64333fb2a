/*
 * Binds a QLineEdit to one record field through DbFieldLink. refresh() loads the field's display
 * text and clears the modified flag. That flag marks user typing, so commit() writes only typed
 * text, whether triggered by Enter, leaving the box or a caller.
 */
#include "platform/ui/DbEdit.h"

#include "platform/data/DataSet.h"
#include "platform/ui/DbFieldLink.h"

#include <QKeyEvent>

namespace mv {

DbEdit::DbEdit(DialogService &dialogs, QWidget *parent)
    : QLineEdit(parent), link_(new DbFieldLink(
                             dialogs, [this] { refresh(); }, this)) {
    connect(this, &QLineEdit::returnPressed, this, &DbEdit::commit);
    refresh();
}

void DbEdit::setDataField(DataSource *source, const QString &fieldName) {
    link_->bind(source, fieldName);
}

void DbEdit::refresh() {
    if (writing_)
        return;
    setReadOnly(!link_->canModify());
    const int f = link_->fieldIndex();
    const DataSet *ds = link_->dataSet();
    // Only text fields with a declared size limit the length; anything else gets QLineEdit's
    // default maximum.
    if (f >= 0 && ds->field(f).type == FieldType::Text && ds->field(f).size > 0)
        setMaxLength(ds->field(f).size);
    else
        setMaxLength(32767);
    setText(link_->displayText());
    setModified(false);
}

bool DbEdit::commit() {
    if (!isModified() || isReadOnly())
        return true;
    writing_ = true;
    const bool ok = link_->write(Value(text()));
    // During the write the link's refresh is skipped, so on failure the typed text stays and stays
    // marked modified for the next commit.
    writing_ = false;
    if (ok)
        refresh();
    else
        setModified(true);
    return ok;
}

void DbEdit::keyPressEvent(QKeyEvent *event) {
    // Escape is consumed only when there is typing to undo; otherwise it goes on to the base
    // class.
    if (event->key() == Qt::Key_Escape && isModified()) {
        refresh();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // Losing focus to a popup, such as a context menu, does not commit.
    if (event->reason() != Qt::PopupFocusReason)
        commit();
}

} // namespace mv
