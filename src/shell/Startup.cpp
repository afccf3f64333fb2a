#include "shell/Startup.h"

#include "database/ContructDB.h"
#include "database/DMAuto.h"
#include "database/DataFolder.h"
#include "directories/InsertSprav.h"
#include "directories/InsertSpravWithKod.h"
#include "directories/SelectColShow.h"
#include "directories/SprAdress.h"
#include "directories/SprColor.h"
#include "directories/SprCreator.h"
#include "directories/SprDocUL.h"
#include "directories/SprGrMat.h"
#include "directories/SprKateg.h"
#include "directories/SprMat.h"
#include "directories/SprPodrazd.h"
#include "directories/SprText.h"
#include "directories/SpravEdIzm.h"
#include "directories/SpravFirm.h"
#include "documents/Baza.h"
#include "documents/DoverCard.h"
#include "documents/InsertSchet.h"
#include "documents/PokupCard.h"
#include "documents/ProdCard.h"
#include "documents/SprKlient.h"
#include "goods/BazaMat.h"
#include "goods/InsertMat.h"
#include "goods/PodrazdSelect.h"
#include "goods/SPOSklad.h"
#include "goods/SprUE.h"
#include "platform/system/SingleInstanceGuard.h"
#include "platform/ui/CalculatorDialog.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/KeyboardLayoutService.h"
#include "platform/ui/ModalDialog.h"
#include "printing/EditorPrinting.h"
#include "printing/InputSchet.h"
#include "printing/InsInputOs.h"
#include "printing/Ost.h"
#include "printing/PrintOffsets.h"
#include "printing/Reports.h"
#include "printing/SPO.h"
#include "reporting_file/ExpFileOutput.h"
#include "reporting_file/ExpFileView.h"
#include "reporting_file/ExportLayout.h"
#include "shell/About.h"
#include "shell/Calendar.h"
#include "shell/Options.h"
#include "shell/Start.h"
#include "shell/VerInfo.h"
#include "shell/ZastavU.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace mv {

Startup::Startup(DialogService &dialogs, Settings settings)
    : dialogs_(dialogs), settings_(std::move(settings)) {}

// The members go in the reverse order of their declaration, which is the
// order of what uses what.
Startup::~Startup() = default;

void Startup::step(const std::function<void()> &create) {
    guarded(dialogs_, nullptr, create);
}

template <typename Window, typename... Args> Window *Startup::createDialog(Args &&...args) {
    Window *window = nullptr;
    step([&] { window = new Window(std::forward<Args>(args)..., zastav_.get()); });
    return window;
}

QString Startup::chosenDataFolder() const {
    return mv::chosenDataFolder(
        DataFolderPlaces{settings_.programDir, settings_.perUserDataDir, settings_.templatesDir});
}

bool Startup::create() {
    if (!createMainWindow())
        return false;
    createSplashAndAbout();
    showSplashAndPause();
    createDataModule();
    createWindowsBeforeTheDatabase();
    openTheDatabase();
    createWindowsAfterTheDatabase();
    createDocumentWindows();
    createRemainingDirectories();
    createBlankRegisters();
    createGoodsWindows();
    connectCommands();
    return true;
}

// Step 2: the main window, guarded against a second instance.
bool Startup::createMainWindow() {
    guard_ = std::make_unique<SingleInstanceGuard>(settings_.instanceName);
    if (!guard_->acquire())
        return false;
    const auto dataIni = [this] {
        const QString dir = dma_ && !dma_->DataDir().isEmpty() ? dma_->DataDir() : chosenDataFolder();
        return QDir(dir).filePath(u"Data.ini"_s);
    };
    zastav_ = std::make_unique<TZastav>(dialogs_, dataIni);
    return true;
}

// Step 3: the splash and the version reader with the About window, which
// reads the program file's own version strings as it is created.
void Startup::createSplashAndAbout() {
    start_ = std::make_unique<TFStart>();
    verInfo_ = std::make_unique<TFVerInfo>();
    windows_.about = new TFAbout(*verInfo_, makerDetails(), zastav_.get());
    step([this] { windows_.about->FormCreate(); });
}

// Step 4: the splash, painted, then the pause.
void Startup::showSplashAndPause() {
    start_->show();
    QApplication::processEvents();
    splashPause(settings_.splashPause);
}

// Step 5 begins: the data module object exists from the start so that
// windows created before it can bind to its table objects; it finds and
// opens the database at its place in the order, and no window reads data
// before that.
void Startup::createDataModule() {
    TDMA::Ui ui;
    ui.setStatusText = [this](const QString &text) {
        zastav_->setStatusText(text);
    };
    ui.askYesNo = [this](const QString &question) {
        return dialogs_.message(DialogService::Kind::Confirmation, question, DialogService::Buttons::YesNo,
                                zastav_.get()) == DialogService::Answer::Yes;
    };
    ui.showDatabaseSettings = [this] {
        if (windows_.options)
            windows_.options->showDatabasePageOnly();
    };
    dma_ = std::make_unique<TDMA>(
        DataFolderPlaces{settings_.programDir, settings_.perUserDataDir, settings_.templatesDir}, ui,
        settings_.password);
    contructDB_ = std::make_unique<TFContructDB>([this] { return dma_->ADOConnection(); },
                                                 [this](const QString &warning) {
                                                     QWidget *parent = windows_.options;
                                                     if (parent == nullptr)
                                                         parent = zastav_.get();
                                                     dialogs_.message(DialogService::Kind::Warning, warning,
                                                                      DialogService::Buttons::Yes, parent);
                                                 });
    zastav_->setDatabaseCheck([this] { return dma_ && dma_->isConnected(); });
    // A lost server: the status line offers to connect again by hand until
    // the connection is back.
    zastav_->setConnectionRetry([this] { dma_->retryConnection(); });
    QObject::connect(dma_.get(), &TDMA::connectionLost, zastav_.get(),
                     [this] { zastav_->showConnectionRetry(true); });
    QObject::connect(dma_.get(), &TDMA::connectionRestored, zastav_.get(),
                     [this] { zastav_->showConnectionRetry(false); });
}

// The entry dialogs are made first: the directories that use them hold
// them from their creation.
void Startup::createWindowsBeforeTheDatabase() {
    Windows &w = windows_;
    w.entryWithCode = createDialog<TFInsertSpravWithKod>();
    w.entry = createDialog<TFInsertSprav>();
    w.texts = createDialog<TFSprText>(dialogs_, *dma_);
    w.buyerCard = createDialog<TFPokupCard>();
    w.sellerCard = createDialog<TFProdCard>();
    if (w.entryWithCode)
        w.models = createDialog<TFSprMat>(dialogs_, *dma_, *w.entryWithCode);
    TFOptions::Context context;
    context.dbPath = [this] {
        return dma_->DbPath();
    };
    context.dataIniPath = [this] {
        return QDir(chosenDataFolder()).filePath(u"Data.ini"_s);
    };
    context.password = settings_.password;
    context.contructDB = contructDB_.get();
    // At once: no exit question, the colour is not saved.
    context.endProgram = [this] {
        zastav_->endAtOnce();
    };
    context.dataModule = dma_.get();
    context.reports = [this] {
        return reports_.get();
    };
    context.exportLayout = [this] {
        return exportLayout_.get();
    };
    context.setMainColour = [this](const QColor &colour) {
        zastav_->setBackgroundColour(colour);
    };
    w.options = createDialog<TFOptions>(dialogs_, context);
}

void Startup::openTheDatabase() {
    step([this] { dma_->DataModuleCreate(); });
    // A layout saved in the settings applies from the start.
    exportLayout_ = std::make_unique<ExportLayout>();
    if (!dma_->DataDir().isEmpty())
        step([this] { exportLayout_->load(dma_->DataDir()); });
}

void Startup::createWindowsAfterTheDatabase() {
    Windows &w = windows_;
    if (w.entryWithCode) {
        w.manufacturers = createDialog<TFSprCreator>(dialogs_, *dma_, *w.entryWithCode);
        w.addresses = createDialog<TFSprAdress>(dialogs_, *dma_, *w.entryWithCode);
    }
    w.columnChooser = createDialog<TFSelectColShow>();
    w.representativeCard = createDialog<TFDoverCard>();
    w.calendar = createDialog<TFCalendar>();
    if (w.addresses)
        w.clients = createDialog<TFSprKlient>(dialogs_, *dma_, *w.addresses);
    keyboard_ = std::make_unique<KeyboardLayoutService>();
}

// The document editor, modeless and on top of the other windows like the
// register; the print-outs with their previews and the printer calibration
// above the editor; the register.
void Startup::createDocumentWindows() {
    Windows &w = windows_;
    if (w.models && w.clients && w.sellerCard && w.representativeCard && w.buyerCard && w.addresses) {
        const TFInsertSchet::Windows editorWindows{
            *w.models,    *w.clients,   *w.sellerCard, *w.representativeCard,
            *w.buyerCard, *w.addresses, *keyboard_};
        step([&] { editor_ = std::make_unique<TFInsertSchet>(dialogs_, *dma_, editorWindows, nullptr); });
        w.editor = editor_.get();
    }
    step([this] { reports_ = std::make_unique<TFReports>(dialogs_, *dma_, editor_.get()); });
    if (editor_ && reports_) {
        step([this] {
            windows_.printOffsets = new TFPrintOffsets(dialogs_, dma_->ADOTConfig, editor_.get());
        });
        if (w.printOffsets)
            connectEditorPrinting(*editor_, *reports_, *w.printOffsets, dialogs_);
    }
    if (w.columnChooser) {
        step([this] {
            register_ = std::make_unique<TFBaza>(*dma_, dialogs_, *windows_.columnChooser, chosenDataFolder(),
                                                 nullptr);
        });
        w.register_ = register_.get();
    }
}

void Startup::createRemainingDirectories() {
    Windows &w = windows_;
    w.firm = createDialog<TFSprFirm>(dialogs_, *dma_);
    w.departments = createDialog<TFSprPodrazd>(dialogs_, *dma_);
    if (w.entry)
        w.goodsGroups = createDialog<TFSprGrMat>(dialogs_, *dma_, *w.entry);
    w.units = createDialog<TFSpravEdIzm>(dialogs_, *dma_);
    w.identityDocuments = createDialog<TFSprDocUL>(dialogs_, *dma_);
    w.vehicleCategories = createDialog<TFSprKateg>(dialogs_, *dma_);
    w.colours = createDialog<TFSprColor>(dialogs_, *dma_);
    w.outputDocuments = createDialog<TFSPO>(dialogs_, *dma_);
    w.reportingFileView = createDialog<TFExpFileView>();
    w.reportingFileOutput = createDialog<TFExpFileOutput>(dialogs_, *dma_);
    if (w.outputDocuments && w.reportingFileView && w.reportingFileOutput)
        w.outputDocuments->setReportingFile(*exportLayout_, *w.reportingFileView, *w.reportingFileOutput);
    w.currencyRates = createDialog<TFSprUE>(dialogs_, *dma_);
}

// The registers of blank forms received and remaining, after the entry
// dialog they share.
void Startup::createBlankRegisters() {
    Windows &w = windows_;
    w.blankEntry = createDialog<TFInsInputOs>(dialogs_, *dma_);
    if (!w.blankEntry)
        return;
    w.blanksReceived = createDialog<TFInputSchet>(dialogs_, *dma_, *w.blankEntry);
    w.blanksRemaining = createDialog<TFOst>(dialogs_, *dma_, *w.blankEntry);
}

// The warehouse: the goods register, its goods dialog, the department
// selection that opens the register and the register's output documents.
void Startup::createGoodsWindows() {
    Windows &w = windows_;
    w.goodsRegister = createDialog<TFBazaMat>(*dma_, dialogs_);
    if (!w.goodsRegister)
        return;
    TFBazaMat *goods = w.goodsRegister;
    w.goodsEntry = createDialog<TFInsertMat>(*dma_, dialogs_, [goods] { return goods->currentDepartment(); });
    w.departmentSelect = createDialog<TFPodrazdSelect>(*dma_, dialogs_, *goods);
    if (reports_)
        w.goodsOutputDocuments = createDialog<TFSPOSklad>(dialogs_, *dma_, *reports_);

    const auto modal = [](QDialog *dialog) -> std::function<void(QWidget *)> {
        if (!dialog)
            return {};
        return [dialog](QWidget *opener) {
            execAbove(*dialog, opener);
        };
    };
    TFBazaMat::Windows registerWindows;
    registerWindows.manufacturers = modal(w.manufacturers);
    registerWindows.groups = modal(w.goodsGroups);
    registerWindows.currencyRates = modal(w.currencyRates);
    if (TFInsertMat *entry = w.goodsEntry) {
        registerWindows.receipt = [entry](QWidget *opener) {
            entry->openReceipt(opener);
        };
        registerWindows.card = [entry](QWidget *opener) {
            entry->openCard(opener);
        };
        entry->setWindows({modal(w.manufacturers), modal(w.goodsGroups), modal(w.currencyRates)});
    }
    // A certificate-invoice for a document line, in the editor, not waited for.
    if (TFInsertSchet *editor = w.editor) {
        registerWindows.certificate = [editor](const VehicleDetails &details) {
            editor->openNewDocument(details);
        };
    }
    goods->setWindows(registerWindows);

    // The register's print-outs: its output documents dialog and the
    // document panel's waybill, receipt copy and price list.
    if (TFSPOSklad *documents = w.goodsOutputDocuments)
        QObject::connect(goods, &TFBazaMat::documentsRequested, documents, &TFSPOSklad::open);
    if (TFReports *reports = reports_.get()) {
        QObject::connect(goods, &TFBazaMat::nakladRequested, goods,
                         [reports](const QString &noDoc, const QString &dateDoc) {
                             reports->PrintNaklad(noDoc, dateDoc);
                         });
        QObject::connect(goods, &TFBazaMat::copyCheckRequested, goods,
                         [reports](const QString &noDoc, const QString &dateDoc) {
                             reports->PrintCopyCheck(noDoc, dateDoc);
                         });
        QObject::connect(goods, &TFBazaMat::priceListRequested, goods,
                         [reports](const QString &dateDoc) { reports->PrintPrice(dateDoc); });
    }
}

void Startup::connectCommands() {
    using Command = TZastav::Command;
    const Windows &w = windows_;
    zastav_->setDataModule(*dma_, settings_.password);
    // Directories shown modal from the main window.
    const auto modal = [this](Command command, QDialog *dialog) {
        if (dialog)
            zastav_->setCommand(command, [this, dialog] { execAbove(*dialog, zastav_.get()); });
    };
    modal(Command::Organisation, w.firm);
    modal(Command::Departments, w.departments);
    modal(Command::VehicleMakes, w.models);
    modal(Command::Manufacturers, w.manufacturers);
    modal(Command::Units, w.units);
    modal(Command::Texts, w.texts);
    modal(Command::IdentityDocuments, w.identityDocuments);
    modal(Command::VehicleCategories, w.vehicleCategories);
    modal(Command::Colours, w.colours);
    // Blanks received, modal; blanks remaining, an ordinary window.
    modal(Command::BlanksReceived, w.blanksReceived);
    if (TFOst *remaining = w.blanksRemaining)
        zastav_->setCommand(Command::BlanksRemaining, [remaining] { remaining->openFromMain(); });
    modal(Command::Currencies, w.currencyRates);
    modal(Command::Warehouse, w.departmentSelect);

    TFInsertSchet *editor = w.editor;
    if (TFBaza *register_ = w.register_) {
        zastav_->setCommand(Command::DocumentRegister, [register_] { register_->openFromMain(); });
        if (editor) {
            register_->setEditorWindow([editor] { return editor; });
            // Double-click: the register's current row in change mode.
            register_->setOpenForChange([editor] { editor->openForChange(); });
        }
    }
    // Table objects re-read what they post, so the new row's identity is
    // known at once; nothing to switch on before the editor opens.
    if (editor)
        zastav_->setCommand(Command::NewDocument, [editor] { editor->openNewDocument(); });
    if (TFSprKlient *clients = w.clients)
        zastav_->setCommand(Command::Clients, [clients] { clients->openFromMain(); });

    if (TFSPO *outputDocuments = w.outputDocuments)
        zastav_->setCommand(Command::OutputDocuments,
                            [this, outputDocuments] { execAbove(*outputDocuments, zastav_.get()); });
    if (TFAbout *about = w.about)
        zastav_->setCommand(Command::About, [this, about] { execAbove(*about, zastav_.get()); });
    if (TFOptions *options = w.options)
        zastav_->setCommand(Command::Settings, [this, options] { execAbove(*options, zastav_.get()); });
    zastav_->setCommand(Command::Calculator, [this] {
        CalculatorDialog dialog(zastav_.get());
        execAbove(dialog, zastav_.get());
    });
    if (TFCalendar *calendar = w.calendar)
        zastav_->setCommand(Command::Calendar, [calendar] { calendar->showToday(); });
}

void Startup::showMain() {
    zastav_->showMaximized();
    // Without a window manager nobody maximises the window: once the
    // manager had its chance, fill the screen ourselves.
    QTimer::singleShot(300, zastav_.get(), [this] {
        const QScreen *screen = zastav_->screen();
        if (screen && zastav_->frameGeometry().size() != screen->availableGeometry().size())
            zastav_->setGeometry(screen->availableGeometry());
    });
}

} // namespace mv
