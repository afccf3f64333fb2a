#include "documents/InsertSchetRecord.h"

#include "database/DMAuto.h"
#include "documents/InsertSchet.h"
#include "documents/PartyCard.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/LookupBox.h"
#include "platform/ui/MoneyBox.h"
#include "platform/ui/TextChoiceBox.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <climits>

using namespace Qt::StringLiterals;

namespace mv {

QString NextDocumentNumber(const QString &numberText) {
    bool ok = false;
    const int number = numberText.toInt(&ok);
    if (!ok)
        return {};
    return QString::number(static_cast<qint64>(number) + 1);
}

QString ManufacturerLookupPart(const QString &modelText) {
    const qsizetype blank = modelText.indexOf(u' ');
    return blank < 0 ? QString() : modelText.left(blank);
}

QString DocumentDateText(const QDate &date) {
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

QString PtsSpecialMarks(const QString &series, const QString &number, const QDate &date,
                        const QString &transitSeries, const QString &transitNumber) {
    QString marks =
        u"Т/С продано по справке-счет "_s + series + u" №"_s + number + u" от "_s + DocumentDateText(date);
    if (!transitSeries.isEmpty() && !transitNumber.isEmpty())
        marks += u" выдан транзит "_s + transitSeries + u" "_s + transitNumber;
    return marks;
}

QDate TransitExpiry(const QDate &issued) {
    return issued.isValid() ? issued.addDays(19) : QDate();
}

Value CodeTextValue(const QString &text, const QString &field) {
    if (text.isEmpty())
        return {};
    bool ok = false;
    const int code = text.toInt(&ok);
    if (!ok)
        throw DocumentValueError(u"Поле «%1»: код адреса «%2» не является целым числом"_s.arg(field, text));
    return Value(code);
}

QString CodeText(const Value &stored) {
    return stored.isNull() ? QString() : stored.toString();
}

QString ShopCodeText(const Value &kodShop) {
    const QString text = kodShop.isNull() ? QString() : kodShop.toString();
    bool ok = false;
    const int code = text.toInt(&ok);
    if (!ok)
        throw DocumentValueError(
            u"Код магазина в реквизитах организации («%1») должен быть целым числом. "
            u"Укажите его в справочнике «Организация»; документ не записан."_s.arg(text));
    return QString::number(code);
}

namespace {

// Party column suffixes in the order the row carries them.
const QString &suffixOf(Party party) {
    static const QString seller = u"Prod"_s, representative = u"Dover"_s, buyer = u"Pokup"_s;
    switch (party) {
    case Party::Seller:
        return seller;
    case Party::Representative:
        return representative;
    case Party::Buyer:
        break;
    }
    return buyer;
}

// Requisites: the document's column stem, the client directory's column and
// the card's box.
struct Requisite {
    const char16_t *stem;
    const char16_t *clientField;
    QLineEdit *TFPartyCard::*box;
};
const Requisite requisites[] = {
    {u"INN", u"INNKlient", &TFPartyCard::INN},
    {u"KPP", u"KPPKlient", &TFPartyCard::KPP},
    {u"Tel", u"TelKlient", &TFPartyCard::Tel},
    {u"RS", u"RSKlient", &TFPartyCard::RS},
    {u"KS", u"KSKlient", &TFPartyCard::KS},
    {u"Bank", u"BankKlient", &TFPartyCard::Bank},
    {u"Bik", u"BikKlient", &TFPartyCard::Bik},
    {u"RukDolg", u"RukDolgKlient", &TFPartyCard::RukDolg},
    {u"RukName", u"RukNameKlient", &TFPartyCard::RukFIO},
    {u"RukUstav", u"RukUstavKlient", &TFPartyCard::RukUstav},
};

QString str(const char16_t *text) {
    return QString::fromUtf16(text);
}

// The value of a client's field found by its identity, without moving the
// party table (null when the client is gone).
Value clientValue(const DataSet &clients, std::int64_t id, const QString &field) {
    if (!clients.isActive() || clients.fieldIndex(field) < 0)
        return {};
    return clients.lookup(u"IDKlient"_s, {Value(id)}, field);
}

// Unticks every option of an exclusive group.
void untick(std::initializer_list<QRadioButton *> options) {
    for (QRadioButton *option : options) {
        const bool exclusive = option->autoExclusive();
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(exclusive);
    }
}

} // namespace

void TFInsertSchet::ClearFormFInsertSchet() {
    for (QLineEdit *box : textBoxes_)
        box->clear();
    for (TextChoiceBox *list : textLists_)
        list->clearAll();
    for (DateBox *box : dateBoxes_) {
        if (box != DateDoc)
            box->clear();
    }
    for (MoneyBox *box : moneyBoxes_)
        box->clear();
    // A new document starts without any address parts: parts left from the
    // previous document would otherwise be stored beside a typed address.
    VListProd = {};
    VListDover = {};
    VListPokup = {};
    // So do the clients picked for the previous document.
    picked_ = {};
    loadedId_.reset();

    untick({RadioButton1, RadioButton2, RadioButton3, RadioButton4});

    if (dma_.ADOTSprText.isActive())
        dma_.ADOTSprText.first();
    FillTextLists();

    DataSet &batches = dma_.ADOTInputSchet;
    if (batches.isActive() && !batches.isEmpty()) {
        batches.last();
        LabeledEdit1->setText(batches.value(u"Ser"_s).toString());
    }

    PageControl1->setCurrentIndex(0);
    LabeledEdit2->setText(NextDocumentNumber(LabeledEdit2->text()));

    FizFace->setChecked(true);
    FizFace->setFocus();
}

RowValues TFInsertSchet::collectRecord() const {
    RowValues row;
    const auto text = [&row](const QString &field, const QString &value) {
        row.emplace_back(field, Value(value));
    };
    const auto date = [&row](const QString &field, const DateBox *box) {
        if (!box->isEmpty())
            row.emplace_back(field, Value(box->date()));
    };
    const auto key = [&row](const QString &field, const LookupBox *box) {
        if (box->key() > 0)
            row.emplace_back(field, Value(box->key()));
    };
    const auto money = [&row](const QString &field, const MoneyBox *box) {
        row.emplace_back(field, Value(box->value()));
    };
    const auto code = [&row](const QString &field, const QString &value) {
        row.emplace_back(field, CodeTextValue(value, field));
    };

    // Header.
    const DataSet &firm = dma_.ADOTFirm;
    text(u"KodShop"_s, ShopCodeText(firm.isActive() && !firm.isEmpty() ? firm.value(u"KodShop"_s) : Value()));
    row.emplace_back(u"FaceType"_s, Value(UrFace->isChecked() ? 2 : 1));
    date(u"DateDoc"_s, DateDoc);
    text(u"SerSprav"_s, LabeledEdit1->text());
    text(u"NoSprav"_s, LabeledEdit2->text());

    // Parties: seller, buyer, representative.
    for (const Party p : {Party::Seller, Party::Buyer, Party::Representative}) {
        const PartyControls c = party(p);
        const QString &s = suffixOf(p);
        text(u"FIO"_s + s, c.surname->text());
        text(u"Name"_s + s, c.name->text());
        text(u"O"_s + s, c.patronymic->text());
        date(u"DateR"_s + s, c.birthDate);
        text(u"Adress"_s + s, c.address->text());
        const AddressParts &a = *c.parts;
        code(u"KodReg"_s + s, a.KodREG);
        text(u"NameReg"_s + s, a.NameREG);
        code(u"KodRaion"_s + s, a.KodRaion);
        text(u"NameRaion"_s + s, a.NameRaion);
        code(u"KodNasel"_s + s, a.KodNasel);
        text(u"NameNasel"_s + s, a.NameNasel);
        code(u"KodStreet"_s + s, a.KodStreet);
        text(u"NameStreet"_s + s, a.NameStreet);
        text(u"Home"_s + s, a.Home);
        text(u"Korpus"_s + s, a.Korpus);
        text(u"KV"_s + s, a.Kv);
        key(u"KodDocUL"_s + s, c.docKind);
        text(u"PassportSer"_s + s, c.docSeries->text());
        text(u"PassportNom"_s + s, c.docNumber->text());
        text(u"PassportVidan"_s + s, c.docIssuedBy->text());
    }

    // Vehicle and registration.
    key(u"KodModel"_s, Model);
    text(u"MarkaAuto"_s, Model->text());
    text(u"NameModelDop"_s, NameModelDop->text());
    key(u"KodCreator"_s, Creator);
    text(u"Creator"_s, Creator->text());
    key(u"KodKateg"_s, Kateg);
    text(u"Kateg"_s, Kateg->text());
    text(u"ModelDvig"_s, ModelDvig->text());
    text(u"NoDvig"_s, DvigNo->text());
    text(u"NoShaccy"_s, SaccyNo->text());
    text(u"ModelKuzov"_s, ModelKuzov->text());
    text(u"NoKuzov"_s, KuzovNo->text());
    text(u"Rama"_s, RamaNo->text());
    key(u"KodColor"_s, ColorA);
    text(u"Color"_s, ColorA->text());
    text(u"YearCreate"_s, YearCreate->text());
    text(u"VIN"_s, Vin->text());
    money(u"SumKassa"_s, SumKass);
    money(u"Price"_s, Price);
    text(u"TranzitSer"_s, TranzitSer->text());
    text(u"TranzitNo"_s, TranzitNo->text());
    text(u"PTSSer"_s, PTSSer->text());
    text(u"PTSNo"_s, PTSNo->text());
    date(u"PTSDate"_s, PTSDate);
    text(u"PTSVidan"_s, PTSVidan->text());
    date(u"TranzitVidDate"_s, DateTranzit);
    date(u"TranzitOverDate"_s, DateTranzitOver);
    text(u"Power"_s, Sila->text());
    text(u"MassaOutGruz"_s, Massa->text());
    text(u"MaxMassa"_s, MaxMassa->text());
    text(u"OsobOtmetTranzit"_s, Otmetki->text());
    text(u"FirmCreate"_s, FirmCreate->text());
    text(u"NameDocSobstv"_s, NameDocVladel->text());
    text(u"SerDocSobstv"_s, SerDocVladel->text());
    text(u"NoDocSobstv"_s, NoDocVladel->text());
    date(u"DateDocSobstv"_s, DateDocVladel);
    text(u"VidDocSobstv"_s, VidanDocVladel->text());
    text(u"TSGoTo"_s, TSGoTo->text());
    text(u"DolgFace"_s, Otv->text());
    text(u"OsobOtmetPTS"_s, OsobOtmet->text());
    text(u"SvidRegName"_s, Svid->text());
    text(u"SvidRegSer"_s, SvidSer->text());
    text(u"SvidRegNo"_s, SvidNo->text());
    text(u"RegZnak"_s, RegZnak->text());
    date(u"RegDate"_s, DateReg);
    text(u"VidanGBDD"_s, VidanGBDD->text());
    text(u"AbSnatUchet"_s, SnatSUcheta->text());
    date(u"DateSnatUchet"_s, DateSnatSUcheta);
    text(u"GTD"_s, GTD->text());

    // Requisites of the seller and the buyer: in new mode those of the
    // client picked for the party in this document (none picked: empty),
    // in change mode what the cards hold.
    for (const Party p : {Party::Seller, Party::Buyer}) {
        const PartyControls c = party(p);
        const QString &s = suffixOf(p);
        const std::optional<std::int64_t> id = picked_[static_cast<std::size_t>(p)];
        for (const Requisite &r : requisites) {
            QString value;
            if (modeMarker_ == 1)
                value = (c.card->*r.box)->text();
            else if (id)
                value = clientValue(*c.table, *id, str(r.clientField)).toString();
            text(str(r.stem) + s, value);
        }
    }
    return row;
}

void TFInsertSchet::SaveSprSchet() {
    // Every conversion runs before the row is touched.
    const RowValues values = collectRecord();

    DataSet &baza = dma_.ADOTBaza;
    baza.checkBrowseMode();
    // Controls and the register's data-change guard hear of the row only
    // once it is written: the guard would take a row inserted at the end
    // for an empty one and cancel it.
    struct QuietControls {
        DataSet &dataSet;
        explicit QuietControls(DataSet &d) : dataSet(d) { dataSet.disableControls(); }
        ~QuietControls() { dataSet.enableControls(); }
        QuietControls(const QuietControls &) = delete;
        QuietControls &operator=(const QuietControls &) = delete;
    } quiet(baza);
    if (modeMarker_ == 1) {
        // The row loaded for change, wherever the register's cursor went
        // meanwhile.
        if (!loadedId_ || !baza.isActive() || !baza.locate(u"IDBaza"_s, {Value(*loadedId_)}))
            throw DocumentValueError(u"Изменяемый документ не найден в журнале (возможно, он удалён). "
                                     u"Данные не записаны."_s);
        baza.edit();
    } else {
        baza.insert();
    }
    try {
        for (const auto &[field, value] : values)
            baza.setValue(field, value);
        baza.post();
    } catch (...) {
        baza.cancel();
        throw;
    }
}

void TFInsertSchet::OpenSprSchet() {
    const DataSet &b = dma_.ADOTBaza;
    const auto v = [&b](const QString &field) {
        return b.value(field);
    };
    const auto date = [&v](const QString &field, DateBox *box) {
        box->setDate(v(field).toDate());
    };
    const auto key = [&v](const QString &field, LookupBox *box) {
        const Value stored = v(field);
        box->setKey(stored.isNull() ? 0 : static_cast<int>(stored.toInt()));
    };
    const auto money = [&v](const QString &field, MoneyBox *box) {
        const Value stored = v(field);
        box->setValue(stored.isNull() ? Money() : stored.toMoney());
    };
    const auto text = [&v](const QString &field) {
        return v(field).toString();
    };

    loadedId_.reset();
    if (b.isActive() && !b.isEmpty())
        loadedId_ = v(u"IDBaza"_s).toInt();

    // Header.
    const Value faceType = v(u"FaceType"_s);
    if (!faceType.isNull() && faceType.toInt() == 1)
        FizFace->setChecked(true);
    else if (!faceType.isNull() && faceType.toInt() == 2)
        UrFace->setChecked(true);
    date(u"DateDoc"_s, DateDoc);
    LabeledEdit1->setText(text(u"SerSprav"_s));
    LabeledEdit2->setText(text(u"NoSprav"_s));

    // Parties: seller, buyer, representative.
    for (const Party p : {Party::Seller, Party::Buyer, Party::Representative}) {
        const PartyControls c = party(p);
        const QString &s = suffixOf(p);
        c.surname->setText(text(u"FIO"_s + s));
        c.name->setText(text(u"Name"_s + s));
        c.patronymic->setText(text(u"O"_s + s));
        date(u"DateR"_s + s, c.birthDate);
        c.address->setText(text(u"Adress"_s + s));
        AddressParts &a = *c.parts;
        a.KodREG = CodeText(v(u"KodReg"_s + s));
        a.NameREG = text(u"NameReg"_s + s);
        a.KodRaion = CodeText(v(u"KodRaion"_s + s));
        a.NameRaion = text(u"NameRaion"_s + s);
        a.KodNasel = CodeText(v(u"KodNasel"_s + s));
        a.NameNasel = text(u"NameNasel"_s + s);
        a.KodStreet = CodeText(v(u"KodStreet"_s + s));
        a.NameStreet = text(u"NameStreet"_s + s);
        a.Home = text(u"Home"_s + s);
        a.Korpus = text(u"Korpus"_s + s);
        a.Kv = text(u"KV"_s + s);
        key(u"KodDocUL"_s + s, c.docKind);
        c.docSeries->setText(text(u"PassportSer"_s + s));
        c.docNumber->setText(text(u"PassportNom"_s + s));
        c.docIssuedBy->setText(text(u"PassportVidan"_s + s));
    }

    // Vehicle and registration. The model's stored text is set after its
    // key, so the box shows what was stored.
    key(u"KodModel"_s, Model);
    Model->setText(text(u"MarkaAuto"_s));
    NameModelDop->setText(text(u"NameModelDop"_s));
    key(u"KodCreator"_s, Creator);
    key(u"KodKateg"_s, Kateg);
    ModelDvig->setText(text(u"ModelDvig"_s));
    DvigNo->setText(text(u"NoDvig"_s));
    SaccyNo->setText(text(u"NoShaccy"_s));
    ModelKuzov->setText(text(u"ModelKuzov"_s));
    KuzovNo->setText(text(u"NoKuzov"_s));
    RamaNo->setText(text(u"Rama"_s));
    key(u"KodColor"_s, ColorA);
    YearCreate->setText(text(u"YearCreate"_s));
    Vin->setText(text(u"VIN"_s));
    money(u"SumKassa"_s, SumKass);
    money(u"Price"_s, Price);
    TranzitSer->setText(text(u"TranzitSer"_s));
    TranzitNo->setText(text(u"TranzitNo"_s));
    PTSVidan->setText(text(u"PTSVidan"_s));
    PTSSer->setText(text(u"PTSSer"_s));
    PTSNo->setText(text(u"PTSNo"_s));
    date(u"PTSDate"_s, PTSDate);
    date(u"TranzitVidDate"_s, DateTranzit);
    date(u"TranzitOverDate"_s, DateTranzitOver);
    Sila->setText(text(u"Power"_s));
    Massa->setText(text(u"MassaOutGruz"_s));
    MaxMassa->setText(text(u"MaxMassa"_s));
    Otmetki->setText(text(u"OsobOtmetTranzit"_s));
    FirmCreate->setText(text(u"FirmCreate"_s));
    NameDocVladel->setText(text(u"NameDocSobstv"_s));
    SerDocVladel->setText(text(u"SerDocSobstv"_s));
    NoDocVladel->setText(text(u"NoDocSobstv"_s));
    date(u"DateDocSobstv"_s, DateDocVladel);
    VidanDocVladel->setText(text(u"VidDocSobstv"_s));
    TSGoTo->setText(text(u"TSGoTo"_s));
    Otv->setText(text(u"DolgFace"_s));
    OsobOtmet->setText(text(u"OsobOtmetPTS"_s));
    Svid->setText(text(u"SvidRegName"_s));
    SvidSer->setText(text(u"SvidRegSer"_s));
    SvidNo->setText(text(u"SvidRegNo"_s));
    RegZnak->setText(text(u"RegZnak"_s));
    date(u"RegDate"_s, DateReg);
    VidanGBDD->setText(text(u"VidanGBDD"_s));
    SnatSUcheta->setText(text(u"AbSnatUchet"_s));
    date(u"DateSnatUchet"_s, DateSnatSUcheta);
    GTD->setText(text(u"GTD"_s));

    // Long texts show from their beginning.
    for (QLineEdit *box : textBoxes_)
        box->setCursorPosition(0);
    for (TextChoiceBox *list : textLists_)
        list->lineEdit()->setCursorPosition(0);
    for (LookupBox *box : {DocULProd, DocULDover, DocULPokup, Model, Creator, Kateg, ColorA})
        box->lineEdit()->setCursorPosition(0);
}

void TFInsertSchet::loadCard(TFPartyCard &card, const QString &s) {
    const DataSet &b = dma_.ADOTBaza;
    const auto text = [&b](const QString &field) {
        return b.value(field).toString();
    };
    card.Name->setText(text(u"FIO"_s + s));
    card.Adress->setText(text(u"Adress"_s + s));
    card.PassportSer->setText(text(u"PassportSer"_s + s));
    card.PassportNo->setText(text(u"PassportNom"_s + s));
    card.PassportVidan->setText(text(u"PassportVidan"_s + s));
    for (const Requisite &r : requisites)
        (card.*r.box)->setText(text(str(r.stem) + s));
}

void TFInsertSchet::OpenProdCard() {
    loadCard(*party(Party::Seller).card, suffixOf(Party::Seller));
}

void TFInsertSchet::OpenPokupCard() {
    loadCard(*party(Party::Buyer).card, suffixOf(Party::Buyer));
}

std::optional<std::int64_t> TFInsertSchet::pickedClientId(Party p) const {
    return picked_[static_cast<std::size_t>(p)];
}

std::optional<RowValues> TFInsertSchet::pickedClient(Party p) const {
    const std::optional<std::int64_t> id = pickedClientId(p);
    const DataSet &clients = *party(p).table;
    if (!id || !clients.isActive() || clients.lookup(u"IDKlient"_s, {Value(*id)}, u"IDKlient"_s).isNull())
        return std::nullopt;
    RowValues row;
    for (const FieldDef &f : clients.fields())
        row.emplace_back(f.name, clientValue(clients, *id, f.name));
    return row;
}

} // namespace mv
