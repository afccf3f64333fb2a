#include "shell/Startup.h"

#include "database/DMAuto.h"
#include "platform/system/SingleInstanceGuard.h"
#include "platform/ui/CalculatorDialog.h"
#include "platform/ui/DialogService.h"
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

#include <exception>

using namespace Qt::StringLiterals;

namespace mv {

Startup::Startup(DialogService &dialogs, Settings settings)
    : dialogs_(dialogs), settings_(std::move(settings)) {}

Startup::~Startup() {
    // Dialogs belong to the main window as well (for centring and modality):
    // they go first, then the main window, then the data module, which
    // closes the connection last.
    calendar_.reset();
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

    // Step 5: the settings dialog, the data module, the windows that show data.
    step([this] {
        TFOptions::Context context;
        context.dbPath = [this] {
            return dma_ ? dma_->DbPath() : QString();
        };
        context.dataIniPath = [this] {
            return QDir(settings_.programDir).filePath(u"Data/Data.ini"_s);
        };
        context.password = settings_.password;
        options_ = std::make_unique<TFOptions>(dialogs_, context, zastav_.get());
    });
    step([this] {
        TDMA::Ui ui;
        ui.setStatusText = [this](const QString &text) {
            zastav_->setStatusText(text);
        };
        ui.askYesNo = [this](const QString &question) {
            return dialogs_.message(DialogService::Kind::Confirmation, question,
                                    DialogService::Buttons::YesNo,
                                    zastav_.get()) == DialogService::Answer::Yes;
        };
        ui.showDatabaseSettings = [this] {
            if (options_)
                options_->showDatabasePageOnly();
        };
        dma_ = std::make_unique<TDMA>(settings_.programDir, ui, settings_.password);
        dma_->DataModuleCreate();
    });
    step([this] { calendar_ = std::make_unique<TFCalendar>(zastav_.get()); });
    connectCommands();
    return true;
}

void Startup::connectCommands() {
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
