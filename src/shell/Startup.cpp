#include "shell/Startup.h"

#include "database/DMAuto.h"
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
#include "platform/system/SingleInstanceGuard.h"
#include "platform/ui/CalculatorDialog.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/KeyboardLayoutService.h"
#include "printing/EditorPrinting.h"
#include "printing/PrintOffsets.h"
#include "printing/Reports.h"
#include "shell/About.h"
#include "shell/Calendar.h"
#include "shell/Options.h"
#include "shell/Start.h"
#include "shell/VerInfo.h"
#include "shell/ZastavU.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScreen>
#include <QTimer>

#include <exception>

using namespace Qt::StringLiterals;

namespace mv {

Startup::Startup(DialogService &dialogs, Settings settings)
    : dialogs_(dialogs), settings_(std::move(settings)) {}

Startup::~Startup() {
    // Dialogs belong to the main window as well (for centring and modality):
    // they go first, then the main window, then the data module, which
    // closes the connection last.
    reports_.reset();
    while (!windows_.empty())
        windows_.pop_back();
    calendar_.reset();
    keyboard_.reset();
    options_.reset();
    about_.reset();
    zastav_.reset();
    dma_.reset();
    verInfo_.reset();
    start_.reset();
}

void Startup::step(const std::function<void()> &create) {
    try {
        create();
    } catch (const DatabaseError &e) {
        dialogs_.showError(e.message());
    } catch (const std::exception &e) {
        dialogs_.showError(QString::fromUtf8(e.what()));
    }
}

template <typename Window, typename... Args>
Window *Startup::createWindow(const QString &name, Args &&...args) {
    Window *window = nullptr;
    step([&] {
        auto created = std::make_unique<Window>(std::forward<Args>(args)...);
        window = created.get();
        byName_.insert(name, window);
        windows_.push_back(std::move(created));
    });
    return window;
}

bool Startup::create() {
    QApplication::setApplicationDisplayName(u"\"Лорвена\" - Тармелон"_s);

    // Step 2: the main window, guarded against a second instance.
    guard_ = std::make_unique<SingleInstanceGuard>(settings_.instanceName);
    if (!guard_->acquire())
        return false;
    const auto dataIni = [this] {
        const QString dir = dma_ && !dma_->DataDir().isEmpty()
                                ? dma_->DataDir()
                                : QDir(settings_.programDir).filePath(u"Data"_s);
        return QDir(dir).filePath(u"Data.ini"_s);
    };
    zastav_ = std::make_unique<TZastav>(dialogs_, dataIni);

    // Step 3: the splash and the version reader with the About window, which
    // reads the program file's own version strings as it is created.
    start_ = std::make_unique<TFStart>();
    verInfo_ = std::make_unique<TFVerInfo>();
    about_ = std::make_unique<TFAbout>(*verInfo_, makerDetails(), zastav_.get());
    step([this] { about_->FormCreate(); });

    // Step 4: the splash, painted once, then the pause.
    start_->show();
    QApplication::processEvents();
    busyPause(settings_.pauseSteps);

    // Step 5: the windows in their fixed order with the data module among
    // them. The data module object exists from the start so that windows
    // created before it can bind to its table objects; it finds and opens
    // the database at its place in the order, and no window reads data
    // before that.
    TDMA::Ui ui;
    ui.setStatusText = [this](const QString &text) {
        zastav_->setStatusText(text);
    };
    ui.askYesNo = [this](const QString &question) {
        return dialogs_.message(DialogService::Kind::Confirmation, question, DialogService::Buttons::YesNo,
                                zastav_.get()) == DialogService::Answer::Yes;
    };
    ui.showDatabaseSettings = [this] {
        if (options_)
            options_->showDatabasePageOnly();
    };
    dma_ = std::make_unique<TDMA>(settings_.programDir, ui, settings_.password);
    zastav_->setDatabaseCheck([this] { return dma_ && dma_->isConnected(); });

    // The entry dialogs are made first: the directories that use them hold
    // them from their creation.
    auto *withCode = createWindow<TFInsertSpravWithKod>(u"TFInsertSpravWithKod"_s, zastav_.get());
    auto *plainEntry = createWindow<TFInsertSprav>(u"TFInsertSprav"_s, zastav_.get());
    createWindow<TFSprText>(u"TFSprText"_s, dialogs_, *dma_, zastav_.get());
    auto *buyerCard = createWindow<TFPokupCard>(u"TFPokupCard"_s, zastav_.get());
    auto *sellerCard = createWindow<TFProdCard>(u"TFProdCard"_s, zastav_.get());
    auto *models = createWindow<TFSprMat>(u"TFSprMat"_s, dialogs_, *dma_, *withCode, zastav_.get());
    step([this] {
        TFOptions::Context context;
        context.dbPath = [this] {
            return dma_->DbPath();
        };
        context.dataIniPath = [this] {
            return QDir(settings_.programDir).filePath(u"Data/Data.ini"_s);
        };
        context.password = settings_.password;
        options_ = std::make_unique<TFOptions>(dialogs_, context, zastav_.get());
    });
    step([this] { dma_->DataModuleCreate(); });
    createWindow<TFSprCreator>(u"TFSprCreator"_s, dialogs_, *dma_, *withCode, zastav_.get());
    TFSprAdress *addresses = nullptr;
    if (withCode)
        addresses = createWindow<TFSprAdress>(u"TFSprAdress"_s, dialogs_, *dma_, *withCode, zastav_.get());
    auto *chooser = createWindow<TFSelectColShow>(u"TFSelectColShow"_s, zastav_.get());
    auto *representativeCard = createWindow<TFDoverCard>(u"TFDoverCard"_s, zastav_.get());
    step([this] { calendar_ = std::make_unique<TFCalendar>(zastav_.get()); });
    TFSprKlient *clients = nullptr;
    if (addresses)
        clients = createWindow<TFSprKlient>(u"TFSprKlient"_s, dialogs_, *dma_, *addresses, zastav_.get());
    keyboard_ = std::make_unique<KeyboardLayoutService>();
    TFInsertSchet *editor = nullptr;
    if (models && clients && sellerCard && representativeCard && buyerCard && addresses) {
        // Modeless and on top of the other windows, like the register.
        TFInsertSchet::Windows editorWindows{*models,    *clients,   *sellerCard, *representativeCard,
                                             *buyerCard, *addresses, *keyboard_};
        editor = createWindow<TFInsertSchet>(u"TFInsertSchet"_s, dialogs_, *dma_, editorWindows, nullptr);
    }
    // The print-outs, with their previews and the printer calibration above
    // the editor, which stays on top.
    step([this, editor] { reports_ = std::make_unique<TFReports>(dialogs_, *dma_, editor); });
    if (editor && reports_) {
        if (auto *offsets =
                createWindow<TFPrintOffsets>(u"TFPrintOffsets"_s, dialogs_, dma_->ADOTConfig, editor))
            connectEditorPrinting(*editor, *reports_, *offsets, dialogs_);
    }
    if (chooser)
        createWindow<TFBaza>(u"TFBaza"_s, *dma_, dialogs_, *chooser, settings_.programDir, nullptr);
    createWindow<TFSprFirm>(u"TFSprFirm"_s, dialogs_, *dma_, zastav_.get());
    createWindow<TFSprPodrazd>(u"TFSprPodrazd"_s, dialogs_, *dma_, zastav_.get());
    if (plainEntry)
        createWindow<TFSprGrMat>(u"TFSprGrMat"_s, dialogs_, *dma_, *plainEntry, zastav_.get());
    createWindow<TFSpravEdIzm>(u"TFSpravEdIzm"_s, dialogs_, *dma_, zastav_.get());
    createWindow<TFSprDocUL>(u"TFSprDocUL"_s, dialogs_, *dma_, zastav_.get());
    createWindow<TFSprKateg>(u"TFSprKateg"_s, dialogs_, *dma_, zastav_.get());
    createWindow<TFSprColor>(u"TFSprColor"_s, dialogs_, *dma_, zastav_.get());
    connectCommands();
    return true;
}

void Startup::connectCommands() {
    // Directories shown modal from the main window, by its components.
    const std::pair<const char16_t *, const char16_t *> modal[] = {
        {u"Firm", u"TFSprFirm"},       {u"BitBtn4", u"TFSprPodrazd"}, {u"Klient", u"TFSprMat"},
        {u"BitBtn7", u"TFSprCreator"}, {u"BitBtn2", u"TFSpravEdIzm"}, {u"BitBtn5", u"TFSprText"},
        {u"SprDocUL", u"TFSprDocUL"},  {u"SprKateg", u"TFSprKateg"},  {u"SprColor", u"TFSprColor"},
    };
    for (const auto &[component, window] : modal) {
        if (auto *dialog = qobject_cast<QDialog *>(byName_.value(QString::fromUtf16(window))))
            zastav_->setCommand(QString::fromUtf16(component), [dialog] { dialog->exec(); });
    }
    auto *editor = qobject_cast<TFInsertSchet *>(byName_.value(u"TFInsertSchet"_s));
    if (auto *register_ = qobject_cast<TFBaza *>(byName_.value(u"TFBaza"_s))) {
        zastav_->setCommand(u"LMDButton2"_s, [register_] { register_->openFromMain(); });
        if (editor) {
            register_->setEditorWindow([editor] { return editor; });
            // Double-click: the register's current row in change mode.
            register_->setOpenForChange([editor] { editor->openForChange(); });
        }
    }
    // Table objects re-read what they post, so the new row's identity is
    // known at once; nothing to switch on before the editor opens.
    if (editor)
        zastav_->setCommand(u"LMDButton1"_s, [editor] { editor->openNewDocument(); });
    if (auto *clients = qobject_cast<TFSprKlient *>(byName_.value(u"TFSprKlient"_s)))
        zastav_->setCommand(u"BitBtn3"_s, [clients] { clients->openFromMain(); });

    zastav_->setCommand(u"N5"_s, [this] { about_->exec(); });
    if (options_)
        zastav_->setCommand(u"N16"_s, [this] { options_->exec(); });
    const auto calculator = [this] {
        CalculatorDialog dialog(zastav_.get());
        dialog.exec();
    };
    zastav_->setCommand(u"N9"_s, calculator);
    zastav_->setCommand(u"N19"_s, calculator);
    if (calendar_) {
        zastav_->setCommand(u"N10"_s, [this] { calendar_->showToday(); });
        zastav_->setCommand(u"N20"_s, [this] { calendar_->showToday(); });
    }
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
