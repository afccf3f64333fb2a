/*
 * Builds the print-outs' content from the document editor and connects the editor's print buttons,
 * menu items and calibration request to the reports object. editorContent walks the editor's
 * mapped fields, looks up each control name in a fixed table of member pointers and copies the
 * value into the matching EditorContent member. It then adds the values that are not mapped and
 * the requisites of both parties. connectEditorPrinting builds fresh content on every click, so
 * each print-out reflects what the editor holds at that moment. The reports, offsets and dialogs
 * objects are captured by pointer or reference, so they must stay alive as long as the editor
 * does.
 */
#include "printing/EditorPrinting.h"

#include "documents/InsertSchet.h"
#include "documents/InsertSchetWidgets.h"
#include "documents/PartyCard.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/LookupBox.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/MoneyBox.h"
#include "platform/ui/TextChoiceBox.h"
#include "printing/PrintOffsets.h"
#include "printing/Reports.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <variant>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Where the print-outs take each printed control's value, by the control's
// name; the controls themselves are reached through the editor's mapping.
using PrintedSlot = std::variant<QString EditorContent::*, QDate EditorContent::*, Money EditorContent::*>;
// Only names listed here reach the print-outs, and editorContent skips any other mapped control.
// The comparison is exact and case-sensitive. To print a new value, add an EditorContent member
// and a row whose name matches the control's mapped name. If a name appeared twice, only its first
// row would ever be used.
const std::pair<const char16_t *, PrintedSlot> printedSlots[] = {
    {u"LabeledEdit1", &EditorContent::Series},
    {u"LabeledEdit2", &EditorContent::Number},
    {u"DateDoc", &EditorContent::DateDoc},
    {u"FIOProd", &EditorContent::FIOProd},
    {u"NameProd", &EditorContent::NameProd},
    {u"Oprod", &EditorContent::Oprod},
    {u"AdressProd", &EditorContent::AdressProd},
    {u"ProdavecPasSer", &EditorContent::ProdavecPasSer},
    {u"ProdavecPasNo", &EditorContent::ProdavecPasNo},
    {u"ProdavecPasVid", &EditorContent::ProdavecPasVid},
    {u"FIODover", &EditorContent::FIODover},
    {u"NameDover", &EditorContent::NameDover},
    {u"ODover", &EditorContent::ODover},
    {u"DoverPasSer", &EditorContent::DoverPasSer},
    {u"DoverPasNo", &EditorContent::DoverPasNo},
    {u"DoverPasVid", &EditorContent::DoverPasVid},
    {u"FIOPokup", &EditorContent::FIOPokup},
    {u"NamePokup", &EditorContent::NamePokup},
    {u"OPokup", &EditorContent::OPokup},
    {u"AdressPokup", &EditorContent::AdressPokup},
    {u"PassportSer", &EditorContent::PassportSer},
    {u"PassportNo", &EditorContent::PassportNo},
    {u"PassportVid", &EditorContent::PassportVid},
    {u"Model", &EditorContent::Model},
    {u"ModelDvig", &EditorContent::ModelDvig},
    {u"DvigNo", &EditorContent::DvigNo},
    {u"SaccyNo", &EditorContent::SaccyNo},
    {u"ModelKuzov", &EditorContent::ModelKuzov},
    {u"KuzovNo", &EditorContent::KuzovNo},
    {u"RamaNo", &EditorContent::RamaNo},
    {u"ColorA", &EditorContent::ColorA},
    {u"YearCreate", &EditorContent::YearCreate},
    {u"Vin", &EditorContent::Vin},
    {u"GTD", &EditorContent::GTD},
    {u"Price", &EditorContent::Price},
    {u"SumKass", &EditorContent::SumKass},
    {u"PTSSer", &EditorContent::PTSSer},
    {u"PTSNo", &EditorContent::PTSNo},
    {u"PTSVidan", &EditorContent::PTSVidan},
    {u"PTSDate", &EditorContent::PTSDate},
    {u"TranzitSer", &EditorContent::TranzitSer},
    {u"TranzitNo", &EditorContent::TranzitNo},
    {u"DateTranzit", &EditorContent::DateTranzit},
    {u"DateTranzitOver", &EditorContent::DateTranzitOver},
    {u"Sila", &EditorContent::Sila},
    {u"Massa", &EditorContent::Massa},
    {u"MaxMassa", &EditorContent::MaxMassa},
    {u"Otmetki", &EditorContent::Otmetki},
    {u"FirmCreate", &EditorContent::FirmCreate},
    {u"NameDocVladel", &EditorContent::NameDocVladel},
    {u"SerDocVladel", &EditorContent::SerDocVladel},
    {u"NoDocVladel", &EditorContent::NoDocVladel},
    {u"VidanDocVladel", &EditorContent::VidanDocVladel},
    {u"TSGoTo", &EditorContent::TSGoTo},
    {u"Otv", &EditorContent::Otv},
    {u"DateDocVladel", &EditorContent::DateDocVladel},
    {u"OsobOtmet", &EditorContent::OsobOtmet},
    {u"Svid", &EditorContent::Svid},
    {u"SvidSer", &EditorContent::SvidSer},
    {u"SvidNo", &EditorContent::SvidNo},
    {u"RegZnak", &EditorContent::RegZnak},
    {u"VidanGBDD", &EditorContent::VidanGBDD},
    {u"SnatSUcheta", &EditorContent::SnatSUcheta},
    {u"DateReg", &EditorContent::DateReg},
    {u"DateSnatSUcheta", &EditorContent::DateSnatSUcheta},
};

// A linear search that returns the first row with this name. The pointer is into the static table,
// so it stays valid for the whole run. It is null when the control is not printed.
const PrintedSlot *printedSlot(const QString &controlName) {
    for (const auto &[name, slot] : printedSlots) {
        if (controlName == QStringView(name))
            return &slot;
    }
    return nullptr;
}

// The value of a mapped control into the print-outs' content: dates and
// sums as values, everything else as the text shown.
void print(EditorContent &d, const PrintedSlot &slot, const DocumentField &f) {
    // get_if selects the member-pointer type the slot holds. For date and sum slots, std::get
    // throws bad_variant_access unless the field's control is a DateBox or MoneyBox, so such slots
    // must be mapped to those boxes.
    if (const auto *text = std::get_if<QString EditorContent::*>(&slot))
        d.**text = fieldText(f);
    else if (const auto *date = std::get_if<QDate EditorContent::*>(&slot))
        d.**date = std::get<DateBox *>(f.control)->date();
    else if (const auto *sum = std::get_if<Money EditorContent::*>(&slot))
        d.**sum = std::get<MoneyBox *>(f.control)->value();
}

// A party card's requisites as the papers print them.
PartyDetails cardDetails(const TFPartyCard &card) {
    // Reads each line edit of the card directly. Some names differ between the card and
    // PartyDetails: Name goes into NameKlient, RukFIO into RukName and PassportNo into
    // PassportNom.
    PartyDetails d;
    d.NameKlient = card.Name->text();
    d.INN = card.INN->text();
    d.RS = card.RS->text();
    d.Bank = card.Bank->text();
    d.KS = card.KS->text();
    d.Bik = card.Bik->text();
    d.Tel = card.Tel->text();
    d.RukDolg = card.RukDolg->text();
    d.RukName = card.RukFIO->text();
    d.RukUstav = card.RukUstav->text();
    d.PassportSer = card.PassportSer->text();
    d.PassportNom = card.PassportNo->text();
    d.PassportVidan = card.PassportVidan->text();
    return d;
}

} // namespace

EditorContent editorContent(const TFInsertSchet &e) {
    const EditorWidgets &w = e.widgets();
    EditorContent d;
    // changeMode is true only for a marker of exactly 1; every other marker value gives false.
    d.changeMode = e.modeMarker() == 1;
    // Each field is looked up by its control name, and fields without a printed slot leave their
    // member at its default.
    for (const DocumentField &f : e.fields()) {
        if (const PrintedSlot *slot = printedSlot(f.controlName))
            print(d, *slot, f);
    }
    // Shown on the screen but not stored with the document.
    d.PriceText = w.Price->text();
    d.Kategor = w.Kategor->text();

    // A document opened from the register keeps its parties' requisites
    // in the cards, loaded with the document.
    d.sellerCard = cardDetails(e.partyCard(Party::Seller));
    d.buyerCard = cardDetails(e.partyCard(Party::Buyer));
    // pickedSeller and pickedBuyer are set only when a client was picked for that party; otherwise
    // they keep their default. The card details are always filled, so the print-outs receive both.
    if (const auto seller = e.pickedClient(Party::Seller))
        d.pickedSeller = clientDetails(*seller);
    if (const auto buyer = e.pickedClient(Party::Buyer))
        d.pickedBuyer = clientDetails(*buyer);
    return d;
}

// Every connection uses the editor as its context object, so Qt drops the connections when the
// editor is destroyed. The captured reports, offsets and dialogs must outlive it.
void connectEditorPrinting(TFInsertSchet &editor, TFReports &reports, TFPrintOffsets &offsets,
                           DialogService &dialogs) {
    TFInsertSchet *e = &editor;
    const EditorWidgets &w = editor.widgets();
    TFReports *r = &reports;
    QObject::connect(w.certificateButton, &QPushButton::clicked, e,
                     [e, r] { r->PrintSprSchet(editorContent(*e)); });
    // The date check reads the freshly built content. An invalid date, such as an empty box,
    // prints nothing: the editor switches to page index 1 and shows the warning.
    QObject::connect(w.transitButton, &QPushButton::clicked, e, [e, r, &dialogs] {
        const EditorContent doc = editorContent(*e);
        if (!doc.DateTranzit.isValid()) {
            e->widgets().pages->setCurrentIndex(1);
            dialogs.message(DialogService::Kind::Warning, u"Введите дату выдачи транзита"_s,
                            DialogService::Buttons::Yes, e);
            return;
        }
        r->PrintTranzit(doc);
    });
    QObject::connect(w.ptsButton, &QPushButton::clicked, e, [e, r, &dialogs] {
        const EditorWidgets &ew = e->widgets();
        const QRadioButton *areas[] = {ew.ptsSections1And5, ew.ptsSections2And6, ew.ptsSection3,
                                       ew.ptsSection4};
        // The area number sent to PrintPTS is the array position plus one, and the first checked
        // button wins. For example, ptsSection3 checked gives 3. When no button is checked, the
        // loop falls through to page 2 and a warning.
        for (int i = 0; i < 4; ++i) {
            if (areas[i]->isChecked()) {
                r->PrintPTS(editorContent(*e), i + 1);
                return;
            }
        }
        ew.pages->setCurrentIndex(2);
        dialogs.message(DialogService::Kind::Warning, u"Необходимо выбрать обрасть печати"_s,
                        DialogService::Buttons::Yes, e);
    });
    QObject::connect(w.receiptButton, &QPushButton::clicked, e, [e, r] { r->PrintKvit(editorContent(*e)); });

    // Eight menu actions. Each one maps to a paper kind and to a flag that selects the
    // legal-person or natural-person variant passed to PrintPaper.
    const struct {
        QAction *item;
        Paper paper;
        bool legalPerson;
    } papers[] = {
        {w.powerOfAttorneyLegal, Paper::PowerOfAttorney, true},
        {w.powerOfAttorneyNatural, Paper::PowerOfAttorney, false},
        {w.saleContractLegal, Paper::SaleContract, true},
        {w.saleContractNatural, Paper::SaleContract, false},
        {w.commissionContractLegal, Paper::CommissionContract, true},
        {w.commissionContractNatural, Paper::CommissionContract, false},
        {w.applicationLegal, Paper::Application, true},
        {w.applicationNatural, Paper::Application, false},
    };
    for (const auto &p : papers) {
        // The values are copied into locals so that the lambda captures them by value. Capturing p
        // would keep a reference into this local array, which is gone once the function returns.
        const Paper paper = p.paper;
        const bool legal = p.legalPerson;
        QObject::connect(p.item, &QAction::triggered, e,
                         [e, r, paper, legal] { r->PrintPaper(paper, legal, editorContent(*e)); });
    }

    TFPrintOffsets *dialog = &offsets;
    // A calibration request shows the offsets dialog through execAbove, with the editor passed as
    // the window to show it over.
    QObject::connect(e, &TFInsertSchet::calibrationRequested, e, [e, dialog] { execAbove(*dialog, e); });
}

} // namespace mv
