#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace mv {

class DialogService;
class ExportLayout;
class KeyboardLayoutService;
class SingleInstanceGuard;
class TDMA;
class TFAbout;
class TFBaza;
class TFBazaMat;
class TFCalendar;
class TFContructDB;
class TFDoverCard;
class TFInsertMat;
class TFExpFileOutput;
class TFExpFileView;
class TFInsertSchet;
class TFInsertSprav;
class TFInsertSpravWithKod;
class TFInputSchet;
class TFInsInputOs;
class TFOptions;
class TFOst;
class TFPodrazdSelect;
class TFPokupCard;
class TFPrintOffsets;
class TFProdCard;
class TFReports;
class TFSPO;
class TFSPOSklad;
class TFSelectColShow;
class TFSprAdress;
class TFSprColor;
class TFSprCreator;
class TFSprDocUL;
class TFSprFirm;
class TFSprGrMat;
class TFSprKateg;
class TFSprKlient;
class TFSprMat;
class TFSprPodrazd;
class TFSprText;
class TFSprUE;
class TFSpravEdIzm;
class TFStart;
class TFVerInfo;
class TZastav;

// The start-up object of Morvalis: creates every window once, in the fixed
// order, and the data module among them, and keeps them until the program
// ends. Windows are only shown and hidden afterwards.
//
// Ownership: every window has one owner. The dialogs opened from the main
// window are its Qt children (for centring and modality) and die with it;
// the top-level windows (main window, splash, register, document editor)
// and the non-window objects are held here. The members are declared so
// that whatever a window uses outlives it: the data module and the keyboard
// service first, the main window with its dialogs next, then the windows
// above it.
class Startup {
public:
    struct Settings {
        QString programDir; // the folder holding the program
        // Used when there is no "Data" beside the program (an installed
        // program): the per-user data folder and the templates the
        // installation ships. Empty: the folder beside the program only.
        QString perUserDataDir;
        QString templatesDir;
        std::function<QString()> password;
        // The pause while the splash shows, before the windows are made.
        std::chrono::milliseconds splashPause{1000};
        QString instanceName = QStringLiteral("Morvalis");
    };
    Startup(DialogService &dialogs, Settings settings);
    ~Startup();

    // Steps 2–5 of the start-up. False when another instance is running:
    // the process must then end at once, silently, with exit code 0.
    bool create();
    // Shows the main window maximised (its show step runs).
    void showMain();

    TZastav &zastav() const { return *zastav_; }
    TDMA &dataModule() const { return *dma_; }
    TFOptions &options() const { return *windows_.options; }
    TFContructDB &contructDB() const { return *contructDB_; }
    TFStart &splash() const { return *start_; }
    // The print-outs; nullptr when they could not be created.
    TFReports *reports() const { return reports_.get(); }
    // The layout of the reporting file in force: read from the data folder
    // at start-up when the file is there, the default layout otherwise.
    ExportLayout &exportLayout() const { return *exportLayout_; }
    // The goods register; nullptr when it could not be created.
    TFBazaMat *goodsRegister() const { return windows_.goodsRegister; }
    // The warehouse's "Выходные документы"; nullptr when it could not be created.
    TFSPOSklad *goodsOutputDocuments() const { return windows_.goodsOutputDocuments; }

private:
    // The windows, each null when its creation failed. Not owners.
    struct Windows {
        TFAbout *about = nullptr;
        TFOptions *options = nullptr;
        TFCalendar *calendar = nullptr;
        TFInsertSpravWithKod *entryWithCode = nullptr;
        TFInsertSprav *entry = nullptr;
        TFSelectColShow *columnChooser = nullptr;
        TFPokupCard *buyerCard = nullptr;
        TFProdCard *sellerCard = nullptr;
        TFDoverCard *representativeCard = nullptr;
        TFSprText *texts = nullptr;
        TFSprMat *models = nullptr;
        TFSprCreator *manufacturers = nullptr;
        TFSprAdress *addresses = nullptr;
        TFSprKlient *clients = nullptr;
        TFSprFirm *firm = nullptr;
        TFSprPodrazd *departments = nullptr;
        TFSprGrMat *goodsGroups = nullptr;
        TFSpravEdIzm *units = nullptr;
        TFSprDocUL *identityDocuments = nullptr;
        TFSprKateg *vehicleCategories = nullptr;
        TFSprColor *colours = nullptr;
        TFSprUE *currencyRates = nullptr;
        TFPrintOffsets *printOffsets = nullptr;
        TFInsertSchet *editor = nullptr;
        TFBaza *register_ = nullptr;
        TFSPO *outputDocuments = nullptr;
        TFExpFileView *reportingFileView = nullptr;
        TFExpFileOutput *reportingFileOutput = nullptr;
        TFInsInputOs *blankEntry = nullptr;
        TFInputSchet *blanksReceived = nullptr;
        TFOst *blanksRemaining = nullptr;
        TFBazaMat *goodsRegister = nullptr;
        TFInsertMat *goodsEntry = nullptr;
        TFPodrazdSelect *departmentSelect = nullptr;
        TFSPOSklad *goodsOutputDocuments = nullptr;
    };

    // The named steps of create(), in their order.
    bool createMainWindow();
    void createSplashAndAbout();
    void showSplashAndPause();
    void createDataModule();
    void createWindowsBeforeTheDatabase();
    void openTheDatabase();
    void createWindowsAfterTheDatabase();
    void createDocumentWindows();
    void createRemainingDirectories();
    void createBlankRegisters();
    void createGoodsWindows();
    void connectCommands();
    // The data folder the rule picks, before the data module has found it.
    QString chosenDataFolder() const;

    // Runs one creation step; an error is shown with the standard error
    // message and start-up goes on.
    void step(const std::function<void()> &create);
    // Makes a dialog of the main window (its Qt child, which owns it) in a
    // step; null when it failed.
    template <typename Window, typename... Args> Window *createDialog(Args &&...args);

    DialogService &dialogs_;
    Settings settings_;
    std::unique_ptr<SingleInstanceGuard> guard_;
    std::unique_ptr<TDMA> dma_;
    // The schema upgrade's statement runners, on the data module's
    // connection; never shown.
    std::unique_ptr<TFContructDB> contructDB_;
    std::unique_ptr<ExportLayout> exportLayout_;
    // The program's one keyboard layout (the document editor switches it).
    std::unique_ptr<KeyboardLayoutService> keyboard_;
    std::unique_ptr<TFVerInfo> verInfo_; // read by the About window
    std::unique_ptr<TFStart> start_;
    std::unique_ptr<TZastav> zastav_; // owns the dialogs in windows_
    std::unique_ptr<TFInsertSchet> editor_;
    std::unique_ptr<TFBaza> register_;
    std::unique_ptr<TFReports> reports_;
    Windows windows_;
};

} // namespace mv
