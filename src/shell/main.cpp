#include "database/DataFolder.h"
#include "password/DatabasePassword.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/RussianLocale.h"
#include "shell/Startup.h"
#include "shell/ZastavU.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM and SIGINT end the program as a closed desktop session would: the
// main window closes without its question and keeps its settings. The
// handler only writes a byte; the event loop does the rest.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// Installed before start-up, so that a request that comes while the windows
// are being created is kept and carried out once the main window exists.
void catchEndSignals(QObject *owner, std::function<void()> onRequest) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [onRequest = std::move(onRequest)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        onRequest();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Morvalis"));
    if (!mv::installRussian(app))
        qWarning("Qt's Russian translations (qtbase_ru.qm) were not found: Qt's own texts stay in English");

    bool endRequested = false;
    mv::TZastav *mainWindow = nullptr;
    catchEndSignals(&app, [&] {
        endRequested = true;
        if (mainWindow)
            mainWindow->closeWithoutQuestion();
    });

    mv::QtDialogService dialogs(mv::applicationTitle());
    mv::Startup::Settings settings;
    const mv::DataFolderPlaces places = mv::installedDataFolderPlaces(QCoreApplication::applicationDirPath());
    settings.programDir = places.programDir;
    settings.perUserDataDir = places.perUserDir;
    settings.templatesDir = places.templatesDir;
    settings.password = &mv::databasePassword;
    mv::Startup startup(dialogs, settings);
    if (!startup.create())
        return 0;

    mainWindow = &startup.zastav();
    // Closing the main window ends the program even while the register or
    // another top-level window is still open.
    QApplication::setQuitOnLastWindowClosed(false);
    QObject::connect(mainWindow, &mv::TZastav::closedForGood, &app, &QCoreApplication::quit);
    startup.showMain();
    if (endRequested)
        QTimer::singleShot(0, mainWindow, &mv::TZastav::closeWithoutQuestion);
    return QApplication::exec();
}
