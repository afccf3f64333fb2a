/*
 * Builds the party card used by the buyer and seller cards: seventeen plain text boxes under a
 * name, codes, address and phone form, followed by passport, bank and head groups. The constructor
 * creates every box before any layout uses it, and clearAll walks the same boxes.
 */
#include "documents/PartyCard.h"

#include "platform/ui/DesignWidth.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

TFPartyCard::TFPartyCard(const QString &caption, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle(caption);
    // Makes one named text box owned by the card. A width of zero, the default, lets the box
    // stretch with its layout; a positive width goes to setDesignWidth.
    const auto box = [this](const QString &name, int width = 0) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        if (width > 0)
            setDesignWidth(e, width);
        return e;
    };
    Name = box(u"Name"_s);
    NName = box(u"NName"_s);
    OName = box(u"OName"_s);
    INN = box(u"INN"_s, 130);
    KPP = box(u"KPP"_s, 110);
    Adress = box(u"Adress"_s);
    Tel = box(u"Tel"_s, 160);
    PassportSer = box(u"PassportSer"_s, 80);
    PassportNo = box(u"PassportNo"_s, 100);
    PassportVidan = box(u"PassportVidan"_s);
    RS = box(u"RS"_s, 200);
    KS = box(u"KS"_s, 200);
    Bank = box(u"Bank"_s);
    Bik = box(u"Bik"_s, 100);
    RukDolg = box(u"RukDolg"_s);
    RukFIO = box(u"RukFIO"_s);
    RukUstav = box(u"RukUstav"_s);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    auto *fio = new QHBoxLayout;
    // Surname, first name and patronymic share the row's spare width in the ratio 3:2:3.
    fio->addWidget(Name, 3);
    fio->addWidget(NName, 2);
    fio->addWidget(OName, 3);
    top->addRow(u"ФИО"_s, fio);
    auto *codes = new QHBoxLayout;
    codes->addWidget(INN);
    codes->addSpacing(12);
    codes->addWidget(new QLabel(u"КПП"_s, this));
    codes->addWidget(KPP);
    // The stretch keeps INN and KPP at their set widths on the left of the row.
    codes->addStretch();
    top->addRow(u"ИНН"_s, codes);
    top->addRow(u"Адрес"_s, Adress);
    top->addRow(u"Тел"_s, Tel);
    layout->addLayout(top);

    auto *passport = new QGroupBox(u"Паспортные данные"_s, this);
    auto *pl = new QHBoxLayout(passport);
    pl->addWidget(new QLabel(u"Серия"_s, passport));
    pl->addWidget(PassportSer);
    pl->addWidget(new QLabel(u"№"_s, passport));
    pl->addWidget(PassportNo);
    pl->addWidget(new QLabel(u"Выдан"_s, passport));
    // Only the issued-by box takes the passport row's spare width.
    pl->addWidget(PassportVidan, 1);
    layout->addWidget(passport);

    auto *bank = new QGroupBox(u"Банковские реквизиты"_s, this);
    auto *bl = new QFormLayout(bank);
    bl->addRow(u"Р/с"_s, RS);
    bl->addRow(u"К/с"_s, KS);
    bl->addRow(u"Банк"_s, Bank);
    bl->addRow(u"Бик"_s, Bik);
    layout->addWidget(bank);

    auto *head = new QGroupBox(u"Руководитель"_s, this);
    auto *hl = new QFormLayout(head);
    hl->addRow(u"Должность"_s, RukDolg);
    hl->addRow(u"ФИО"_s, RukFIO);
    hl->addRow(u"На основании"_s, RukUstav);
    layout->addWidget(head);

    // Once every group is in, the card is fitted to its layout and fixed at the layout's size
    // hint, so the user can't resize it.
    setMinimumWidth(560);
    adjustSize();
    setFixedSize(sizeHint());
    // Centres the card on the primary screen's available area; with no primary screen, the card is
    // left where it was placed.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFPartyCard::clearAll() {
    // The boxes are named one by one, so a box added to the card must be added here too, or it
    // keeps its text.
    for (QLineEdit *e : {Name, NName, OName, INN, KPP, Adress, Tel, PassportSer, PassportNo, PassportVidan,
                         RS, KS, Bank, Bik, RukDolg, RukFIO, RukUstav})
        e->clear();
}

void TFPartyCard::done(int) {
    // However the card is left, the editor takes its boxes back.
    QDialog::done(QDialog::Accepted);
}

} // namespace mv
