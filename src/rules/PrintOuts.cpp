/*
 * Turns a certificate-invoice's editor content and the organisation's details into the named
 * variables of the printed layouts: the invoice, the transit sheet, the vehicle passport entry,
 * the receipt, and four papers whose template file depends on whether the party is a legal person.
 * Each builder fills a Variables list in order and takes it out as ReportVariables; text values
 * are always added, dates only when valid. Party bank and head details come from the client picked
 * in the directory for a new document and from the party card for one opened from the register,
 * chosen by changeMode. The helpers join name and passport pieces with single blanks.
 */
#include "rules/PrintOuts.h"

#include "platform/data/DataSet.h"
#include "rules/DateWords.h"
#include "rules/SumPropis.h"

using namespace Qt::StringLiterals;

namespace mv {

namespace {

QString fieldText(const DataSet &set, const QString &field) {
    return set.value(field).toString();
}

// A null field gives an invalid date, which shortDate turns into empty text and Variables::date
// leaves out.
QDate date(const DataSet &set, const QString &field) {
    const Value v = set.value(field);
    return v.isNull() ? QDate() : v.toDate();
}

// Empty parts are kept, so a missing piece leaves a doubled or edge blank: {"A", "", "C"} gives "A
// C".
QString joined(std::initializer_list<QString> parts) {
    QStringList list;
    for (const QString &part : parts)
        list << part;
    return list.join(u' ');
}

// Surname and initials, "Петров И. С.", as signatures are spelled out.
QString shortName(const QString &surname, const QString &name, const QString &patronymic) {
    // Each non-empty name and patronymic adds its first letter and a dot, so " Petrov ", "Ivan",
    // "" gives "Petrov I.". With an empty surname, the final trim drops the leading blank.
    QString out = surname.trimmed();
    for (const QString &part : {name.trimmed(), patronymic.trimmed()}) {
        if (!part.isEmpty())
            out += u' ' + part.left(1) + u'.';
    }
    return out.trimmed();
}

// "45 03 123456 выдан ОВД ..."; empty when no part of the passport is known.
QString issuedPassport(const QString &series, const QString &number, const QString &issuer) {
    // Empty text only when all three parts are blank. Otherwise the untrimmed parts are used, so a
    // missing series still leaves its blank before the number.
    if (series.trimmed().isEmpty() && number.trimmed().isEmpty() && issuer.trimmed().isEmpty())
        return {};
    return series + u' ' + number + u" выдан "_s + issuer;
}

QString sellerName(const EditorContent &doc) {
    return joined({doc.FIOProd, doc.NameProd, doc.Oprod});
}

QString buyerName(const EditorContent &doc) {
    return joined({doc.FIOPokup, doc.NamePokup, doc.OPokup});
}

class Variables {
public:
    Variables &text(const char16_t *name, const QString &value) {
        return text(QString::fromUtf16(name), value);
    }
    // Appends even an empty value, unlike date(), so the layout always receives the name.
    Variables &text(const QString &name, const QString &value) {
        vars_.emplace_back(name, Value(value));
        return *this;
    }
    // A date is handed over only when there is one: an empty box leaves the
    // layout's own value (empty in the supplied layouts).
    Variables &date(const char16_t *name, const QDate &value) {
        if (value.isValid())
            vars_.emplace_back(QString::fromUtf16(name), Value(value));
        return *this;
    }
    Variables &value(const char16_t *name, const Value &value) {
        vars_.emplace_back(QString::fromUtf16(name), value);
        return *this;
    }
    // Moves the list out; each builder calls this once, as its last step.
    ReportVariables take() { return std::move(vars_); }

private:
    // Name and value pairs in the order they were added. A name can appear more than once, as the
    // application paper's head names do.
    ReportVariables vars_;
};

// The organisation block under fixed names; the Bik field goes out as "BIK".
void organisation(Variables &v, const FirmDetails &firm) {
    v.text(u"Firm", firm.Name)
        .text(u"INN", firm.INN)
        .text(u"RS", firm.RS)
        .text(u"KS", firm.KS)
        .text(u"Bank", firm.Bank)
        .text(u"BIK", firm.Bik)
        .text(u"Adress", firm.Adress)
        .text(u"FIORuk", firm.FIORuk);
}

void vehicle(Variables &v, const EditorContent &doc) {
    // The body, the vehicle passport and the engine are each combined into one line; a missing PTS
    // date ends the PTS line with a blank.
    v.text(u"Vin", doc.Vin)
        .text(u"Model", doc.Model)
        .text(u"Kuzov", joined({doc.ModelKuzov, doc.KuzovNo}))
        .text(u"PTS", joined({doc.PTSSer, doc.PTSNo, shortDate(doc.PTSDate)}))
        .text(u"YearCreate", doc.YearCreate)
        .text(u"Dvig", joined({doc.ModelDvig, doc.DvigNo}))
        .text(u"Shassy", doc.SaccyNo)
        .text(u"RamaNo", doc.RamaNo);
}

// The party's details by the document's mode: the picked client for a new
// document, the party card for one opened from the register.
const PartyDetails &details(const EditorContent &doc, bool seller) {
    // A static empty record, so a missing picked client still yields a reference that outlives the
    // call and gives empty texts.
    static const PartyDetails none;
    if (doc.changeMode)
        return seller ? doc.sellerCard : doc.buyerCard;
    const auto &picked = seller ? doc.pickedSeller : doc.pickedBuyer;
    return picked ? *picked : none;
}

// Passport joined by blanks: from the directory for a new document, from
// the editor for one opened from the register.
QString passport(const EditorContent &doc, bool seller) {
    // An opened document reads the passport boxes of the editor; a new one reads the directory
    // client, which is empty when none was picked.
    if (doc.changeMode) {
        return seller ? joined({doc.ProdavecPasSer, doc.ProdavecPasNo, doc.ProdavecPasVid})
                      : joined({doc.PassportSer, doc.PassportNo, doc.PassportVid});
    }
    const PartyDetails &d = details(doc, seller);
    return joined({d.PassportSer, d.PassportNom, d.PassportVidan});
}

// A party's name, address and bank details under its prefix, "Prod" or "Pokup".
void partyGroup(Variables &v, const EditorContent &doc, bool seller) {
    // The name and address always come from the editor; the bank details come from details(), e.g.
    // "ProdINN" or "PokupBik".
    const QString prefix = seller ? u"Prod"_s : u"Pokup"_s;
    const PartyDetails &d = details(doc, seller);
    v.text(prefix, seller ? sellerName(doc) : buyerName(doc))
        .text(prefix + u"Adress"_s, seller ? doc.AdressProd : doc.AdressPokup)
        .text(prefix + u"INN"_s, d.INN)
        .text(prefix + u"RS"_s, d.RS)
        .text(prefix + u"Bank"_s, d.Bank)
        .text(prefix + u"KS"_s, d.KS)
        .text(prefix + u"Bik"_s, d.Bik);
}

// Both parties write the same two names, so a second call adds entries after the first for the
// same names.
void head(Variables &v, const PartyDetails &d) {
    v.text(u"RukDolgKlient", d.RukDolg).text(u"RukNameKlient", d.RukName);
}

// "Date" is always the short form, and the words form is added only on request; every call here
// passes false and sets "DateDocProp" itself.
void dates(Variables &v, const QDate &today, bool inWords) {
    v.text(u"Date", shortDate(today));
    if (inWords)
        v.text(u"DateDocProp", DateInWords(today));
}

// A party of a new document counts as picked only when it is the client
// chosen in the directory and its surname in the editor is still the
// directory's, letter for letter.
bool picked(const EditorContent &doc, bool seller) {
    // The comparison is exact, so a surname retyped with a trailing blank or in another case
    // counts as not picked, e.g. "Petrov " against "Petrov".
    const auto &client = seller ? doc.pickedSeller : doc.pickedBuyer;
    return client && client->NameKlient == (seller ? doc.FIOProd : doc.FIOPokup);
}

} // namespace

QString shortDate(const QDate &date) {
    // Two-digit day and month and a four-digit year, separated by dots; an invalid date gives
    // empty text instead of a zero date.
    return date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString();
}

FirmDetails readFirmDetails(const DataSet &firm) {
    FirmDetails d;
    // An inactive or empty set gives every text empty and both licence dates invalid, which the
    // builders then leave out.
    if (!firm.isActive() || firm.isEmpty())
        return d;
    d.Name = fieldText(firm, u"Name"_s);
    d.Adress = fieldText(firm, u"Adress"_s);
    d.AdressUrid = fieldText(firm, u"AdressUrid"_s);
    d.Tel = fieldText(firm, u"TEL"_s);
    d.INN = fieldText(firm, u"INN"_s);
    d.RS = fieldText(firm, u"RS"_s);
    d.KS = fieldText(firm, u"KS"_s);
    d.Bank = fieldText(firm, u"Bank"_s);
    d.Bik = fieldText(firm, u"Bik"_s);
    d.FIORuk = fieldText(firm, u"FIORuk"_s);
    d.NoLicTorgAuto = fieldText(firm, u"NoLicTorgAuto"_s);
    d.KemLicTorgAuto = fieldText(firm, u"KemLicTorgAuto"_s);
    d.DateVidLicTorgAuto = date(firm, u"DateVidLicTorgAuto"_s);
    d.DateOverLicTorgAuto = date(firm, u"DateOverLicTorgAuto"_s);
    d.PassportSer = fieldText(firm, u"PassportSer"_s);
    d.PassportNom = fieldText(firm, u"PassportNom"_s);
    d.PassportVidan = fieldText(firm, u"PassportVidan"_s);
    return d;
}

QString firmDetailsWarning(const FirmDetails &firm) {
    const QString name = firm.Name.trimmed();
    // The name is trimmed first. The layout's placeholder title counts as unset, like an empty
    // name. An empty return means no warning is needed.
    if (!name.isEmpty() && name != u"Наименование организации"_s)
        return {};
    return u"Не указано наименование организации: в документе оно останется пустым.\n\n"
           u"Напечатать документ?\n"
           u"«Да» — напечатать, «Нет» — заполнить реквизиты организации, «Отмена» — не печатать."_s;
}

// Field names are matched without regard to case and the first match wins; a field missing from
// the row gives empty text.
PartyDetails clientDetails(const RowValues &client) {
    const auto field = [&client](const QString &name) {
        for (const auto &[key, value] : client) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value.toString();
        }
        return QString();
    };
    PartyDetails d;
    d.NameKlient = field(u"NameKlient"_s);
    d.INN = field(u"INNKlient"_s);
    d.RS = field(u"RSKlient"_s);
    d.Bank = field(u"BankKlient"_s);
    d.KS = field(u"KSKlient"_s);
    d.Bik = field(u"BikKlient"_s);
    d.Tel = field(u"TelKlient"_s);
    d.RukDolg = field(u"RukDolgKlient"_s);
    d.RukName = field(u"RukNameKlient"_s);
    d.RukUstav = field(u"RukUstavKlient"_s);
    d.PassportSer = field(u"PassportSer"_s);
    d.PassportNom = field(u"PassportNom"_s);
    d.PassportVidan = field(u"PassportVidan"_s);
    return d;
}

ReportVariables schetVariables(const EditorContent &doc, const FirmDetails &firm) {
    Variables v;
    v.date(u"DateVidLicTorgAuto", firm.DateVidLicTorgAuto)
        .date(u"DateOverLicTorgAuto", firm.DateOverLicTorgAuto);
    // When a representative's surname is typed, the buyer line gains " ЧЕРЕЗ " and the
    // representative's full name, and all three passport lines switch to the representative's
    // passport.
    const bool representative = !doc.FIODover.isEmpty();
    QString buyer = buyerName(doc);
    if (representative)
        buyer += u" ЧЕРЕЗ "_s + joined({doc.FIODover, doc.NameDover, doc.ODover});
    // Price and SumKass go through SumToWords. DateDoc and DateTranzit are left out when invalid;
    // the PTS date goes in as short text, empty when missing.
    v.text(u"FirmName", firm.Name)
        .text(u"FirmAdress", firm.Adress)
        .text(u"FirmAdressUrid", firm.AdressUrid)
        .text(u"FirmTel", firm.Tel)
        .text(u"Pokup", buyer)
        .text(u"Adress", doc.AdressPokup)
        .text(u"PassportSer", representative ? doc.DoverPasSer : doc.PassportSer)
        .text(u"PassportNo", representative ? doc.DoverPasNo : doc.PassportNo)
        .text(u"PassportVid", representative ? doc.DoverPasVid : doc.PassportVid)
        .text(u"Model", doc.Model)
        .text(u"ModelDvig", doc.ModelDvig)
        .text(u"DvigNo", doc.DvigNo)
        .text(u"ShaccyNo", doc.SaccyNo)
        .text(u"ModelKuzov", doc.ModelKuzov)
        .text(u"KuzovNo", doc.KuzovNo)
        .text(u"RamaNo", doc.RamaNo)
        .text(u"ColorA", doc.ColorA)
        .text(u"YearCreate", doc.YearCreate)
        .text(u"Price", SumToWords(doc.Price))
        .text(u"Vin", doc.Vin)
        .text(u"PTSSer", doc.PTSSer)
        .text(u"PTSNo", doc.PTSNo)
        .text(u"PTSDate", shortDate(doc.PTSDate))
        .text(u"PTSVidan", doc.PTSVidan)
        .text(u"GTD", doc.GTD)
        .text(u"SumKass", SumToWords(doc.SumKass))
        .date(u"DateDoc", doc.DateDoc)
        .text(u"Tranzit", joined({doc.TranzitSer, doc.TranzitNo}))
        .text(u"NoLic", firm.NoLicTorgAuto)
        .text(u"KemLicTorgAuto", firm.KemLicTorgAuto)
        .date(u"DateTranzit", doc.DateTranzit);
    return v.take();
}

ReportVariables tranzitVariables(const EditorContent &doc, const FirmDetails &firm) {
    Variables v;
    // Only the two transit dates go through date(); the document-of-title date is short text and
    // stays empty when invalid.
    v.text(u"Model", doc.Model)
        .text(u"Vin", doc.Vin)
        .text(u"ShaccyNo", doc.SaccyNo)
        .text(u"RamaNo", doc.RamaNo)
        .text(u"ModelKuzov", doc.ModelKuzov)
        .text(u"KuzovNo", doc.KuzovNo)
        .text(u"YearCreate", doc.YearCreate)
        .text(u"ColorA", doc.ColorA)
        .text(u"ModelDvig", doc.ModelDvig)
        .text(u"DvigNo", doc.DvigNo)
        .text(u"Kategor", doc.Kategor)
        .text(u"Sila", doc.Sila)
        .text(u"Massa", doc.Massa)
        .text(u"MaxMassa", doc.MaxMassa)
        .text(u"Otmetki", doc.Otmetki)
        .text(u"FirmCreate", doc.FirmCreate)
        .text(u"NameDocVladel", doc.NameDocVladel)
        .text(u"SerDocVladel", doc.SerDocVladel)
        .text(u"NoDocVladel", doc.NoDocVladel)
        .text(u"DateDocVladel", shortDate(doc.DateDocVladel))
        .text(u"VidanDocVladel", doc.VidanDocVladel)
        .text(u"TSGoTo", doc.TSGoTo)
        // No expiry date typed: the line stays blank rather than showing a
        // zero date.
        .date(u"TranzitDo", doc.DateTranzitOver)
        .date(u"TranzitVidan", doc.DateTranzit)
        .text(u"Pokup", buyerName(doc))
        .text(u"PTS", joined({doc.PTSSer, doc.PTSNo, shortDate(doc.PTSDate)}))
        .text(u"Adress", doc.AdressPokup)
        .text(u"Otv", doc.Otv)
        .text(u"FirmName", firm.Name);
    return v.take();
}

ReportVariables ptsVariables(const EditorContent &doc, int area) {
    // The document of title without a date reads without " от ".
    QString title = joined({doc.NameDocVladel, doc.SerDocVladel, doc.NoDocVladel});
    if (doc.DateDocVladel.isValid())
        title += u" от "_s + shortDate(doc.DateDocVladel);
    // The buyer's name and address come from the editor in either mode. "Vis" carries the caller's
    // area value unchanged, as a number.
    Variables v;
    v.text(u"Pokup", buyerName(doc))
        .text(u"PokupAdress", doc.AdressPokup)
        .date(u"DateProd", doc.DateDoc)
        .text(u"DocPravSobstven", title)
        .text(u"SvidReg", doc.Svid)
        .text(u"SvidRegSer", doc.SvidSer)
        .text(u"SvidRegNo", doc.SvidNo)
        .text(u"RegZnak", doc.RegZnak)
        .date(u"DateReg", doc.DateReg)
        .text(u"VidanGBDD", doc.VidanGBDD)
        .text(u"SnatSUcheta", doc.SnatSUcheta)
        .date(u"DateSnatSUcheta", doc.DateSnatSUcheta)
        .text(u"OsobOtmet", doc.OsobOtmet)
        .value(u"Vis", Value(area));
    return v.take();
}

// "UL" for a legal person and "FL" otherwise, so the sale contract for a private person is
// "dogovProdFL.rkt". A value outside the four cases gives empty text.
QString paperTemplateFile(Paper paper, bool legalPerson) {
    const QString suffix = legalPerson ? u"UL.rkt"_s : u"FL.rkt"_s;
    switch (paper) {
    case Paper::PowerOfAttorney:
        return u"dover"_s + suffix;
    case Paper::SaleContract:
        return u"dogovProd"_s + suffix;
    case Paper::CommissionContract:
        return u"dogovPoruch"_s + suffix;
    case Paper::Application:
        return u"Zayav"_s + suffix;
    }
    return {};
}

PaperVariables paperVariables(Paper paper, const EditorContent &doc, const FirmDetails &firm,
                              const QDate &today) {
    // The sale contract needs only the buyer, the application needs both parties, and the power of
    // attorney and the commission contract need only the seller.
    const bool needsSeller = paper != Paper::SaleContract;
    const bool needsBuyer = paper == Paper::SaleContract || paper == Paper::Application;
    // Only a new document must have its parties picked from the directory; one opened from the
    // register uses its party cards. On failure, the message comes back with no variables, and the
    // seller is checked first.
    if (!doc.changeMode) {
        if (needsSeller && !picked(doc, true))
            return {u"Необходимо выбрать продавца из справочника"_s, {}};
        if (needsBuyer && !picked(doc, false))
            return {u"Необходимо выбрать покупателя из справочника"_s, {}};
    }

    Variables v;
    const PartyDetails &seller = details(doc, true);
    const PartyDetails &buyer = details(doc, false);
    switch (paper) {
    case Paper::PowerOfAttorney:
        // The seller's passport comes from the editor boxes in either mode, and the organisation's
        // own passport from its details; both are empty when all their parts are blank.
        v.text(u"Prod", sellerName(doc))
            .text(u"ProdAdress", doc.AdressProd)
            .text(u"ProdPasport", issuedPassport(doc.ProdavecPasSer, doc.ProdavecPasNo, doc.ProdavecPasVid))
            .text(u"ProdINN", seller.INN)
            .text(u"ProdTel", seller.Tel)
            .text(u"RukDolgKlient", seller.RukDolg)
            .text(u"RukNameKlient", seller.RukName)
            .text(u"RukUstavKlient", seller.RukUstav)
            .text(u"Firm", firm.Name)
            .text(u"Adress", firm.Adress)
            .text(u"NoLicTorgAuto", firm.NoLicTorgAuto)
            .text(u"DateVidLicTorgAuto", shortDate(firm.DateVidLicTorgAuto))
            .text(u"Pasport", issuedPassport(firm.PassportSer, firm.PassportNom, firm.PassportVidan))
            .text(u"Dvig", joined({doc.ModelDvig, doc.DvigNo}))
            .text(u"GTD", doc.GTD)
            .text(u"DateDocProp", DateInWords(today));
        break;
    case Paper::SaleContract:
        v.text(u"Pokup", buyerName(doc))
            .text(u"PokupAdress", doc.AdressPokup)
            .text(u"PokupINN", buyer.INN)
            .text(u"PokupRS", buyer.RS)
            .text(u"PokupBank", buyer.Bank)
            .text(u"PokupKS", buyer.KS)
            .text(u"PokupBik", buyer.Bik);
        // dates() leaves "DateDocProp" out, so it is set in words two lines below.
        head(v, buyer);
        v.text(u"PokupPasport", passport(doc, false));
        organisation(v, firm);
        vehicle(v, doc);
        dates(v, today, false);
        v.text(u"Price", doc.PriceText).text(u"GTD", doc.GTD).text(u"DateDocProp", DateInWords(today));
        break;
    case Paper::CommissionContract:
        partyGroup(v, doc, true);
        head(v, seller);
        v.text(u"ProdPasport", passport(doc, true));
        organisation(v, firm);
        vehicle(v, doc);
        dates(v, today, false);
        v.text(u"GTD", doc.GTD).text(u"DateDocProp", DateInWords(today));
        break;
    case Paper::Application:
        // The buyer's group is added before the seller's; each party's passport follows its group.
        partyGroup(v, doc, false);
        v.text(u"PokupPassport", passport(doc, false));
        partyGroup(v, doc, true);
        v.text(u"ProdPasport", passport(doc, true));
        // Set from the buyer and then from the seller: the seller's stand.
        head(v, buyer);
        head(v, seller);
        organisation(v, firm);
        vehicle(v, doc);
        v.text(u"ColorA", doc.ColorA);
        dates(v, today, false);
        v.text(u"Price", doc.PriceText);
        break;
    }
    // The surnames and initials of the parties who sign, for the lines they
    // sign on when they are private persons.
    if (paper == Paper::PowerOfAttorney || paper == Paper::CommissionContract)
        v.text(u"ProdShortName", shortName(doc.FIOProd, doc.NameProd, doc.Oprod));
    else
        v.text(u"PokupShortName", shortName(doc.FIOPokup, doc.NamePokup, doc.OPokup));
    // An empty message marks success; the variables are returned only on this path.
    return {{}, v.take()};
}

ReportVariables kvitVariables(const EditorContent &doc, const FirmDetails &firm) {
    Variables v;
    // The passports come from the editor boxes in either mode, and Price goes out as a number
    // rather than in words.
    v.text(u"Prod", sellerName(doc))
        .text(u"ProdAdress", doc.AdressProd)
        .text(u"ProdPassport", joined({doc.ProdavecPasSer, doc.ProdavecPasNo, doc.ProdavecPasVid}))
        .text(u"Pokup", buyerName(doc))
        .text(u"PokupAdress", doc.AdressPokup)
        .text(u"PokupPassport", joined({doc.PassportSer, doc.PassportNo, doc.PassportVid}))
        .text(u"DateProd", shortDate(doc.DateDoc))
        .text(u"SpravSer", doc.Series)
        .text(u"SpravNo", doc.Number)
        .value(u"Price", Value(doc.Price))
        .text(u"TranzitSer", doc.TranzitSer)
        .text(u"TranzitNo", doc.TranzitNo)
        .text(u"Firm", firm.Name)
        .text(u"Adress", firm.Adress);
    return v.take();
}

} // namespace mv
