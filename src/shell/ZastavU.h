#pragma once

#include "shell/ZastavRules.h"

#include <QMainWindow>

#include <functional>
#include <map>
#include <vector>

class QPushButton;

class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace mv {

class DialogService;
class TDMA;

// The application's title: the main window's caption and the title of every
// message box.
QString applicationTitle();

// The main window: the buttons and menus that reach every function, today's
// date in words, a live clock, the time since start-up and the status line.
//
// A command does nothing and stays disabled until the start-up code
// connects it to its target with setCommand().
class TZastav : public QMainWindow {
    Q_OBJECT
public:
    // The commands, in window order: the buttons, then the menus. Each has
    // one button or one or more menu items (the calculator and the calendar
    // are in the context menu too), whose object names the tests may look
    // them up by.
    enum class Command {
        NewDocument,       // "Справки-счета, "Транзиты"": a new document in the editor
        DocumentRegister,  // "Журнал справок-счетов"
        Warehouse,         // "Складской учет, продажи": the department choice
        BlanksReceived,    // "Получено"
        BlanksRemaining,   // "Остатки"
        Organisation,      // "Организация"
        Clients,           // "Клиенты"
        Departments,       // "Отделы"
        Currencies,        // "Валюта"
        VehicleMakes,      // "Марки а/м"
        Manufacturers,     // "Производ."
        Units,             // "Ед.изм."
        Texts,             // "Тексты"
        IdentityDocuments, // "Документы УЛ"
        VehicleCategories, // "Категории ТС"
        Colours,           // "Цвета"
        Exit,              // "Выход"
        Settings,          // "Настройки"
        BackUp,            // "Сохранить"
        Restore,           // "Восстановить"
        Compact,           // "Сжатие данных"
        OutputDocuments,   // "Отчеты"
        Calculator,        // "Калькулятор"
        Calendar,          // "Календарь"
        About,             // "О программе"
    };

    // `dataIniPath` tells where Data.ini is (it follows the data folder the
    // data module finds).
    TZastav(DialogService &dialogs, std::function<QString()> dataIniPath, QWidget *parent = nullptr);
    ~TZastav() override;

    void setCommand(Command command, std::function<void()> action);
    bool isCommandEnabled(Command command) const;
    // Tells whether a database is open. The commands that work on the data
    // stay disabled while it answers false, and the status line says why;
    // the answer is asked again whenever the status text changes (the data
    // module writes it after every attempt to open) and when the window
    // becomes active.
    void setDatabaseCheck(std::function<bool()> databaseOpen);
    void refreshDataCommands();
    // Runs a command as a click on its button or menu item would.
    void trigger(Command command);
    // Every command, in window order.
    std::vector<Command> commands() const;
    // The object name of the command's button or first menu item.
    QString commandObjectName(Command command) const;

    void setStatusText(const QString &text);
    // The "Повторить" button at the end of the status line, shown while the
    // database server is out of reach; a click runs `retry`.
    void setConnectionRetry(std::function<void()> retry);
    void showConnectionRetry(bool shown);
    QString statusText() const;
    QString dateLineText() const;
    QString elapsedText() const;

    QColor backgroundColour() const { return background_; }
    void setBackgroundColour(const QColor &colour);

    // The show step: colour from Data.ini, date line, elapsed counter.
    void FormShow();
    // One tick of the elapsed-time timer.
    void ElapsedTimerTimer();

    // "Сжатие данных": the exit question; on Yes the program ends and the
    // compactor, started from the program's folder without waiting, works
    // on the database file of the data folder (the folder of Data.ini).
    void compactDatabase();
    // Starts a program without waiting for it: (program, arguments, working
    // directory). QProcess::startDetached unless a test replaces it.
    using ProcessStarter = std::function<void(const QString &, const QStringList &, const QString &)>;
    void setProcessStarter(ProcessStarter starter) { startProcess_ = std::move(starter); }

    // Ends the program without the exit question (the desktop session or
    // the system is ending it); the colour is still saved.
    void closeWithoutQuestion();
    // Ends the program at once: no exit question, the colour is not saved
    // (a restore replaced the database under the running program).
    void endAtOnce();

    // Connects "Сохранить" and "Восстановить" to the data module's
    // database; `password` opens a restored file to check it.
    void setDataModule(TDMA &dm, std::function<QString()> password);
    void backUpDatabase();
    void restoreDatabase();

Q_SIGNALS:
    // The main window closed for good: the program ends, whatever other
    // windows are still open.
    void closedForGood();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void buildWindow();
    void buildMenus();
    QWidget *buildLeftBlock();
    QWidget *buildButtonColumn();
    QAbstractButton *addButton(Command command, const QString &component, const QString &caption,
                               const QString &hint, bool large = false);
    QAction *addMenuAction(QMenu *menu, Command command, const QString &component, const QString &caption);
    void saveColour();
    void runCommand(Command command);
    bool commandAvailable(Command command) const;
    void applyEnabled(Command command);
    void showStatus();

    // A command's target and the widgets that run it.
    struct CommandEntry {
        std::function<void()> action;
        QAbstractButton *button = nullptr;
        QList<QAction *> menuItems;
    };

    DialogService &dialogs_;
    std::function<QString()> dataIniPath_;
    std::map<Command, CommandEntry> commands_;
    std::vector<Command> order_;
    std::function<bool()> databaseOpen_;
    bool dataAvailable_ = true;
    QString statusBase_; // the status text as set, without the reason for disabled commands
    QMenu *contextMenu_ = nullptr;
    QLabel *dateLine_ = nullptr;
    QLabel *clock_ = nullptr;
    QLabel *elapsed_ = nullptr;
    QLabel *status_ = nullptr;
    QPushButton *retryConnection_ = nullptr;
    QTimer *clockTimer_ = nullptr;
    QTimer *elapsedTimer_ = nullptr;
    ElapsedCounter counter_;
    QColor background_;
    bool closingConfirmed_ = false;
    ProcessStarter startProcess_;
    bool saveColourOnClose_ = true;
    TDMA *dm_ = nullptr;
    std::function<QString()> password_;
};

} // namespace mv
