#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace mv {

class DialogService;
class KeyboardLayoutService;
class SingleInstanceGuard;
class TDMA;
class TFAbout;
class TFVerInfo;
class TFCalendar;
class TFOptions;
class TFReports;
class TFStart;
class TZastav;

// The start-up object of Morvalis: creates every window once, in the fixed
// order, and the data module among them, and owns them until the program
// ends. Windows are only shown and hidden afterwards.
class Startup {
public:
    struct Settings {
        QString programDir; // the folder holding the program
        std::function<QString()> password;
        long long pauseSteps = 999'999'999; // the busy pause while the splash shows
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
    TFOptions &options() const { return *options_; }
    TFStart &splash() const { return *start_; }
    // The print-outs; nullptr when they could not be created.
    TFReports *reports() const { return reports_.get(); }

private:
    // Runs one creation step; an error is shown with the standard error
    // message and start-up goes on.
    void step(const std::function<void()> &create);
    // Creates a window of the ordered list; the list owns it.
    template <typename Window, typename... Args> Window *createWindow(const QString &name, Args &&...args);
    void createDataWindows();
    void connectCommands();

    DialogService &dialogs_;
    Settings settings_;
    std::unique_ptr<SingleInstanceGuard> guard_;
    std::unique_ptr<TZastav> zastav_;
    std::unique_ptr<TFStart> start_;
    std::unique_ptr<TFVerInfo> verInfo_;
    std::unique_ptr<TFAbout> about_;
    std::unique_ptr<TFOptions> options_;
    std::unique_ptr<TDMA> dma_;
    std::unique_ptr<TFCalendar> calendar_;
    // The program's one keyboard layout (the document editor switches it).
    std::unique_ptr<KeyboardLayoutService> keyboard_;
    std::unique_ptr<TFReports> reports_;
    // The other windows, in the order they were created; destroyed in reverse.
    std::vector<std::unique_ptr<QWidget>> windows_;
    QHash<QString, QWidget *> byName_;
};

} // namespace mv
