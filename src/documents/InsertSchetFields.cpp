/*
 * Builds the editor's document mapping. Each DocumentField pairs a Baza column with either a
 * control or an address-part string, plus a kind that decides how the value is saved and loaded.
 * documentFields lists the columns, adding each party's columns under its own suffix. savedValue
 * turns a field into the value to store, or into nothing for an empty date or an unset key, and
 * loadValue does the reverse. Controls sit in the FieldControl variant, and std::get picks the
 * member the kind expects, so each kind must be paired with a matching control type or std::get
 * throws.
 */
#include "documents/InsertSchetFields.h"

#include "documents/InsertSchetRecord.h"
#include "documents/InsertSchetWidgets.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/LookupBox.h"
#include "platform/ui/MoneyBox.h"
#include "platform/ui/TextChoiceBox.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The overload-set idiom: one visitor built from several lambdas, for std::visit.
template <typename... F> struct Overloaded : F... { using F::operator()...; };
template <typename... F> Overloaded(F...) -> Overloaded<F...>;

// Address parts are plain strings with no object name, so they give an empty name; every widget
// gives its own.
QString objectNameOf(const FieldControl &control) {
    return std::visit(Overloaded{[](const QString *) { return QString(); },
                                 [](const auto *widget) {
                                     return widget->objectName();
                                 }},
                      control);
}

// A party's columns end in its suffix; its controls are named apart.
void addParty(std::vector<DocumentField> &rows, PartyWidgets &p, const QString &s, const QString &list) {
    // A column is the stem plus the party suffix: FIO with Prod gives FIOProd.
    const auto add = [&rows, &s](const QString &stem, FieldControl control, DocumentFieldKind kind) {
        rows.emplace_back(stem + s, control, kind);
    };
    // A part's control name is built from the list name and the part name, for example
    // VListProd.KodREG, because a string has no object name of its own.
    const auto part = [&rows, &s, &list](const QString &stem, QString &value, DocumentFieldKind kind,
                                         const QString &name) {
        rows.emplace_back(stem + s, &value, kind, list + u'.' + name);
    };
    using enum DocumentFieldKind;
    AddressParts &a = p.parts;
    add(u"FIO"_s, p.surname, Text);
    add(u"Name"_s, p.name, Text);
    add(u"O"_s, p.patronymic, Text);
    add(u"DateR"_s, p.birthDate, Date);
    add(u"Adress"_s, p.address, Text);
    part(u"KodReg"_s, a.KodREG, Code, u"KodREG"_s);
    part(u"NameReg"_s, a.NameREG, Text, u"NameREG"_s);
    part(u"KodRaion"_s, a.KodRaion, Code, u"KodRaion"_s);
    part(u"NameRaion"_s, a.NameRaion, Text, u"NameRaion"_s);
    part(u"KodNasel"_s, a.KodNasel, Code, u"KodNasel"_s);
    part(u"NameNasel"_s, a.NameNasel, Text, u"NameNasel"_s);
    part(u"KodStreet"_s, a.KodStreet, Code, u"KodStreet"_s);
    part(u"NameStreet"_s, a.NameStreet, Text, u"NameStreet"_s);
    part(u"Home"_s, a.Home, Text, u"Home"_s);
    part(u"Korpus"_s, a.Korpus, Text, u"Korpus"_s);
    part(u"KV"_s, a.Kv, Text, u"Kv"_s);
    // The document kind is a lookup key, so a key of 0 or less is saved as nothing.
    add(u"KodDocUL"_s, p.docKind, Key);
    add(u"PassportSer"_s, p.docSeries, Text);
    add(u"PassportNom"_s, p.docNumber, Text);
    add(u"PassportVidan"_s, p.docIssuedBy, Text);
}

} // namespace

// The control name is read once, here, so renaming a widget later does not change it.
DocumentField::DocumentField(const QString &column_, FieldControl control_, DocumentFieldKind kind_)
    : column(column_), control(control_), kind(kind_), controlName(objectNameOf(control_)) {}

DocumentField::DocumentField(const QString &column_, QString *part, DocumentFieldKind kind_,
                             const QString &partName)
    : column(column_), control(part), kind(kind_), controlName(partName) {}

std::vector<DocumentField> documentFields(EditorWidgets &w) {
    using enum DocumentFieldKind;
    std::vector<DocumentField> rows;
    // Reserves room for the 112 entries listed (3 for the document, 20 for each of the three
    // parties and 49 for the vehicle), so filling the list never reallocates.
    rows.reserve(128);
    const auto add = [&rows](const QString &column, FieldControl control, DocumentFieldKind kind) {
        rows.emplace_back(column, control, kind);
    };

    add(u"DateDoc"_s, w.DateDoc, Date);
    add(u"SerSprav"_s, w.documentSeries, Text);
    add(u"NoSprav"_s, w.documentNumber, Text);

    addParty(rows, w.seller, u"Prod"_s, u"VListProd"_s);
    addParty(rows, w.buyer, u"Pokup"_s, u"VListPokup"_s);
    addParty(rows, w.representative, u"Dover"_s, u"VListDover"_s);

    // The model's stored text loads after its key, so the box shows what
    // was stored, and the stored key stays until the user chooses again.
    add(u"KodModel"_s, w.Model, Key);
    add(u"MarkaAuto"_s, w.Model, Text);
    add(u"NameModelDop"_s, w.NameModelDop, Text);
    add(u"KodCreator"_s, w.Creator, Key);
    // ShownText columns save the box's text but are never loaded, because the key loaded just
    // before decides what the box shows.
    add(u"Creator"_s, w.Creator, ShownText);
    add(u"KodKateg"_s, w.Kateg, Key);
    add(u"Kateg"_s, w.Kateg, ShownText);
    add(u"ModelDvig"_s, w.ModelDvig, Text);
    add(u"NoDvig"_s, w.DvigNo, Text);
    add(u"NoShaccy"_s, w.SaccyNo, Text);
    add(u"ModelKuzov"_s, w.ModelKuzov, Text);
    add(u"NoKuzov"_s, w.KuzovNo, Text);
    add(u"Rama"_s, w.RamaNo, Text);
    add(u"KodColor"_s, w.ColorA, Key);
    add(u"Color"_s, w.ColorA, ShownText);
    add(u"YearCreate"_s, w.YearCreate, Text);
    add(u"VIN"_s, w.Vin, Text);
    // Money is always saved, even as the box's empty value; a null loads as a default Money.
    add(u"SumKassa"_s, w.SumKass, Money);
    add(u"Price"_s, w.Price, Money);
    add(u"TranzitSer"_s, w.TranzitSer, Text);
    add(u"TranzitNo"_s, w.TranzitNo, Text);
    add(u"PTSVidan"_s, w.PTSVidan, Text);
    add(u"PTSSer"_s, w.PTSSer, Text);
    add(u"PTSNo"_s, w.PTSNo, Text);
    add(u"PTSDate"_s, w.PTSDate, Date);
    add(u"TranzitVidDate"_s, w.DateTranzit, Date);
    add(u"TranzitOverDate"_s, w.DateTranzitOver, Date);
    add(u"Power"_s, w.Sila, Text);
    add(u"MassaOutGruz"_s, w.Massa, Text);
    add(u"MaxMassa"_s, w.MaxMassa, Text);
    add(u"OsobOtmetTranzit"_s, w.Otmetki, Text);
    add(u"FirmCreate"_s, w.FirmCreate, Text);
    add(u"NameDocSobstv"_s, w.NameDocVladel, Text);
    add(u"SerDocSobstv"_s, w.SerDocVladel, Text);
    add(u"NoDocSobstv"_s, w.NoDocVladel, Text);
    add(u"DateDocSobstv"_s, w.DateDocVladel, Date);
    add(u"VidDocSobstv"_s, w.VidanDocVladel, Text);
    add(u"TSGoTo"_s, w.TSGoTo, Text);
    add(u"DolgFace"_s, w.Otv, Text);
    add(u"OsobOtmetPTS"_s, w.OsobOtmet, Text);
    add(u"SvidRegName"_s, w.Svid, Text);
    add(u"SvidRegSer"_s, w.SvidSer, Text);
    add(u"SvidRegNo"_s, w.SvidNo, Text);
    add(u"RegZnak"_s, w.RegZnak, Text);
    add(u"RegDate"_s, w.DateReg, Date);
    add(u"VidanGBDD"_s, w.VidanGBDD, Text);
    add(u"AbSnatUchet"_s, w.SnatSUcheta, Text);
    add(u"DateSnatUchet"_s, w.DateSnatSUcheta, Date);
    add(u"GTD"_s, w.GTD, Text);
    return rows;
}

// Reads an address part directly, or any control through its text().
QString fieldText(const DocumentField &field) {
    return std::visit(Overloaded{[](const QString *part) { return *part; },
                                 [](const auto *control) {
                                     return control->text();
                                 }},
                      field.control);
}

// Text kinds always give a value, even an empty string. Dates and keys give nothing when unset. A
// code is converted by CodeTextValue together with its column name.
std::optional<Value> savedValue(const DocumentField &f) {
    switch (f.kind) {
    case DocumentFieldKind::Text:
    case DocumentFieldKind::ShownText:
        return Value(fieldText(f));
    case DocumentFieldKind::Date: {
        const DateBox *box = std::get<DateBox *>(f.control);
        if (box->isEmpty())
            return std::nullopt;
        return Value(box->date());
    }
    case DocumentFieldKind::Key: {
        const int key = std::get<LookupBox *>(f.control)->key();
        // A key of 0 or less means no choice, as the minus buttons set, and stores nothing.
        if (key <= 0)
            return std::nullopt;
        return Value(key);
    }
    case DocumentFieldKind::Money:
        return Value(std::get<MoneyBox *>(f.control)->value());
    case DocumentFieldKind::Code:
        return CodeTextValue(*std::get<QString *>(f.control), f.column);
    }
    // Reached only for a kind outside the enum.
    return std::nullopt;
}

// Keys and money handle null themselves, loading 0 and an empty Money. Dates and text take the
// stored value's conversion as it is.
void loadValue(const DocumentField &f, const Value &stored) {
    switch (f.kind) {
    case DocumentFieldKind::Text:
        std::visit(Overloaded{[&stored](QString *part) { *part = stored.toString(); },
                              // A lookup's text is shown beside the key loaded before
                              // it; it does not choose another entry.
                              [&stored](LookupBox *lookup) { lookup->showText(stored.toString()); },
                              [&stored](auto *control) {
                                  // Date and money boxes are never mapped as text.
                                  if constexpr (requires { control->setText(QString()); })
                                      control->setText(stored.toString());
                              }},
                   f.control);
        return;
    case DocumentFieldKind::ShownText:
        return;
    case DocumentFieldKind::Date:
        std::get<DateBox *>(f.control)->setDate(stored.toDate());
        return;
    case DocumentFieldKind::Key:
        std::get<LookupBox *>(f.control)->setKey(stored.isNull() ? 0 : static_cast<int>(stored.toInt()));
        return;
    case DocumentFieldKind::Money:
        std::get<MoneyBox *>(f.control)->setValue(stored.isNull() ? mv::Money() : stored.toMoney());
        return;
    case DocumentFieldKind::Code:
        *std::get<QString *>(f.control) = CodeText(stored);
        return;
    }
}

} // namespace mv
