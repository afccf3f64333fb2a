/*
 * Builds the code-and-name entry dialog: an integer box beside a line edit, with the shared entry
 * buttons below. Each accessor passes straight through to its widget.
 */
#include "directories/InsertSpravWithKod.h"

#include "directories/EntryDialogPlacement.h"
#include "platform/ui/EntryButtons.h"
#include "platform/ui/IntegerBox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

TFInsertSpravWithKod::TFInsertSpravWithKod(QWidget *parent) : QDialog(parent, Qt::Tool) {
    setObjectName(u"FInsertSpravWithKod"_s);
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QHBoxLayout;
    code_ = new IntegerBox(this);
    code_->setObjectName(u"RxCalcEdit1"_s);
    code_->setFixedWidth(90);
    code_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(u"Edit1"_s);
    edit_->setMinimumWidth(320);
    fields->addWidget(code_);
    // Stretch factor 1 gives the name box all the width that the fixed 90-pixel code box leaves
    // over.
    fields->addWidget(edit_, 1);
    layout->addLayout(fields);
    const EntryButtons buttons = addEntryButtons(*this, *layout);
    ok_ = buttons.enter;
    cancel_ = buttons.cancel;
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void TFInsertSpravWithKod::setCode(qint64 code) {
    code_->setValue(code);
}

// The optional comes straight from IntegerBox::value, so an emptied box reaches the caller as no
// value.
std::optional<qint64> TFInsertSpravWithKod::code() const {
    return code_->value();
}

void TFInsertSpravWithKod::setCodeReadOnly(bool readOnly) {
    code_->setReadOnly(readOnly);
}

QString TFInsertSpravWithKod::text() const {
    return edit_->text();
}

// Unlike the name-only dialog, nothing is cleared or focused here. Both boxes keep what they held
// until the caller changes them.
void TFInsertSpravWithKod::showEvent(QShowEvent *event) {
    CentreOverParent(this);
    QDialog::showEvent(event);
}

} // namespace mv
