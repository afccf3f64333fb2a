/*
 * Builds the name-entry dialog: one line edit above the shared entry buttons. Only the enter
 * button is connected to accept here.
 */
#include "directories/InsertSprav.h"

#include "directories/EntryDialogPlacement.h"
#include "platform/ui/EntryButtons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

TFInsertSprav::TFInsertSprav(QWidget *parent) : QDialog(parent, Qt::Tool) {
    setObjectName(u"FInsertSprav"_s);
    auto *layout = new QVBoxLayout(this);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(u"Edit1"_s);
    edit_->setMinimumWidth(320);
    layout->addWidget(edit_);
    const EntryButtons buttons = addEntryButtons(*this, *layout);
    ok_ = buttons.enter;
    cancel_ = buttons.cancel;
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

QString TFInsertSprav::text() const {
    return edit_->text();
}

// The dialog is centred first so it appears in place. The box is cleared before the base showEvent
// and focused after it, so each showing starts empty with the cursor in the box.
void TFInsertSprav::showEvent(QShowEvent *event) {
    edit_->clear();
    CentreOverParent(this);
    QDialog::showEvent(event);
    edit_->setFocus();
}

} // namespace mv
