/*
 * A read-only label for one field: the link it owns is given a callback that puts the link's
 * display text into the label.
 */
#include "platform/ui/DbText.h"

#include "platform/ui/DbFieldLink.h"

namespace mv {

DbText::DbText(DialogService &dialogs, QWidget *parent)
    : QLabel(parent), link_(new DbFieldLink(
                          dialogs, [this] { setText(link_->displayText()); }, this)) {
    // Plain text, so markup in field contents is shown as typed rather than rendered.
    setTextFormat(Qt::PlainText);
}

void DbText::setDataField(DataSource *source, const QString &fieldName) {
    link_->bind(source, fieldName);
}

} // namespace mv
