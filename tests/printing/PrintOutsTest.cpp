/*
 * Tests the functions that turn an editor document, firm details and a print date into report
 * variables for each paper: schetVariables, tranzitVariables, ptsVariables, kvitVariables and
 * paperVariables. variable looks a name up as a layout would, ignoring case and letting the last
 * setting win, and textOf renders the value or marks it unset. document() builds one fully filled
 * sale, and client() builds a directory entry whose fields embed the surname, so each printed
 * value shows its source. paperVariables also checks that a new document's parties were picked
 * from the directory.
 */
#include "rules/PrintOuts.h"
#include "rules/DateWords.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// The value a layout ends up with: the last one set under the name.
std::optional<Value> variable(const ReportVariables &vars, const QString &name) {
    // Scanning every pair without stopping keeps the last match, so a name set twice yields its
    // later value. found stays empty when nothing matches.
    std::optional<Value> found;
    for (const auto &[key, value] : vars) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            found = value;
    }
    return found;
}

QString textOf(const ReportVariables &vars, const QString &name) {
    const auto v = variable(vars, name);
    // '<unset>' tells a missing variable apart from one set to an empty string.
    return v ? v->toString() : u"<unset>"_s;
}

EditorContent document() {
    EditorContent doc;
    doc.Series = u"АА"_s;
    doc.Number = u"15"_s;
    doc.DateDoc = QDate(2026, 12, 1);
    doc.FIOProd = u"О'Нил"_s;
    doc.NameProd = u"Пётр"_s;
    doc.Oprod = u"Ильич"_s;
    doc.AdressProd = u"Тверь, ул.Лесная, д.3"_s;
    doc.ProdavecPasSer = u"2801"_s;
    doc.ProdavecPasNo = u"123456"_s;
    doc.ProdavecPasVid = u"ОВД Твери"_s;
    doc.FIOPokup = u"Смирнова"_s;
    doc.NamePokup = u"Анна"_s;
    doc.OPokup = u"Сергеевна"_s;
    doc.AdressPokup = u"Москва, ул.Тверская, д.1"_s;
    doc.PassportSer = u"4501"_s;
    doc.PassportNo = u"654321"_s;
    doc.PassportVid = u"ОВД Тверского р-на"_s;
    doc.ModelDvig = u"K4M"_s;
    doc.DvigNo = u"D012345"_s;
    doc.ModelKuzov = u"ХЭТЧБЕК"_s;
    doc.KuzovNo = u"K98765"_s;
    doc.PTSSer = u"77УХ"_s;
    doc.PTSNo = u"123123"_s;
    doc.PTSDate = QDate(2020, 3, 5);
    doc.Price = Money::fromUnits(150000);
    // PriceText holds the amount as text alongside Price; the stored-document case expects it
    // printed as it stands.
    doc.PriceText = u"150000,00"_s;
    return doc;
}

PartyDetails client(const QString &surname, const QString &inn) {
    PartyDetails d;
    d.NameKlient = surname;
    d.INN = inn;
    // Every detail embeds the surname, so a printed value shows whether it came from the seller's
    // entry or the buyer's.
    d.RukDolg = u"директор "_s + surname;
    d.RukName = u"рук. "_s + surname;
    d.PassportSer = u"ser-"_s + surname;
    d.PassportNom = u"nom"_s;
    d.PassportVidan = u"vid"_s;
    return d;
}

TEST(PrintOutsTest, CertificateNamesTheRepresentativeAndUsesHisPassport) {
    EditorContent doc = document();
    // Without a representative, Pokup is the buyer's full name and the passport variables are the
    // buyer's.
    ReportVariables alone = schetVariables(doc, {});
    EXPECT_EQ(textOf(alone, u"Pokup"_s), u"Смирнова Анна Сергеевна"_s);
    EXPECT_EQ(textOf(alone, u"PassportNo"_s), u"654321"_s);

    doc.FIODover = u"Кузнецов"_s;
    doc.NameDover = u"Иван"_s;
    doc.ODover = u"Петрович"_s;
    doc.DoverPasSer = u"1111"_s;
    doc.DoverPasNo = u"222222"_s;
    doc.DoverPasVid = u"УФМС"_s;
    const ReportVariables through = schetVariables(doc, {});
    // Once a representative is filled in, Pokup names both people and all three passport variables
    // switch to the representative's.
    EXPECT_EQ(textOf(through, u"Pokup"_s), u"Смирнова Анна Сергеевна ЧЕРЕЗ Кузнецов Иван Петрович"_s);
    EXPECT_EQ(textOf(through, u"PassportSer"_s), u"1111"_s);
    EXPECT_EQ(textOf(through, u"PassportNo"_s), u"222222"_s);
    EXPECT_EQ(textOf(through, u"PassportVid"_s), u"УФМС"_s);
    // The transit and the passport entry print the buyer alone.
    EXPECT_EQ(textOf(tranzitVariables(doc, {}), u"Pokup"_s), u"Смирнова Анна Сергеевна"_s);
    EXPECT_EQ(textOf(ptsVariables(doc, 1), u"Pokup"_s), u"Смирнова Анна Сергеевна"_s);
}

TEST(PrintOutsTest, EmptyDatesLeaveTheirVariablesUnset) {
    EditorContent doc = document();
    // An emptied DateDoc leaves DateDoc, DateTranzit and DateVidLicTorgAuto unset rather than set
    // to a null date. A firm date that is filled in still passes through.
    doc.DateDoc = {};
    FirmDetails firm;
    firm.DateOverLicTorgAuto = QDate(2027, 1, 31);
    const ReportVariables vars = schetVariables(doc, firm);
    for (const QString &name : {u"DateDoc"_s, u"DateTranzit"_s, u"DateVidLicTorgAuto"_s})
        EXPECT_FALSE(variable(vars, name)) << name.toStdString();
    EXPECT_EQ(variable(vars, u"DateOverLicTorgAuto"_s)->toDate(), QDate(2027, 1, 31));
    // The transit print leaves TranzitDo unset, and gives DateDocVladel as empty text.
    EXPECT_FALSE(variable(tranzitVariables(doc, firm), u"TranzitDo"_s));
    EXPECT_EQ(textOf(tranzitVariables(doc, firm), u"DateDocVladel"_s), QString());
}

TEST(PrintOutsTest, CertificateWritesAmountsInWordsAndJoinsThePassportLine) {
    EditorContent doc = document();
    doc.TranzitSer = u"ТТ"_s;
    doc.TranzitNo = u"0042"_s;
    const ReportVariables vars = schetVariables(doc, {});
    // The price is written in words, checked case-insensitively by its opening words only. The
    // transit variable joins series and number with a space.
    EXPECT_TRUE(textOf(vars, u"Price"_s).startsWith(u"Сто пятьдесят тысяч"_s, Qt::CaseInsensitive));
    EXPECT_EQ(textOf(vars, u"Tranzit"_s), u"ТТ 0042"_s);
    EXPECT_EQ(textOf(vars, u"PTSDate"_s), u"05.03.2020"_s);
    EXPECT_EQ(textOf(tranzitVariables(doc, {}), u"PTS"_s), u"77УХ 123123 05.03.2020"_s);
}

TEST(PrintOutsTest, PassportEntryTitleDocumentAndArea) {
    EditorContent doc = document();
    doc.NameDocVladel = u"Справка-счет"_s;
    doc.SerDocVladel = u"АА"_s;
    doc.NoDocVladel = u"15"_s;
    // Without DateDocVladel, the title document is its name, series and number; once the date is
    // set, ' от ' and the date follow.
    EXPECT_EQ(textOf(ptsVariables(doc, 2), u"DocPravSobstven"_s), u"Справка-счет АА 15"_s);
    doc.DateDocVladel = QDate(2026, 12, 1);
    EXPECT_EQ(textOf(ptsVariables(doc, 2), u"DocPravSobstven"_s), u"Справка-счет АА 15 от 01.12.2026"_s);
    // ptsVariables' numeric argument comes back as the Vis variable.
    EXPECT_EQ(variable(ptsVariables(doc, 2), u"Vis"_s)->toInt(), 2);
}

// One directory-check case. sellerSurnameInEditor is what FIOProd holds, compared with the surname
// of the seller entry picked by the test.
struct CheckCase {
    const char *name;
    Paper paper;
    bool sellerPicked;
    QString sellerSurnameInEditor;
    bool buyerPicked;
    QString expectedWarning;
};

TEST(PrintOutsTest, NewDocumentPapersNeedThePartiesPickedFromTheDirectory) {
    const QString seller = u"Необходимо выбрать продавца из справочника"_s;
    const QString buyer = u"Необходимо выбрать покупателя из справочника"_s;
    // The surname comparison is exact: a change of case or a trailing blank counts as typed. The
    // sale contract needs only the buyer picked, the power of attorney and commission contract
    // only the seller, and the application both, with the seller checked first.
    const CheckCase cases[] = {
        {"attorney, seller picked", Paper::PowerOfAttorney, true, u"О'Нил"_s, false, {}},
        {"attorney, seller typed", Paper::PowerOfAttorney, false, u"О'Нил"_s, true, seller},
        {"attorney, surname retyped", Paper::PowerOfAttorney, true, u"о'нил"_s, true, seller},
        {"attorney, trailing blank", Paper::PowerOfAttorney, true, u"О'Нил "_s, true, seller},
        {"commission, seller typed", Paper::CommissionContract, false, u"О'Нил"_s, true, seller},
        {"sale, buyer typed", Paper::SaleContract, true, u"О'Нил"_s, false, buyer},
        {"sale, seller typed", Paper::SaleContract, false, u"О'Нил"_s, true, {}},
        {"application, both typed", Paper::Application, false, u"О'Нил"_s, false, seller},
        {"application, buyer typed", Paper::Application, true, u"О'Нил"_s, false, buyer},
    };
    for (const CheckCase &c : cases) {
        EditorContent doc = document();
        doc.FIOProd = c.sellerSurnameInEditor;
        if (c.sellerPicked)
            doc.pickedSeller = client(u"О'Нил"_s, u"111"_s);
        if (c.buyerPicked)
            doc.pickedBuyer = client(u"Смирнова"_s, u"222"_s);
        const PaperVariables result = paperVariables(c.paper, doc, {}, QDate(2026, 12, 13));
        EXPECT_EQ(result.warning, c.expectedWarning) << c.name;
        // A warning comes with an empty variable list, and no warning with a non-empty one.
        EXPECT_EQ(result.variables.empty(), !c.expectedWarning.isEmpty()) << c.name;
    }
}

TEST(PrintOutsTest, DetailsComeFromThePickedClientOrFromTheCardsByMode) {
    EditorContent doc = document();
    doc.pickedSeller = client(u"О'Нил"_s, u"111"_s);
    doc.pickedBuyer = client(u"Смирнова"_s, u"222"_s);
    doc.sellerCard = client(u"card-seller"_s, u"333"_s);
    doc.buyerCard = client(u"card-buyer"_s, u"444"_s);
    const QDate today(2026, 12, 13);

    // For a new document, the INNs and the buyer's passport come from the picked directory
    // entries, not from the cards.
    const ReportVariables fresh = paperVariables(Paper::Application, doc, {}, today).variables;
    EXPECT_EQ(textOf(fresh, u"ProdINN"_s), u"111"_s);
    EXPECT_EQ(textOf(fresh, u"PokupINN"_s), u"222"_s);
    EXPECT_EQ(textOf(fresh, u"PokupPassport"_s), u"ser-Смирнова nom vid"_s);
    // Set from the buyer, then from the seller: the seller's head stands.
    EXPECT_EQ(textOf(fresh, u"RukDolgKlient"_s), u"директор О'Нил"_s);

    // In change mode the directory check is skipped, even with no seller picked and an edited
    // buyer surname.
    doc.changeMode = true;
    doc.pickedSeller.reset();
    doc.FIOPokup = u"Исправленная"_s; // no directory check for a stored document
    const PaperVariables stored = paperVariables(Paper::SaleContract, doc, {}, today);
    EXPECT_TRUE(stored.warning.isEmpty());
    // Details then come from the stored cards (buyer INN 444), the passport from the editor
    // fields, and Price from PriceText as it stands.
    EXPECT_EQ(textOf(stored.variables, u"PokupINN"_s), u"444"_s);
    EXPECT_EQ(textOf(stored.variables, u"PokupPasport"_s), u"4501 654321 ОВД Тверского р-на"_s);
    EXPECT_EQ(textOf(stored.variables, u"Price"_s), u"150000,00"_s);
    EXPECT_EQ(textOf(stored.variables, u"Kuzov"_s), u"ХЭТЧБЕК K98765"_s);
}

TEST(PrintOutsTest, PowerOfAttorneyUsesTheEditorPassportAndTheDayOfPrinting) {
    EditorContent doc = document();
    doc.pickedSeller = client(u"О'Нил"_s, u"111"_s);
    FirmDetails firm;
    firm.PassportSer = u"4500"_s;
    firm.PassportNom = u"000001"_s;
    firm.PassportVidan = u"ОВД"_s;
    const QDate today(2026, 12, 13);
    // The seller's passport comes from the editor fields with 'выдан' before the issuer, and the
    // firm's own passport from FirmDetails. DateDocProp is the print date in words.
    const ReportVariables vars = paperVariables(Paper::PowerOfAttorney, doc, firm, today).variables;
    EXPECT_EQ(textOf(vars, u"ProdPasport"_s), u"2801 123456 выдан ОВД Твери"_s);
    EXPECT_EQ(textOf(vars, u"Pasport"_s), u"4500 000001 выдан ОВД"_s);
    EXPECT_EQ(textOf(vars, u"DateDocProp"_s), DateInWords(today));
    EXPECT_EQ(textOf(vars, u"Prod"_s), u"О'Нил Пётр Ильич"_s);
}

TEST(PrintOutsTest, ReceiptPassesThePriceAsANumber) {
    const ReportVariables vars = kvitVariables(document(), {});
    // Unlike the certificate, the receipt passes Price as a Money value for the layout to format,
    // and its passport line carries no 'выдан'.
    EXPECT_TRUE(variable(vars, u"Price"_s)->isMoney());
    EXPECT_EQ(textOf(vars, u"ProdPassport"_s), u"2801 123456 ОВД Твери"_s);
    EXPECT_EQ(textOf(vars, u"DateProd"_s), u"01.12.2026"_s);
    EXPECT_EQ(textOf(vars, u"SpravNo"_s), u"15"_s);
}

TEST(PrintOutsTest, PaperTemplateNames) {
    // Each name follows the paper, with the UL suffix for the company variant (true) and FL for
    // the private-person variant.
    EXPECT_EQ(paperTemplateFile(Paper::PowerOfAttorney, true), u"doverUL.rkt"_s);
    EXPECT_EQ(paperTemplateFile(Paper::SaleContract, false), u"dogovProdFL.rkt"_s);
    EXPECT_EQ(paperTemplateFile(Paper::CommissionContract, true), u"dogovPoruchUL.rkt"_s);
    EXPECT_EQ(paperTemplateFile(Paper::Application, false), u"ZayavFL.rkt"_s);
}

} // namespace
} // namespace mv
