#pragma once

#include "documents/Address.h"

#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;

namespace mv {

class DateBox;
class LookupBox;
class MoneyBox;
class TextChoiceBox;

// The parties of a certificate-invoice.
enum class Party { Seller, Representative, Buyer };

// One party group of the first tab; the three groups are alike.
struct PartyWidgets {
    QLineEdit *surname = nullptr, *name = nullptr, *patronymic = nullptr;
    DateBox *birthDate = nullptr;
    LookupBox *docKind = nullptr; // identity document kind
    QLineEdit *docSeries = nullptr, *docNumber = nullptr, *docIssuedBy = nullptr;
    QLineEdit *address = nullptr;
    QPushButton *addressButton = nullptr; // "Адрес..."
    QToolButton *picker = nullptr;        // the client directory as the party chooser
    AddressParts parts;                   // the hidden address-part list
};

// The controls of the document editor; the tests look them up by their
// object names. The window owns the widgets; this only points at them.
struct EditorWidgets {
    PartyWidgets &party(Party which);
    const PartyWidgets &party(Party which) const;

    QTabWidget *pages = nullptr;
    QWidget *documentTab = nullptr, *transitTab = nullptr, *ptsTab = nullptr;

    // Header line.
    QRadioButton *FizFace = nullptr, *UrFace = nullptr;
    QLineEdit *documentSeries = nullptr; // "Серия"
    QLineEdit *documentNumber = nullptr; // "№"
    DateBox *DateDoc = nullptr;

    PartyWidgets seller, representative, buyer;

    // Vehicle.
    LookupBox *Model = nullptr;
    QLineEdit *NameModelDop = nullptr;
    LookupBox *Creator = nullptr;
    LookupBox *Kateg = nullptr;
    QLineEdit *ModelDvig = nullptr, *DvigNo = nullptr, *ModelKuzov = nullptr, *KuzovNo = nullptr;
    QLineEdit *SaccyNo = nullptr, *RamaNo = nullptr;
    LookupBox *ColorA = nullptr;
    QLineEdit *YearCreate = nullptr, *Vin = nullptr;
    MoneyBox *Price = nullptr;
    QLineEdit *PTSSer = nullptr, *PTSNo = nullptr;
    DateBox *PTSDate = nullptr;
    TextChoiceBox *PTSVidan = nullptr;
    QToolButton *addPtsIssuer = nullptr;
    QLineEdit *GTD = nullptr;
    MoneyBox *SumKass = nullptr;

    // Second tab: transit data.
    QLineEdit *TranzitSer = nullptr, *TranzitNo = nullptr;
    DateBox *DateTranzit = nullptr, *DateTranzitOver = nullptr;
    QLabel *Kategor = nullptr;
    QLineEdit *Sila = nullptr, *Massa = nullptr, *MaxMassa = nullptr, *Otmetki = nullptr,
              *FirmCreate = nullptr;
    TextChoiceBox *NameDocVladel = nullptr;
    QToolButton *addOwnershipDocument = nullptr;
    QLineEdit *SerDocVladel = nullptr, *NoDocVladel = nullptr;
    DateBox *DateDocVladel = nullptr;
    TextChoiceBox *VidanDocVladel = nullptr;
    QToolButton *addOwnershipIssuer = nullptr;
    QLineEdit *TSGoTo = nullptr;
    TextChoiceBox *Otv = nullptr;
    QToolButton *addOfficial = nullptr;

    // Third tab: PTS.
    QLineEdit *OsobOtmet = nullptr, *Svid = nullptr, *SvidSer = nullptr, *SvidNo = nullptr,
              *RegZnak = nullptr;
    DateBox *DateReg = nullptr;
    TextChoiceBox *VidanGBDD = nullptr;
    QToolButton *addRegistrationIssuer = nullptr;
    TextChoiceBox *SnatSUcheta = nullptr;
    QToolButton *addDeregistrationMark = nullptr;
    DateBox *DateSnatSUcheta = nullptr;
    QRadioButton *ptsSections1And5 = nullptr, *ptsSections2And6 = nullptr, *ptsSection3 = nullptr,
                 *ptsSection4 = nullptr;

    // Right-hand panel. The print buttons and menus do nothing until the
    // print-outs are connected to them.
    QPushButton *certificateButton = nullptr; // "Справка-счёт"
    QPushButton *transitButton = nullptr;     // "Транзит"
    QPushButton *ptsButton = nullptr;         // "ПТС"
    QPushButton *receiptButton = nullptr;     // "Квитанция"
    QPushButton *BitBtnOffsets = nullptr;     // "Смещение печати...", the printer calibration
    QToolButton *powerOfAttorneyButton = nullptr, *saleContractButton = nullptr,
                *commissionContractButton = nullptr, *applicationButton = nullptr;
    QMenu *Dover = nullptr, *DogovorProd = nullptr, *DogovorPoruch = nullptr, *Zayav = nullptr;
    QAction *powerOfAttorneyLegal = nullptr, *powerOfAttorneyNatural = nullptr;
    QAction *saleContractLegal = nullptr, *saleContractNatural = nullptr, *commissionContractLegal = nullptr,
            *commissionContractNatural = nullptr, *applicationLegal = nullptr, *applicationNatural = nullptr;
    QPushButton *closeButton = nullptr; // "Закрыть"
    QLabel *englishIndicator = nullptr; // English layout
    QLabel *russianIndicator = nullptr; // Russian layout

    // Context menu of the vehicle boxes.
    QMenu *Contexts = nullptr;
    QAction *absentAction = nullptr, *notSetAction = nullptr;

    QTimer *TimerCheckKeyBoardLang = nullptr;

    // Groups the clearing of a new document goes through.
    std::vector<QLineEdit *> textBoxes;
    std::vector<DateBox *> dateBoxes;
    std::vector<MoneyBox *> moneyBoxes;
    std::vector<TextChoiceBox *> textLists;
    // The boxes the context menu writes into.
    std::vector<QLineEdit *> contextBoxes;
};

} // namespace mv
