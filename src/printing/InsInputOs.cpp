/*
 * Builds the blank-range entry dialog in code and stores an accepted range as a new record in one
 * of two data-module tables. The constructor lays out the date, the series and the two number
 * fields, and ties "Ввести" to enterRange. On each show, FormShow empties the text fields and
 * leaves the date alone. enterRange validates first, then resolves the table from the target set
 * beforehand. It resets the target to None only after a successful store, so each later use needs
 * setTarget again.
 */
#include "printing/InsInputOs.h"

#include "database/DMAuto.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Guarded.h"
#include "printing/BlankRange.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

TFInsInputOs::TFInsInputOs(DialogService &dialogs, TDMA &dm, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), dm_(dm) {
    setObjectName(u"FInsInputOs"_s);
    setWindowTitle(u"Ввод"_s);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    date_ = new DateBox(this);
    date_->setObjectName(u"DateTimePicker1"_s);
    // Today's date is set only here, because FormShow never touches the date.
    date_->setDate(QDate::currentDate());
    // Caps typing at the series and number lengths declared in BlankRange.h.
    const auto lineEdit = [this](const QString &name, int length) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(length);
        return edit;
    };
    series_ = lineEdit(u"Edit1"_s, BlankSeriesLength);
    from_ = lineEdit(u"Edit2"_s, BlankNumberLength);
    to_ = lineEdit(u"Edit3"_s, BlankNumberLength);
    form->addRow(u"Дата"_s, date_);
    form->addRow(u"Серия"_s, series_);
    form->addRow(u"№ с"_s, from_);
    form->addRow(u"№ по"_s, to_);
    layout->addLayout(form);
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
    connect(ok_, &QPushButton::clicked, this, [this] { enterRange(); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(260);
}

void TFInsInputOs::showEvent(QShowEvent *event) {
    // The base handler runs first, then the fields are cleared and focus moves to the date.
    QDialog::showEvent(event);
    FormShow();
}

void TFInsInputOs::FormShow() {
    series_->clear();
    from_->clear();
    to_->clear();
    date_->lineEdit()->setFocus();
}

// Target::None yields null, and enterRange then reports that no list is selected.
DataSet *TFInsInputOs::targetTable() const {
    switch (target_) {
    case Target::Input:
        return &dm_.ADOTInputSchet;
    case Target::Ost:
        return &dm_.ADOTOst;
    case Target::None:
        break;
    }
    return nullptr;
}

bool TFInsInputOs::enterRange() {
    const BlankEntry entry{date_->date(), series_->text(), from_->text(), to_->text()};
    const BlankEntryCheck check = checkBlankEntry(entry);
    // A refused entry moves focus to the field the check names. Field::None only shows the
    // message, and nothing is written.
    if (!check.accepted()) {
        dialogs_.message(DialogService::Kind::Warning, check.message, DialogService::Buttons::Ok, this);
        using Field = BlankEntryCheck::Field;
        switch (check.field) {
        case Field::Date:
            date_->lineEdit()->setFocus();
            break;
        case Field::Series:
            series_->setFocus();
            break;
        case Field::From:
            from_->setFocus();
            break;
        case Field::To:
            to_->setFocus();
            break;
        case Field::None:
            break;
        }
        return false;
    }
    DataSet *table = targetTable();
    if (!table) {
        dialogs_.showError(u"Не выбран список, в который вводится запись"_s, this);
        return false;
    }
    // stored is false when the guarded block fails partway. KolVo takes the count computed by
    // checkBlankEntry rather than anything typed.
    const bool stored = guarded(dialogs_, this, [&] {
        table->append();
        table->setValue(u"Date"_s, Value(entry.date));
        table->setValue(u"Ser"_s, Value(entry.series));
        table->setValue(u"NoS"_s, Value(entry.from));
        table->setValue(u"NoPo"_s, Value(entry.to));
        table->setValue(u"KolVo"_s, Value(check.count));
        table->post();
    });
    if (!stored) {
        // A failure after append can leave the data set in Insert state. Cancelling it drops the
        // half-built record so the table is not stuck mid-edit.
        if (table->state() == DataSetState::Insert)
            table->cancel();
        return false;
    }
    // The target is cleared before accept(), so a later reopen without setTarget cannot write to
    // the previous table.
    target_ = Target::None;
    accept();
    return true;
}

} // namespace mv
