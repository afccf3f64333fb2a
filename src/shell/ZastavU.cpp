/*
 * Builds the program's main window: a logo panel with the date line, a live clock and an
 * elapsed-time counter, a column of command buttons, a menu bar, a context menu and a status line.
 * Every button and menu item is recorded under a Command in commands_ and order_, and it stays
 * disabled until setCommand supplies an action. Commands that need the database are also disabled
 * while the installed database check answers false. Clicks and trigger() both pass through
 * runCommand, which checks availability again and runs the action through guarded with the dialog
 * service. Closing asks for confirmation unless closingConfirmed_ is set, saves the background
 * colour unless told not to, and emits closedForGood.
 */
#include "shell/ZastavU.h"

#include "database/DMAuto.h"
#include "platform/storage/CareLock.h"
#include "platform/storage/PostgresDatabase.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "printing/DateWords.h"
#include "shell/Backup.h"
#include "shell/CompactorProgram.h"
#include "shell/Pictures.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// One string serves as the window caption, the edition label and the value of applicationTitle(),
// so the three always match.
const QString ApplicationTitle = u"\"Лорвена\" - Тармелон"_s;

// Colours only the widget's own Window role; without autoFillBackground the widget would not paint
// that role behind its children.
void fillWith(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

QString applicationTitle() {
    return ApplicationTitle;
}

// The widgets are built before the timers and the background fill, because the clock lambda uses
// clock_ and setBackgroundColour paints centralWidget().
TZastav::TZastav(DialogService &dialogs, std::function<QString()> dataIniPath, QWidget *parent)
    : QMainWindow(parent), dialogs_(dialogs), dataIniPath_(std::move(dataIniPath)) {
    setObjectName(u"Zastav"_s);
    setWindowTitle(ApplicationTitle);
    buildWindow();
    buildMenus();
    setBackgroundColour(colourFromReference(DefaultZastavColour));

    clockTimer_ = new QTimer(this);
    clockTimer_->setInterval(1000);
    connect(clockTimer_, &QTimer::timeout, this,
            [this] { clock_->setText(QTime::currentTime().toString(u"hh:mm:ss"_s)); });
    // Fills the clock at once so it is not blank for the first second before the timer's first
    // timeout.
    clock_->setText(QTime::currentTime().toString(u"hh:mm:ss"_s));
    clockTimer_->start();

    // Only created here; FormShow starts it, so counting begins when the window is shown, not when
    // it is built.
    elapsedTimer_ = new QTimer(this);
    elapsedTimer_->setInterval(1000);
    connect(elapsedTimer_, &QTimer::timeout, this, &TZastav::ElapsedTimerTimer);
}

TZastav::~TZastav() = default;

// Equal stretches on both sides and AlignVCenter keep the inner panel centred, with the background
// colour showing around it as the window grows.
void TZastav::buildWindow() {
    auto *central = new QWidget(this);
    central->setObjectName(u"Background"_s);
    auto *outer = new QHBoxLayout(central);
    outer->setContentsMargins(24, 24, 24, 24);

    auto *inner = new QFrame(central);
    inner->setObjectName(u"InnerPanel"_s);
    inner->setFrameShape(QFrame::StyledPanel);
    // The inner panel keeps this fixed colour; setBackgroundColour repaints only the central
    // widget around it.
    fillWith(inner, colourFromReference(InnerPanelColour));
    auto *innerLayout = new QHBoxLayout(inner);
    innerLayout->setContentsMargins(16, 16, 16, 16);
    innerLayout->setSpacing(24);
    innerLayout->addWidget(buildLeftBlock(), 1);
    innerLayout->addWidget(buildButtonColumn(), 0);

    outer->addStretch(1);
    outer->addWidget(inner, 0, Qt::AlignVCenter);
    outer->addStretch(1);
    setCentralWidget(central);

    // Stretch 1 lets the status text take the free width; the retry button, added later as a
    // permanent widget, sits at the right end.
    status_ = new QLabel(this);
    status_->setObjectName(u"StatusPanel"_s);
    statusBar()->addWidget(status_, 1);
}

QWidget *TZastav::buildLeftBlock() {
    auto *block = new QWidget;
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *logo = new QFrame;
    logo->setObjectName(u"LogoPanel"_s);
    logo->setFrameShape(QFrame::Panel);
    logo->setFrameShadow(QFrame::Raised);
    fillWith(logo, Qt::white);
    auto *logoLayout = new QVBoxLayout(logo);
    auto *pictures = new QHBoxLayout;
    auto *emblem = new QLabel;
    emblem->setPixmap(shellPicture(ShellPicture::Emblem, QSize(96, 96)));
    auto *vehicle = new QLabel;
    vehicle->setPixmap(shellPicture(ShellPicture::Vehicle, QSize(220, 96)));
    pictures->addWidget(emblem);
    pictures->addWidget(vehicle, 1);
    logoLayout->addLayout(pictures);
    auto *edition = new QLabel(ApplicationTitle);
    edition->setObjectName(u"EditionName"_s);
    edition->setAlignment(Qt::AlignCenter);
    QFont editionFont = edition->font();
    editionFont.setPointSize(editionFont.pointSize() + 8);
    editionFont.setBold(true);
    edition->setFont(editionFont);
    logoLayout->addWidget(edition);

    auto *dateFrame = new QFrame;
    dateFrame->setFrameShape(QFrame::Panel);
    dateFrame->setFrameShadow(QFrame::Sunken);
    auto *dateLayout = new QVBoxLayout(dateFrame);
    // The placeholder stays until FormShow writes today's date in words.
    dateLine_ = new QLabel(u"Date"_s);
    dateLine_->setObjectName(u"DateLine"_s);
    dateLine_->setAlignment(Qt::AlignCenter);
    clock_ = new QLabel;
    clock_->setObjectName(u"Clock"_s);
    clock_->setAlignment(Qt::AlignCenter);
    QFont clockFont = clock_->font();
    clockFont.setPointSize(clockFont.pointSize() + 6);
    clockFont.setBold(true);
    clock_->setFont(clockFont);
    dateLayout->addWidget(dateLine_);
    dateLayout->addWidget(clock_);
    logoLayout->addWidget(dateFrame);
    layout->addWidget(logo);

    auto *elapsedRow = new QHBoxLayout;
    auto *caption = new QLabel(u"Время работы\nс программой"_s);
    // Shows zero until FormShow resets the counter and starts its timer.
    elapsed_ = new QLabel(u"00:00:00"_s);
    elapsed_->setObjectName(u"ElapsedTime"_s);
    QFont elapsedFont = elapsed_->font();
    elapsedFont.setPointSize(elapsedFont.pointSize() + 4);
    elapsedFont.setBold(true);
    elapsed_->setFont(elapsedFont);
    elapsedRow->addWidget(caption);
    elapsedRow->addWidget(elapsed_);
    elapsedRow->addStretch(1);
    layout->addLayout(elapsedRow);
    layout->addStretch(1);
    return block;
}

// Every button starts disabled, its click goes through runCommand, and the command is appended to
// order_, so the sequence of addButton calls defines the window order.
QAbstractButton *TZastav::addButton(Command command, const QString &component, const QString &caption,
                                    const QString &hint, bool large) {
    auto *button = new QPushButton(caption);
    button->setObjectName(component);
    button->setToolTip(hint);
    // Large buttons are 56 pixels high and bold, small ones 30.
    button->setMinimumHeight(large ? 56 : 30);
    if (large) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, command] { runCommand(command); });
    commands_[command].button = button;
    order_.push_back(command);
    return button;
}

// Three large buttons come first, then the blank-form group, the directory grid, a stretch and the
// exit button at the bottom.
QWidget *TZastav::buildButtonColumn() {
    auto *column = new QWidget;
    column->setMinimumWidth(280);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(addButton(Command::NewDocument, u"LMDButton1"_s, u"Справки-счета, \"Транзиты\""_s,
                                u"Выписка справок-счетов, Транзитов, ПТС ..."_s, true));
    layout->addWidget(addButton(Command::DocumentRegister, u"LMDButton2"_s, u"Журнал справок-счетов"_s,
                                u"База ведения выписанных рег.документов (справки-счета, транзиты, ПТС...)"_s,
                                true));
    layout->addWidget(addButton(Command::Warehouse, u"BitBtn1"_s, u"Складской учет, продажи"_s,
                                u"Ведение складского учета, продаж"_s, true));

    auto *blanks = new QGroupBox(u"Справки счета"_s);
    auto *blanksLayout = new QHBoxLayout(blanks);
    blanksLayout->addWidget(addButton(Command::BlanksReceived, u"LMDButton3"_s, u"Получено"_s,
                                      u"Список получений справок счетов"_s));
    blanksLayout->addWidget(addButton(Command::BlanksRemaining, u"LMDButton4"_s, u"Остатки"_s,
                                      u"Список остатков справок счетов"_s));
    layout->addWidget(blanks);

    auto *directories = new QGroupBox(u"Справочники"_s);
    auto *grid = new QGridLayout(directories);
    struct Entry {
        Command command;
        const char16_t *component;
        const char16_t *caption;
        const char16_t *hint;
    };
    const Entry entries[] = {
        {Command::Organisation, u"Firm", u"Организация", u"Справочник организации"},
        {Command::Clients, u"BitBtn3", u"Клиенты", u"Справочник клиентов"},
        {Command::Departments, u"BitBtn4", u"Отделы", u"Справочник отделов (складов)"},
        {Command::Currencies, u"BitBtn6", u"Валюта", u"Справочник валют ($,EUR,Y)"},
        {Command::VehicleMakes, u"Klient", u"Марки а/м", u"Справочник марок а/м"},
        {Command::Manufacturers, u"BitBtn7", u"Производ.", u"Справочник Производителей"},
        {Command::Units, u"BitBtn2", u"Ед.изм.", u"Единицы измерения"},
        {Command::Texts, u"BitBtn5", u"Тексты", u"Подстановочные наборы (тексты)"},
        // The code lists that documents and the reporting file refer to.
        {Command::IdentityDocuments, u"SprDocUL", u"Документы УЛ",
         u"Справочник видов документов, удостоверяющих личность"},
        {Command::VehicleCategories, u"SprKateg", u"Категории ТС", u"Справочник категорий ТС"},
        {Command::Colours, u"SprColor", u"Цвета", u"Справочник цветов"},
    };
    // Two buttons per row: entry i goes to row i/2, column i%2; VehicleMakes, at index 4, lands at
    // row 2, column 0, and the eleven entries fill six rows, the last holding one button.
    int index = 0;
    for (const Entry &e : entries) {
        grid->addWidget(addButton(e.command, QString::fromUtf16(e.component), QString::fromUtf16(e.caption),
                                  QString::fromUtf16(e.hint)),
                        index / 2, index % 2);
        ++index;
    }
    layout->addWidget(directories);
    layout->addStretch(1);
    layout->addWidget(addButton(Command::Exit, u"BitBtn12"_s, u"Выход"_s, u"Выход из программы"_s, true));
    // The only command given an action during construction; close() still passes through
    // closeEvent and its question.
    setCommand(Command::Exit, [this] { close(); });
    return column;
}

// A null menu puts the action straight on the menu bar. A command enters order_ only when it gets
// its first widget, so Calculator and Calendar, which appear in both the service menu and the
// context menu, are listed once while menuItems keeps both actions for enabling.
QAction *TZastav::addMenuAction(QMenu *menu, Command command, const QString &component,
                                const QString &caption) {
    QAction *action = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    action->setObjectName(component);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    CommandEntry &entry = commands_[command];
    if (entry.button == nullptr && entry.menuItems.isEmpty())
        order_.push_back(command);
    entry.menuItems.append(action);
    return action;
}

// Runs after buildButtonColumn in the constructor, so the menu commands follow the button commands
// in order_.
void TZastav::buildMenus() {
    addMenuAction(nullptr, Command::Settings, u"N16"_s, u"Настройки"_s);
    QMenu *saving = menuBar()->addMenu(u"Сохранение"_s);
    addMenuAction(saving, Command::BackUp, u"N15"_s, u"Сохранить"_s);
    addMenuAction(saving, Command::Restore, u"N17"_s, u"Восстановить"_s);
    addMenuAction(saving, Command::Compact, u"N25"_s, u"Сжатие данных"_s);
    // Given its action here, so it is enabled from the start: compaction does not need the
    // database check.
    setCommand(Command::Compact, [this] { compactDatabase(); });
    addMenuAction(nullptr, Command::OutputDocuments, u"L1"_s, u"Отчеты"_s);
    QMenu *service = menuBar()->addMenu(u"Сервис"_s);
    addMenuAction(service, Command::Calculator, u"N9"_s, u"Калькулятор"_s);
    addMenuAction(service, Command::Calendar, u"N10"_s, u"Календарь"_s);
    addMenuAction(nullptr, Command::About, u"N5"_s, u"О программе"_s);

    // The second actions for Calculator and Calendar share their Command, so setCommand enables
    // both copies together.
    contextMenu_ = new QMenu(this);
    addMenuAction(contextMenu_, Command::Calculator, u"N19"_s, u"Калькулятор"_s);
    addMenuAction(contextMenu_, Command::Calendar, u"N20"_s, u"Календарь"_s);
}

namespace {

// The commands that read or write the database; without one they could only
// fail on a closed table object.
bool needsDatabase(TZastav::Command command) {
    using Command = TZastav::Command;
    // The final return covers a value outside the listed enumerators.
    switch (command) {
    case Command::NewDocument:
    case Command::DocumentRegister:
    case Command::Warehouse:
    case Command::BlanksReceived:
    case Command::BlanksRemaining:
    case Command::Organisation:
    case Command::Clients:
    case Command::Departments:
    case Command::Currencies:
    case Command::VehicleMakes:
    case Command::Manufacturers:
    case Command::Units:
    case Command::Texts:
    case Command::IdentityDocuments:
    case Command::VehicleCategories:
    case Command::Colours:
    case Command::OutputDocuments:
        return true;
    case Command::Exit:
    case Command::Settings:
    case Command::BackUp:
    case Command::Restore:
    case Command::Compact:
    case Command::Calculator:
    case Command::Calendar:
    case Command::About:
        return false;
    }
    return false;
}

// Appended to the status text while the data commands are disabled.
const QString NoDatabaseReason = u"Команды работы с данными недоступны: база данных не открыта"_s;

} // namespace

// The enabled state is re-evaluated at once; an empty function leaves the command disabled.
void TZastav::setCommand(Command command, std::function<void()> action) {
    commands_[command].action = std::move(action);
    applyEnabled(command);
}

// All three conditions must hold: an entry exists, it has an action, and either the database is
// available or the command does not need it. Clients with an action but no database gives false,
// while Calculator with an action gives true either way.
bool TZastav::commandAvailable(Command command) const {
    const auto entry = commands_.find(command);
    return entry != commands_.end() && static_cast<bool>(entry->second.action) &&
           (dataAvailable_ || !needsDatabase(command));
}

// operator[] adds an empty entry for a command never registered; with no widgets that entry
// changes nothing on screen.
void TZastav::applyEnabled(Command command) {
    const bool enabled = commandAvailable(command);
    const CommandEntry &entry = commands_[command];
    if (entry.button != nullptr)
        entry.button->setEnabled(enabled);
    for (QAction *a : entry.menuItems)
        a->setEnabled(enabled);
}

bool TZastav::isCommandEnabled(Command command) const {
    return commandAvailable(command);
}

// Asked once right away; since dataAvailable_ starts true, a check that answers true leaves every
// widget as it is.
void TZastav::setDatabaseCheck(std::function<bool()> databaseOpen) {
    databaseOpen_ = std::move(databaseOpen);
    refreshDataCommands();
}

// With no check installed the data counts as available. When the answer has not changed, nothing
// is touched, which keeps repeated activations cheap.
void TZastav::refreshDataCommands() {
    const bool available = !databaseOpen_ || databaseOpen_();
    if (available == dataAvailable_)
        return;
    dataAvailable_ = available;
    for (const Command command : order_)
        applyEnabled(command);
    showStatus();
}

// For example, the status text "Подключено" with the data unavailable shows as "Подключено "
// followed by the reason; an empty status text shows the reason alone.
void TZastav::showStatus() {
    if (dataAvailable_)
        status_->setText(statusBase_);
    else
        status_->setText(statusBase_.isEmpty() ? NoDatabaseReason : statusBase_ + u' ' + NoDatabaseReason);
}

// Asked again each time the window becomes active, so the buttons follow a database opened or lost
// while another window had focus.
void TZastav::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshDataCommands();
}

// Takes the same path as a click, so a disabled command does nothing here either.
void TZastav::trigger(Command command) {
    runCommand(command);
}

std::vector<TZastav::Command> TZastav::commands() const {
    return order_;
}

// The button's name comes first; otherwise the first menu item's, which for Calculator is the
// service menu's "N9", added before the context menu's "N19". An unknown command gives an empty
// string.
QString TZastav::commandObjectName(Command command) const {
    const auto entry = commands_.find(command);
    if (entry == commands_.end())
        return {};
    if (entry->second.button != nullptr)
        return entry->second.button->objectName();
    return entry->second.menuItems.isEmpty() ? QString() : entry->second.menuItems.front()->objectName();
}

// Availability is checked again because trigger() can reach a command whose widgets are disabled.
void TZastav::runCommand(Command command) {
    if (!commandAvailable(command))
        return;
    // A copy: the command may replace itself while it runs.
    const std::function<void()> action = commands_[command].action;
    guarded(dialogs_, this, action);
}

// The button is created once and stays hidden until showConnectionRetry(true). disconnect()
// removes every earlier connection from it, so a click runs only the latest `retry`.
void TZastav::setConnectionRetry(std::function<void()> retry) {
    if (retryConnection_ == nullptr) {
        retryConnection_ = new QPushButton(u"Повторить"_s, this);
        retryConnection_->setObjectName(u"RetryConnection"_s);
        retryConnection_->setToolTip(u"Подключиться к серверу базы данных снова"_s);
        retryConnection_->hide();
        statusBar()->addPermanentWidget(retryConnection_);
    }
    retryConnection_->disconnect();
    connect(retryConnection_, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
}

// Does nothing before setConnectionRetry has created the button.
void TZastav::showConnectionRetry(bool shown) {
    if (retryConnection_ != nullptr)
        retryConnection_->setVisible(shown);
}

// The text is shown first, so it appears even when availability has not changed;
// refreshDataCommands shows it again only if availability flips.
void TZastav::setStatusText(const QString &text) {
    statusBase_ = text;
    showStatus();
    refreshDataCommands();
}
// Returns the displayed text, including any appended reason, not statusBase_.
QString TZastav::statusText() const {
    return status_->text();
}
QString TZastav::dateLineText() const {
    return dateLine_->text();
}
QString TZastav::elapsedText() const {
    return elapsed_->text();
}

// Remembered in background_ so that saveColour writes the colour the window actually shows.
void TZastav::setBackgroundColour(const QColor &colour) {
    background_ = colour;
    fillWith(centralWidget(), colour);
}

// A missing key gives the default colour; a value that is not an integer throws with its raw text
// before the date line, the counter or the timer are touched.
void TZastav::FormShow() {
    const IniFile ini(dataIniPath_());
    const IniFile::IntReading colour = ini.readIntChecked(u"Zastav"_s, u"Color"_s, DefaultZastavColour);
    if (colour.status == IniFile::IntStatus::NotAnInteger)
        throw IniFileError(
            u"«%1» не является допустимым целым числом"_s.arg(ini.readString(u"Zastav"_s, u"Color"_s)));
    setBackgroundColour(colourFromReference(colour.value));
    dateLine_->setText(MainDateLine(QDate::currentDate()));
    // The counter restarts from zero on each show, and start() restarts the timer's interval.
    counter_ = ElapsedCounter{};
    elapsed_->setText(counter_.text());
    elapsedTimer_->start();
}

void TZastav::ElapsedTimerTimer() {
    counter_.tick();
    elapsed_->setText(counter_.text());
}

// Spontaneous show events come from the window system, such as restoring a minimised window; only
// shows the program requests run FormShow and reset the counter.
void TZastav::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        guarded(dialogs_, this, [this] { FormShow(); });
}

// Writes the packed reference: red 1, green 2, blue 3 gives 1 + 2·256 + 3·65536 = 197121.
void TZastav::saveColour() {
    guarded(dialogs_, this, [this] {
        IniFile(dataIniPath_()).writeInt(u"Zastav"_s, u"Color"_s, colourReference(background_));
    });
}

// The colour is still saved, because saveColourOnClose_ is left as it is.
void TZastav::closeWithoutQuestion() {
    closingConfirmed_ = true;
    close();
}

// Both flags are set before close(), because closeEvent reads them.
void TZastav::endAtOnce() {
    closingConfirmed_ = true;
    saveColourOnClose_ = false;
    close();
}

// BackUp and Restore get their actions only here, so they stay disabled until a data module is
// given; the two methods below dereference dm_.
void TZastav::setDataModule(TDMA &dm, std::function<QString()> password) {
    dm_ = &dm;
    password_ = std::move(password);
    setCommand(Command::BackUp, [this] { backUpDatabase(); });
    setCommand(Command::Restore, [this] { restoreDatabase(); });
}

void TZastav::backUpDatabase() {
    backUpFromMenu(dialogs_, this, *dm_, QDate::currentDate());
}

// A successful restore ends the program without the question and without saving the colour.
void TZastav::restoreDatabase() {
    if (restoreFromMenu(dialogs_, this, *dm_, password_()))
        endAtOnce();
}

// Any answer other than Yes ignores the event and the window stays open. closedForGood is emitted
// only after the event is accepted.
void TZastav::closeEvent(QCloseEvent *event) {
    if (!closingConfirmed_ &&
        dialogs_.message(DialogService::Kind::Confirmation, u"Вы хотите выйти из программы ?"_s,
                         DialogService::Buttons::YesNo, this) != DialogService::Answer::Yes) {
        event->ignore();
        return;
    }
    if (saveColourOnClose_)
        saveColour();
    event->accept();
    Q_EMIT closedForGood();
}

void TZastav::compactDatabase() {
    // A database on a server is not a file to compact: the server reclaims
    // the space of its tables and renews their statistics while the program
    // goes on.
    if (dm_ != nullptr && isServerTarget(dm_->DbPath())) {
        // Only a PostgresDatabase connection offers vacuumAnalyze; any other connection type ends
        // in the error.
        auto *server = dynamic_cast<PostgresDatabase *>(dm_->ADOConnection());
        if (server == nullptr)
            throw Error(u"Нет соединения с базой данных на сервере. Сжатие невозможно."_s);
        std::vector<QString> tables;
        {
            // The lock lives only in this block, so it is released before the message box waits
            // for the user.
            const CareLock care(*server, CareOperation::Compaction);
            tables = server->vacuumAnalyze();
        }
        dialogs_.message(DialogService::Kind::Information,
                         u"Сжатие данных выполнено на сервере PostgreSQL (VACUUM ANALYZE), таблиц: %1."_s.arg(
                             tables.size()),
                         DialogService::Buttons::Ok, this);
        return;
    }
    // The compactor needs the database closed: it starts only when the
    // program is ending, and waits for it to let go of the file.
    if (!close())
        return;
    const QString program =
        compactorProgram(QCoreApplication::applicationDirPath(), installedProgramFolder());
    // The compactor runs in the folder of Data.ini, where it finds the database file.
    const QString dataDir = QFileInfo(dataIniPath_()).absolutePath();
    // The name as the compactor has always received it; it finds the file
    // without regard to case and ignores the trailing blank.
    const QStringList arguments = {u"morvalis.mde "_s};
    // A starter set with setProcessStarter takes the place of the real detached start.
    if (startProcess_)
        startProcess_(program, arguments, dataDir);
    else
        QProcess::startDetached(program, arguments, dataDir);
}

void TZastav::contextMenuEvent(QContextMenuEvent *event) {
    // The menu opens at the cursor's screen position and returns at once.
    contextMenu_->popup(event->globalPos());
}

} // namespace mv
