/*
 * Shows the organisation's own details as a dialog of boxes, each bound to one field of the Firm
 * record through the data module's DSFirm source. Every box is made by addEdit or addDate, which
 * file it by field name so SaveClick can commit all of them before storing ADOTFirm. Saving
 * commits the boxes, then edits and posts the record under guarded, so a refusal is shown and the
 * dialog stays open. reject cancels any pending edit before closing.
 */
#include "directories/SpravFirm.h"

#include "database/DMAuto.h"
#include "platform/data/DataSet.h"
#include "platform/storage/Database.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

// Each box is made through addEdit or addDate so that it lands in edits_ or dates_; a box created
// any other way would be skipped by SaveClick and missing from the edit and dateEdit lookups.
TFSprFirm::TFSprFirm(DialogService &dialogs, TDMA &dm, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), dm_(dm) {
    setObjectName(u"FSprFirm"_s);
    setWindowTitle(u"Данные организации (пользователя)"_s);
    auto *layout = new QVBoxLayout(this);

    auto *main = new QFormLayout;
    main->addRow(u"ИНН"_s, addEdit(u"INN"_s, 140));
    main->addRow(u"КПП"_s, addEdit(u"KPP"_s, 140));
    main->addRow(u"Наименование"_s, addEdit(u"Name"_s));
    main->addRow(u"Адрес фактический"_s, addEdit(u"Adress"_s));
    main->addRow(u"Адрес юридический"_s, addEdit(u"AdressUrid"_s));
    main->addRow(u"Телефон/факс"_s, addEdit(u"TEL"_s, 200));
    layout->addLayout(main);

    auto *bank = new QGroupBox(u"Банковские реквизиты"_s, this);
    auto *bankForm = new QFormLayout(bank);
    bankForm->addRow(u"Наименование банка"_s, addEdit(u"Bank"_s));
    bankForm->addRow(u"Бик"_s, addEdit(u"Bik"_s, 140));
    bankForm->addRow(u"К/с"_s, addEdit(u"KS"_s, 200));
    bankForm->addRow(u"Р/с"_s, addEdit(u"RS"_s, 200));
    layout->addWidget(bank);

    auto *reg = new QGroupBox(u"Регистрационные данные"_s, this);
    auto *regForm = new QFormLayout(reg);
    // KodShop is held in a local so that a validator can be attached before the box is placed in
    // the form.
    DbEdit *shop = addEdit(u"KodShop"_s, 100);
    // The shop's number with the traffic police: a whole number.
    shop->setValidator(new QRegularExpressionValidator(QRegularExpression(u"\\d{0,10}"_s), shop));
    regForm->addRow(u"№ Магазина (в ГАИ)"_s, shop);
    regForm->addRow(u"№ лиц. на право торг. авто."_s, addEdit(u"NoLicTorgAuto"_s, 200));
    regForm->addRow(u"Выдана"_s, addEdit(u"KemLicTorgAuto"_s));
    // Both licence dates share one form row, with a label between them.
    auto *dates = new QHBoxLayout;
    dates->addWidget(addDate(u"DateVidLicTorgAuto"_s));
    dates->addWidget(new QLabel(u"действительна до"_s, reg));
    dates->addWidget(addDate(u"DateOverLicTorgAuto"_s));
    dates->addStretch();
    regForm->addRow(u"Лицензия выдана с "_s, dates);
    layout->addWidget(reg);

    auto *head = new QGroupBox(u"Руководитель"_s, this);
    auto *headForm = new QFormLayout(head);
    headForm->addRow(u"ФИО"_s, addEdit(u"FIORuk"_s));
    auto *passport = new QHBoxLayout;
    passport->addWidget(addEdit(u"PassportSer"_s, 90));
    passport->addWidget(new QLabel(u"№"_s, head));
    passport->addWidget(addEdit(u"PassportNom"_s, 120));
    passport->addStretch();
    headForm->addRow(u"Серия"_s, passport);
    headForm->addRow(u"Выдан"_s, addEdit(u"PassportVidan"_s));
    layout->addWidget(head);

    auto *staff = new QFormLayout;
    staff->addRow(u"Бухгалтер"_s, addEdit(u"FIOBuh"_s));
    staff->addRow(u"Кассир"_s, addEdit(u"FIOKass"_s));
    layout->addLayout(staff);

    auto *buttons = new QHBoxLayout;
    save_ = new QPushButton(u"Сохранить"_s, this);
    save_->setObjectName(u"BitBtn1"_s);
    // As the default button it fires on Enter anywhere in the dialog, even while a box still has
    // focus.
    save_->setDefault(true);
    save_->setAutoDefault(true);
    buttons->addStretch();
    buttons->addWidget(save_);
    layout->addLayout(buttons);
    // The button ignores SaveClick's boolean result; a failed save simply leaves the dialog open.
    connect(save_, &QPushButton::clicked, this, [this] { SaveClick(); });
    // The width is fixed at 560, while the height follows the layout's preferred size.
    resize(560, sizeHint().height());
}

// A maxWidth of zero or below, as with the default -1, lets the box stretch across its row; 140,
// for example, caps the INN and KPP boxes. Inserting under an existing field name replaces the
// earlier box in edits_.
DbEdit *TFSprFirm::addEdit(const QString &field, int maxWidth) {
    auto *box = new DbEdit(dialogs_, this);
    box->setObjectName(u"DBEdit"_s + field);
    box->setDataField(&dm_.DSFirm, field);
    if (maxWidth > 0)
        box->setMaximumWidth(maxWidth);
    edits_.insert(field, box);
    return box;
}

// Date boxes take no width limit and are kept apart in dates_, which is why edit() returns null
// for a date field.
DbDateEdit *TFSprFirm::addDate(const QString &field) {
    auto *box = new DbDateEdit(dialogs_, this);
    box->setObjectName(u"DBDateEdit"_s + field);
    box->setDataField(&dm_.DSFirm, field);
    dates_.insert(field, box);
    return box;
}

bool TFSprFirm::SaveClick() {
    // A box still being typed in writes its text first, as leaving it would
    // (the default button may be pressed with Enter without leaving it).
    for (DbEdit *box : std::as_const(edits_))
        if (!box->commit())
            return false;
    // Date boxes are committed after the text boxes; the first commit that fails stops the save
    // before the record is put into edit.
    for (DbDateEdit *box : std::as_const(dates_))
        if (!box->commit())
            return false;
    DataSet &firm = dm_.ADOTFirm;
    // Calling edit() before post() puts the record into edit even when no box has done so. When
    // guarded reports false, the dialog stays open.
    if (!guarded(dialogs_, this, [&firm] {
            firm.edit();
            firm.post();
        }))
        return false;
    // Only a successful post closes the dialog as accepted.
    accept();
    return true;
}

void TFSprFirm::reject() {
    // The boxes write into the record as the user leaves them; closing
    // without "Сохранить" drops those writes rather than leaving the shared
    // record half edited for whoever posts it next.
    DataSet &firm = dm_.ADOTFirm;
    // The isActive check keeps cancel off a closed table, and a record that is not in edit is left
    // alone.
    if (firm.isActive() && firm.isEditing())
        firm.cancel();
    QDialog::reject();
}

} // namespace mv
