#pragma once

#include "documents/Address.h"
#include "documents/InsertSchetFields.h"
#include "documents/InsertSchetWidgets.h"
#include "documents/VehicleDetails.h"
#include "platform/storage/Database.h"

#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QLineEdit;

namespace mv {

class DataSet;
class DataSource;
class DateBox;
class DialogService;
class KeyboardLayoutService;
class TDMA;
class TextChoiceBox;
class TFDoverCard;
class TFPartyCard;
class TFPokupCard;
class TFProdCard;
class TFSprAdress;
class TFSprKlient;
class TFSprMat;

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
    // New mode, cleared, then filled with a vehicle's data (the colour is
    // left as the clearing leaves it).
    void openNewDocument(const VehicleDetails &details);

    // --- Record mapping (InsertSchetRecord.cpp) ---
    // Prepares the editor for a new document: series of the last blank
    // batch, the number after the one shown, natural person, empty boxes.
    void ClearFormFInsertSchet();
    // Writes the editor's content into `Baza`: a new row in new mode, the
    // loaded row in change mode. All or nothing: every value is worked out
    // first and the row is written in one post; on any failure nothing is
    // stored, the row's edit is cancelled and the error is thrown.
    // When another document of `Baza` has the same series and (non-empty)
    // number, asks whether to write it all the same; false when the user
    // says No (nothing is stored, the editor keeps its content).
    bool SaveSprSchet();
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
    // The party's card (seller, representative or buyer): in change mode it
    // holds the requisites stored with the document.
    const TFPartyCard &partyCard(Party party) const;

    // --- Handlers (InsertSchet.cpp) ---
    // Asks "Записать данные в журнал?"; true when the window may close.
    bool FormCloseQuery();
    void FillTextLists();
    void AddTextChoice(TextChoiceBox *list); // the add buttons beside the text-choice lists
    void ModelExit();                        // manufacturer lookup
    void ModelEllipsisClick();
    void ModelMinusClick();
    void CreatorMinusClick();
    void DateTranzitAccepted(const QDate &date);
    void onTransitTabShown(); // ownership document defaults
    void onPtsTabShown();     // PTS special marks
    void ContextItemClick(const QString &caption);
    void PartyPickerClick(Party which); // the parties' picker buttons
    // F3 in a party's surname box.
    void SurnameLookup(Party which);
    void AddressClick(Party which); // BitBtnAdress...
    void CheckKeyBoardLang();

    // The editor's controls (InsertSchetWidgets.h).
    EditorWidgets &widgets() const { return *w_; }
    // The document's mapping: every column the editor saves and loads.
    const std::vector<DocumentField> &fields() const { return fields_; }

Q_SIGNALS:
    // The printer calibration button "Смещение печати..." was pressed.
    void calibrationRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A party's controls and what its pickers work with.
    struct PartyLinks {
        PartyWidgets &w;
        DataSet *table;
        DataSource *source;
        TFPartyCard *card;
        QString pickCaption;
    };

    // InsertSchetWidgets.cpp
    void buildWidgets();
    QWidget *buildFirstTab();
    QWidget *buildPartyGroup(Party which, const QString &title);
    QWidget *buildVehicleGroup();
    QWidget *buildSecondTab();
    QWidget *buildThirdTab();
    QWidget *buildRightPanel();
    void connectHandlers();
    QLineEdit *newTextBox(const QString &name);
    DateBox *newDateBox(const QString &name, int width = 0);
    void setUpKeyboard();

    PartyLinks party(Party which) const;
    // Sets the mode, shows the window in front and clears it.
    void showCleared(int modeMarker);
    // Runs a handler, showing its error with the standard error message.
    template <typename F> void guarded(F &&handler);
    // Shows a dialog modally above this window, which stays on top.
    int execAbove(QDialog &dialog);
    void reopenPartyTables();
    void copyPickedClient(Party which);

    // InsertSchetRecord.cpp
    RowValues collectRecord() const;
    void writeRecord(const RowValues &values);
    void loadCard(TFPartyCard &card, const QString &suffix);

    std::unique_ptr<EditorWidgets> w_;
    std::vector<DocumentField> fields_;
    DialogService &dialogs_;
    TDMA &dma_;
    Windows windows_;
    int modeMarker_ = 0;
    std::array<std::optional<std::int64_t>, 3> picked_{}; // by Party
    std::optional<std::int64_t> loadedId_;                // IDBaza loaded in change mode
    QWidget *contextTarget_ = nullptr;
};

} // namespace mv
