#include "directories/InsertSprav.h"

#include "directories/EntryDialogPlacement.h"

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

QString TFInsertSprav::text() const {
    return edit_->text();
}

void TFInsertSprav::showEvent(QShowEvent *event) {
    edit_->clear();
    CentreOverParent(this);
    QDialog::showEvent(event);
    edit_->setFocus();
}

} // namespace mv
