#pragma once

#include "documents/Address.h"
#include "platform/storage/Database.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;

namespace mv {

class DataSet;
class DataSource;
class DateBox;
class DialogService;
class KeyboardLayoutService;
class LookupBox;
class MoneyBox;
class TDMA;
class TextChoiceBox;
class TFDoverCard;
class TFPartyCard;
class TFPokupCard;
class TFProdCard;
class TFSprAdress;
class TFSprKlient;
class TFSprMat;

// The parties of a certificate-invoice.
enum class Party { Seller, Representative, Buyer };

// The document editor "Ввод документов" / "Изменение документов": one
// certificate-invoice in plain controls on three tabs, written into the
// `Baza` row only by SaveSprSchet when the user closes it with Yes.
//
// Created once, only shown and hidden; modeless and on top of other
// windows. Callers set the mode marker (0 new, 1 change), show it and then
// clear it (openNewDocument(), openForChange()). The caption follows the
// mode marker only when the window goes from hidden to shown; the three
// party tables are reopened at that moment too.
class TFInsertSchet : public QWidget {
    Q_OBJECT
public:
    // The windows the editor calls; all live as long as the editor.
    struct Windows {
        TFSprMat &models;       // make and model picker
        TFSprKlient &clients;   // client directory, as the party chooser
        TFProdCard &sellerCard; // requisites of the seller (change mode)
        TFDoverCard &representativeCard;
        TFPokupCard &buyerCard; // requisites of the buyer (change mode)
        TFSprAdress &addresses; // address directory dialog
        KeyboardLayoutService &keyboard;
    };

    TFInsertSchet(DialogService &dialogs, TDMA &dma, Windows windows, QWidget *parent = nullptr);
    ~TFInsertSchet() override;

    // 0: new document (the save inserts a row); 1: change of the loaded row.
    int modeMarker() const { return modeMarker_; }
    void setModeMarker(int marker) { modeMarker_ = marker; }

    // The callers' ways in: new mode (main window), and change mode for
    // the register's current row (register double-click).
    void openNewDocument();
    void openForChange();

    // --- Record mapping (InsertSchetRecord.cpp) ---
    // Prepares the editor for a new document: series of the last blank
    // batch, the number after the one shown, natural person, empty boxes.
    void ClearFormFInsertSchet();
    // Writes the editor's content into `Baza`: a new row in new mode, the
    // loaded row in change mode. All or nothing: every value is worked out
    // first and the row is written in one post; on any failure nothing is
    // stored, the row's edit is cancelled and the error is thrown.
    void SaveSprSchet();
    // Loads the current `Baza` row into the editor and remembers it as the
    // row a change-mode save writes to.
    void OpenSprSchet();
    // Load the seller's and the buyer's requisites of the current row into
    // the cards.
    void OpenProdCard();
    void OpenPokupCard();

    // The client picked for a party in this document (picker OK or F3 and
    // OK, new mode), or nothing. Forgotten when the editor is cleared.
    std::optional<std::int64_t> pickedClientId(Party party) const;
    // That client's row as the party table holds it now (every field).
    std::optional<RowValues> pickedClient(Party party) const;

    // --- Handlers (InsertSchet.cpp) ---
    // Asks "Записать данные в журнал?"; true when the window may close.
    bool FormCloseQuery();
    void FillTextLists();
    void AddTextChoice(TextChoiceBox *list); // SpeedButton1..6
    void ModelExit();                        // manufacturer lookup
    void ModelEllipsisClick();
    void ModelMinusClick();
    void CreatorMinusClick();
    void DateTranzitAccepted(const QDate &date);
    void TabSheet2Show(); // ownership document defaults
    void TabSheet3Show(); // PTS special marks
    void ContextItemClick(const QString &caption);
    void PartyPickerClick(Party party); // SpeedButton7..9
    // F3 in a party's surname box.
    void SurnameLookup(Party party);
    void AddressClick(Party party); // BitBtnAdress...
    void CheckKeyBoardLang();

    // --- Controls, under their names ---
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet3 = nullptr;

    // Header line.
    QRadioButton *FizFace = nullptr, *UrFace = nullptr;
    QLineEdit *LabeledEdit1 = nullptr; // series
    QLineEdit *LabeledEdit2 = nullptr; // number
    DateBox *DateDoc = nullptr;

    // Seller.
    QLineEdit *FIOProd = nullptr, *NameProd = nullptr, *Oprod = nullptr;
    DateBox *DateRProd = nullptr;
    LookupBox *DocULProd = nullptr;
    QLineEdit *ProdavecPasSer = nullptr, *ProdavecPasNo = nullptr, *ProdavecPasVid = nullptr;
    QLineEdit *AdressProd = nullptr;
    QPushButton *BitBtnAdressProd = nullptr;
    QToolButton *SpeedButton7 = nullptr;
    AddressParts VListProd;

    // Representative.
    QLineEdit *FIODover = nullptr, *NameDover = nullptr, *ODover = nullptr;
    DateBox *DateRDover = nullptr;
    LookupBox *DocULDover = nullptr;
    QLineEdit *DoverPasSer = nullptr, *DoverPasNo = nullptr, *DoverPasVid = nullptr;
    QLineEdit *AdressDover = nullptr;
    QPushButton *BitBtnAdressDover = nullptr;
    QToolButton *SpeedButton8 = nullptr;
    AddressParts VListDover;

    // Buyer.
    QLineEdit *FIOPokup = nullptr, *NamePokup = nullptr, *OPokup = nullptr;
    DateBox *DateRPokup = nullptr;
    LookupBox *DocULPokup = nullptr;
    QLineEdit *PassportSer = nullptr, *PassportNo = nullptr, *PassportVid = nullptr;
    QLineEdit *AdressPokup = nullptr;
    QPushButton *BitBtnAdressPokup = nullptr;
    QToolButton *SpeedButton9 = nullptr;
    AddressParts VListPokup;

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

    // Right-hand panel. The print buttons and menus are wired by the
    // print-outs; until then they do nothing.
    QPushButton *BitBtn2 = nullptr;  // "Справка-счёт"
    QPushButton *BitBtn1 = nullptr;  // "Транзит"
    QPushButton *BitBtn12 = nullptr; // "ПТС"
    QPushButton *BitBtn11 = nullptr; // "Квитанция"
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

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The controls of one party, so the pickers and the mapping serve all three alike.
    struct PartyControls {
        QLineEdit *surname, *name, *patronymic;
        DateBox *birthDate;
        LookupBox *docKind;
        QLineEdit *docSeries, *docNumber, *docIssuedBy;
        QLineEdit *address;
        AddressParts *parts;
        DataSet *table;
        DataSource *source;
        TFPartyCard *card;
        QString pickCaption;
    };

    // InsertSchetWidgets.cpp
    void buildWidgets();
    QWidget *buildFirstTab();
    QWidget *buildPartyGroup(Party party, const QString &title);
    QWidget *buildVehicleGroup();
    QWidget *buildSecondTab();
    QWidget *buildThirdTab();
    QWidget *buildRightPanel();
    void connectHandlers();
    QLineEdit *newTextBox(const QString &name);
    DateBox *newDateBox(const QString &name, int width = 0);
    void setUpKeyboard();

    PartyControls party(Party party) const;
    // Runs a handler, showing its error with the standard error message.
    template <typename F> void guarded(F &&handler);
    // Shows a dialog modally above this window, which stays on top.
    int execAbove(QDialog &dialog);
    void reopenPartyTables();
    void copyPickedClient(Party party);

    // InsertSchetRecord.cpp
    RowValues collectRecord() const;
    void loadCard(TFPartyCard &card, const QString &suffix);

    DialogService &dialogs_;
    TDMA &dma_;
    Windows windows_;
    int modeMarker_ = 0;
    std::array<std::optional<std::int64_t>, 3> picked_{}; // by Party
    std::optional<std::int64_t> loadedId_;                // IDBaza loaded in change mode
    QWidget *contextTarget_ = nullptr;

    // Control groups the clearing goes through.
    std::vector<QLineEdit *> textBoxes_;
    std::vector<DateBox *> dateBoxes_;
    std::vector<MoneyBox *> moneyBoxes_;
    std::vector<TextChoiceBox *> textLists_;
    std::vector<QLineEdit *> contextBoxes_;
};

} // namespace mv
