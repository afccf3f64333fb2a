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

// The controls of the document editor, under the names they carry as
// objects. The window owns the widgets; this only points at them.
struct EditorWidgets {
    PartyWidgets &party(Party which);
    const PartyWidgets &party(Party which) const;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;

    // Header line.
    QRadioButton *FizFace = nullptr, *UrFace = nullptr;
    QLineEdit *LabeledEdit1 = nullptr; // series
    QLineEdit *LabeledEdit2 = nullptr; // number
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
    QToolButton *SpeedButton1 = nullptr;
    QLineEdit *GTD = nullptr;
    MoneyBox *SumKass = nullptr;

    // Second tab: transit data.
    QLineEdit *TranzitSer = nullptr, *TranzitNo = nullptr;
    DateBox *DateTranzit = nullptr, *DateTranzitOver = nullptr;
    QLabel *Kategor = nullptr;
    QLineEdit *Sila = nullptr, *Massa = nullptr, *MaxMassa = nullptr, *Otmetki = nullptr,
              *FirmCreate = nullptr;
    TextChoiceBox *NameDocVladel = nullptr;
    QToolButton *SpeedButton2 = nullptr;
    QLineEdit *SerDocVladel = nullptr, *NoDocVladel = nullptr;
    DateBox *DateDocVladel = nullptr;
    TextChoiceBox *VidanDocVladel = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QLineEdit *TSGoTo = nullptr;
    TextChoiceBox *Otv = nullptr;
    QToolButton *SpeedButton5 = nullptr;

    // Third tab: PTS.
    QLineEdit *OsobOtmet = nullptr, *Svid = nullptr, *SvidSer = nullptr, *SvidNo = nullptr,
              *RegZnak = nullptr;
    DateBox *DateReg = nullptr;
    TextChoiceBox *VidanGBDD = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    TextChoiceBox *SnatSUcheta = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    DateBox *DateSnatSUcheta = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr,
                 *RadioButton4 = nullptr;

    // Right-hand panel. The print buttons and menus do nothing until the
    // print-outs are connected to them.
    QPushButton *BitBtn2 = nullptr;       // "Справка-счёт"
    QPushButton *BitBtn1 = nullptr;       // "Транзит"
    QPushButton *BitBtn12 = nullptr;      // "ПТС"
    QPushButton *BitBtn11 = nullptr;      // "Квитанция"
    QPushButton *BitBtnOffsets = nullptr; // "Смещение печати...", the printer calibration
    QToolButton *LMDButton1 = nullptr, *LMDButton2 = nullptr, *LMDButton3 = nullptr, *LMDButton4 = nullptr;
    QMenu *Dover = nullptr, *DogovorProd = nullptr, *DogovorPoruch = nullptr, *Zayav = nullptr;
    QAction *N1 = nullptr, *N2 = nullptr;
    QAction *MenuItem1 = nullptr, *MenuItem2 = nullptr, *MenuItem3 = nullptr, *MenuItem4 = nullptr,
            *MenuItem5 = nullptr, *MenuItem6 = nullptr;
    QPushButton *BitBtn3 = nullptr; // "Закрыть"
    QLabel *Image1 = nullptr;       // English layout
    QLabel *Image2 = nullptr;       // Russian layout

    // Context menu of the vehicle boxes.
    QMenu *Contexts = nullptr;
    QAction *N3 = nullptr, *N4 = nullptr;

    QTimer *TimerCheckKeyBoardLang = nullptr;
    QLabel *statusLine = nullptr; // at the foot of the window

    // Groups the clearing of a new document goes through.
    std::vector<QLineEdit *> textBoxes;
    std::vector<DateBox *> dateBoxes;
    std::vector<MoneyBox *> moneyBoxes;
    std::vector<TextChoiceBox *> textLists;
    // The boxes the context menu writes into.
    std::vector<QLineEdit *> contextBoxes;
};

} // namespace mv
