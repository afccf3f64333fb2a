#include "directories/InsertSpravWithKod.h"

#include "directories/EntryDialogPlacement.h"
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
    fields->addWidget(edit_, 1);
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    ok_ = new QPushButton(u"Ввести"_s, this);
    ok_->setObjectName(u"BitBtn1"_s);
    ok_->setDefault(true);
    cancel_ = new QPushButton(u"Отменить"_s, this);
    cancel_->setObjectName(u"BitBtn2"_s);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFInsertSpravWithKod::setCode(qint64 code) {
    code_->setValue(code);
}

std::optional<qint64> TFInsertSpravWithKod::code() const {
    return code_->value();
}

void TFInsertSpravWithKod::setCodeReadOnly(bool readOnly) {
    code_->setReadOnly(readOnly);
}

QString TFInsertSpravWithKod::text() const {
    return edit_->text();
}

void TFInsertSpravWithKod::showEvent(QShowEvent *event) {
    CentreOverParent(this);
    QDialog::showEvent(event);
}

} // namespace mv
