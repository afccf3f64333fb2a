#pragma once

#include "platform/storage/Database.h"
#include "platform/values/Money.h"
#include "platform/values/Value.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace mv {

class DataSet;

// The values a print-out hands to its layout, in the order they are set.
using ReportVariables = std::vector<std::pair<QString, Value>>;

// The organisation's own details (the current `Firm` row).
struct FirmDetails {
    QString Name, Adress, AdressUrid, Tel, INN, RS, KS, Bank, Bik, FIORuk;
    QString NoLicTorgAuto, KemLicTorgAuto;
    QDate DateVidLicTorgAuto, DateOverLicTorgAuto; // invalid when empty
    QString PassportSer, PassportNom, PassportVidan;
};
FirmDetails readFirmDetails(const DataSet &firm);
// The question asked before a print-out naming the organisation while its
// name is not filled in (no name, or the placeholder name that new
// databases were once given): print it with the name empty, fill in the
// details, or not print; empty when the name is there.
QString firmDetailsWarning(const FirmDetails &firm);

// A party's details as the accompanying papers print them: from the client
// picked in the directory for a new document, from the party card for a
// document opened from the register.
struct PartyDetails {
    QString NameKlient; // the directory's surname or company name (new documents)
    QString INN, RS, Bank, KS, Bik, Tel, RukDolg, RukName, RukUstav;
    QString PassportSer, PassportNom, PassportVidan;
};
// A client row of the directory (every field), as PartyDetails.
PartyDetails clientDetails(const RowValues &client);

// The document editor's controls as they stand on the screen, saved or not.
struct EditorContent {
    bool changeMode = false;

    QString Series, Number; // "Серия", "№"
    QDate DateDoc;          // invalid when the box is empty

    QString FIOProd, NameProd, Oprod, AdressProd, ProdavecPasSer, ProdavecPasNo, ProdavecPasVid;
    QString FIODover, NameDover, ODover, DoverPasSer, DoverPasNo, DoverPasVid;
    QString FIOPokup, NamePokup, OPokup, AdressPokup, PassportSer, PassportNo, PassportVid;

    QString Model, ModelDvig, DvigNo, SaccyNo, ModelKuzov, KuzovNo, RamaNo, ColorA, YearCreate, Vin, GTD;
    Money Price, SumKass;
    QString PriceText; // the price box's text as shown (two decimals)
    QString PTSSer, PTSNo, PTSVidan;
    QDate PTSDate;

    QString TranzitSer, TranzitNo;
    QDate DateTranzit, DateTranzitOver;
    QString Kategor, Sila, Massa, MaxMassa, Otmetki, FirmCreate;
    QString NameDocVladel, SerDocVladel, NoDocVladel, VidanDocVladel, TSGoTo, Otv;
    QDate DateDocVladel;

    QString OsobOtmet, Svid, SvidSer, SvidNo, RegZnak, VidanGBDD, SnatSUcheta;
    QDate DateReg, DateSnatSUcheta;

    // New documents: the clients picked in the directory for the seller and
    // the buyer in this document (nothing when the party was typed in).
    std::optional<PartyDetails> pickedSeller, pickedBuyer;
    // Documents opened from the register: the seller's and buyer's cards.
    PartyDetails sellerCard, buyerCard;
};

// Dates as the system's short date format writes them; empty for no date.
QString shortDate(const QDate &date);

ReportVariables schetVariables(const EditorContent &doc, const FirmDetails &firm);
ReportVariables tranzitVariables(const EditorContent &doc, const FirmDetails &firm);
// `area` is the PTS print area, 1 to 4.
ReportVariables ptsVariables(const EditorContent &doc, int area);

enum class Paper { PowerOfAttorney, SaleContract, CommissionContract, Application };
// The template file of a paper for a company or a private person.
QString paperTemplateFile(Paper paper, bool legalPerson);

// The variables of an accompanying paper, or the warning that stops it:
// in a new document the parties a paper needs must be the clients picked
// from the directory, with the surname in the editor unchanged.
struct PaperVariables {
    QString warning; // empty when the paper may be printed
    ReportVariables variables;
};
PaperVariables paperVariables(Paper paper, const EditorContent &doc, const FirmDetails &firm,
                              const QDate &today);
ReportVariables kvitVariables(const EditorContent &doc, const FirmDetails &firm);

} // namespace mv
