#include "shell/ZastavU.h"

#include "database/DMAuto.h"
#include "platform/storage/CareLock.h"
#include "platform/storage/PostgresDatabase.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "printing/DateWords.h"
#include "shell/Backup.h"
#include "shell/Pictures.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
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

const QString ApplicationTitle = u"\"Лорвена\" - Тармелон"_s;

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
    clock_->setText(QTime::currentTime().toString(u"hh:mm:ss"_s));
    clockTimer_->start();

    elapsedTimer_ = new QTimer(this);
    elapsedTimer_->setInterval(1000);
    connect(elapsedTimer_, &QTimer::timeout, this, &TZastav::ElapsedTimerTimer);
}

TZastav::~TZastav() = default;

void TZastav::buildWindow() {
    auto *central = new QWidget(this);
    central->setObjectName(u"Background"_s);
    auto *outer = new QHBoxLayout(central);
    outer->setContentsMargins(24, 24, 24, 24);

    auto *inner = new QFrame(central);
    inner->setObjectName(u"InnerPanel"_s);
    inner->setFrameShape(QFrame::StyledPanel);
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

QAbstractButton *TZastav::addButton(const QString &component, const QString &caption, const QString &hint,
                                    bool large) {
    auto *button = new QPushButton(caption);
    button->setObjectName(component);
    button->setToolTip(hint);
    button->setMinimumHeight(large ? 56 : 30);
    if (large) {
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    button->setEnabled(false);
    connect(button, &QPushButton::clicked, this, [this, component] { runCommand(component); });
    buttons_.insert(component, button);
    order_ << component;
    return button;
}

QWidget *TZastav::buildButtonColumn() {
    auto *column = new QWidget;
    column->setMinimumWidth(280);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(addButton(u"LMDButton1"_s, u"Справки-счета, \"Транзиты\""_s,
                                u"Выписка справок-счетов, Транзитов, ПТС ..."_s, true));
    layout->addWidget(addButton(u"LMDButton2"_s, u"Журнал справок-счетов"_s,
                                u"База ведения выписанных рег.документов (справки-счета, транзиты, ПТС...)"_s,
                                true));
    layout->addWidget(
        addButton(u"BitBtn1"_s, u"Складской учет, продажи"_s, u"Ведение складского учета, продаж"_s, true));

    auto *blanks = new QGroupBox(u"Справки счета"_s);
    auto *blanksLayout = new QHBoxLayout(blanks);
    blanksLayout->addWidget(addButton(u"LMDButton3"_s, u"Получено"_s, u"Список получений справок счетов"_s));
    blanksLayout->addWidget(addButton(u"LMDButton4"_s, u"Остатки"_s, u"Список остатков справок счетов"_s));
    layout->addWidget(blanks);

    auto *directories = new QGroupBox(u"Справочники"_s);
    auto *grid = new QGridLayout(directories);
    struct Entry {
        const char16_t *component;
        const char16_t *caption;
        const char16_t *hint;
    };
    const Entry entries[] = {
        {u"Firm", u"Организация", u"Справочник организации"},
        {u"BitBtn3", u"Клиенты", u"Справочник клиентов"},
        {u"BitBtn4", u"Отделы", u"Справочник отделов (складов)"},
        {u"BitBtn6", u"Валюта", u"Справочник валют ($,EUR,Y)"},
        {u"Klient", u"Марки а/м", u"Справочник марок а/м"},
        {u"BitBtn7", u"Производ.", u"Справочник Производителей"},
        {u"BitBtn2", u"Ед.изм.", u"Единицы измерения"},
        {u"BitBtn5", u"Тексты", u"Подстановочные наборы (тексты)"},
        // The code lists that documents and the reporting file refer to.
        {u"SprDocUL", u"Документы УЛ", u"Справочник видов документов, удостоверяющих личность"},
        {u"SprKateg", u"Категории ТС", u"Справочник категорий ТС"},
        {u"SprColor", u"Цвета", u"Справочник цветов"},
    };
    int index = 0;
    for (const Entry &e : entries) {
        grid->addWidget(addButton(QString::fromUtf16(e.component), QString::fromUtf16(e.caption),
                                  QString::fromUtf16(e.hint)),
                        index / 2, index % 2);
        ++index;
    }
    layout->addWidget(directories);
    layout->addStretch(1);
    QAbstractButton *exit = addButton(u"BitBtn12"_s, u"Выход"_s, u"Выход из программы"_s, true);
    layout->addWidget(exit);
    setCommand(u"BitBtn12"_s, [this] { close(); });
    return column;
}

QAction *TZastav::addMenuAction(QMenu *menu, const QString &component, const QString &caption) {
    QAction *action = menu ? menu->addAction(caption) : menuBar()->addAction(caption);
    action->setObjectName(component);
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, component] { runCommand(component); });
    if (!actions_.contains(component))
        order_ << component;
    actions_[component].append(action);
    return action;
}

void TZastav::buildMenus() {
    addMenuAction(nullptr, u"N16"_s, u"Настройки"_s);
    QMenu *saving = menuBar()->addMenu(u"Сохранение"_s);
    addMenuAction(saving, u"N15"_s, u"Сохранить"_s);
    addMenuAction(saving, u"N17"_s, u"Восстановить"_s);
    addMenuAction(saving, u"N25"_s, u"Сжатие данных"_s);
    setCommand(u"N25"_s, [this] { N25Click(); });
    addMenuAction(nullptr, u"L1"_s, u"Отчеты"_s);
    QMenu *service = menuBar()->addMenu(u"Сервис"_s);
    addMenuAction(service, u"N9"_s, u"Калькулятор"_s);
    addMenuAction(service, u"N10"_s, u"Календарь"_s);
    addMenuAction(nullptr, u"N5"_s, u"О программе"_s);

    contextMenu_ = new QMenu(this);
    addMenuAction(contextMenu_, u"N19"_s, u"Калькулятор"_s);
    addMenuAction(contextMenu_, u"N20"_s, u"Календарь"_s);
}

namespace {

// The commands that read or write the database; without one they could only
// fail on a closed table object.
bool needsDatabase(const QString &component) {
    static const QStringList components = {
        u"LMDButton1"_s, u"LMDButton2"_s, u"BitBtn1"_s,  u"LMDButton3"_s, u"LMDButton4"_s, u"Firm"_s,
        u"BitBtn3"_s,    u"BitBtn4"_s,    u"BitBtn6"_s,  u"Klient"_s,     u"BitBtn7"_s,    u"BitBtn2"_s,
        u"BitBtn5"_s,    u"SprDocUL"_s,   u"SprKateg"_s, u"SprColor"_s,   u"L1"_s};
    return components.contains(component);
}

const QString NoDatabaseReason = u"Команды работы с данными недоступны: база данных не открыта"_s;

} // namespace

void TZastav::setCommand(const QString &component, std::function<void()> action) {
    commands_.insert(component, std::move(action));
    applyEnabled(component);
}

bool TZastav::commandAvailable(const QString &component) const {
    return static_cast<bool>(commands_.value(component)) && (dataAvailable_ || !needsDatabase(component));
}

void TZastav::applyEnabled(const QString &component) {
    const bool enabled = commandAvailable(component);
    if (QAbstractButton *button = buttons_.value(component))
        button->setEnabled(enabled);
    for (QAction *a : actions_.value(component))
        a->setEnabled(enabled);
}

bool TZastav::isCommandEnabled(const QString &component) const {
    return commandAvailable(component);
}

void TZastav::setDatabaseCheck(std::function<bool()> databaseOpen) {
    databaseOpen_ = std::move(databaseOpen);
    refreshDataCommands();
}

void TZastav::refreshDataCommands() {
    const bool available = !databaseOpen_ || databaseOpen_();
    if (available == dataAvailable_)
        return;
    dataAvailable_ = available;
    for (const QString &component : std::as_const(order_))
        applyEnabled(component);
    showStatus();
}

void TZastav::showStatus() {
    if (dataAvailable_)
        status_->setText(statusBase_);
    else
        status_->setText(statusBase_.isEmpty() ? NoDatabaseReason : statusBase_ + u' ' + NoDatabaseReason);
}

void TZastav::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshDataCommands();
}

void TZastav::trigger(const QString &component) {
    runCommand(component);
}

QStringList TZastav::commandNames() const {
    return order_;
}

void TZastav::runCommand(const QString &component) {
    const std::function<void()> action = commands_.value(component);
    if (!action || !commandAvailable(component))
        return;
    guarded(dialogs_, this, action);
}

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

void TZastav::showConnectionRetry(bool shown) {
    if (retryConnection_ != nullptr)
        retryConnection_->setVisible(shown);
}

void TZastav::setStatusText(const QString &text) {
    statusBase_ = text;
    showStatus();
    refreshDataCommands();
}
QString TZastav::statusText() const {
    return status_->text();
}
QString TZastav::dateLineText() const {
    return dateLine_->text();
}
QString TZastav::elapsedText() const {
    return elapsed_->text();
}

void TZastav::setBackgroundColour(const QColor &colour) {
    background_ = colour;
    fillWith(centralWidget(), colour);
}

void TZastav::FormShow() {
    const IniFile ini(dataIniPath_());
    const IniFile::IntReading colour = ini.readIntChecked(u"Zastav"_s, u"Color"_s, DefaultZastavColour);
    if (colour.status == IniFile::IntStatus::NotAnInteger)
        throw IniFileError(
            u"«%1» не является допустимым целым числом"_s.arg(ini.readString(u"Zastav"_s, u"Color"_s)));
    setBackgroundColour(colourFromReference(colour.value));
    dateLine_->setText(MainDateLine(QDate::currentDate()));
    counter_ = ElapsedCounter{};
    elapsed_->setText(counter_.text());
    elapsedTimer_->start();
}

void TZastav::ElapsedTimerTimer() {
    counter_.tick();
    elapsed_->setText(counter_.text());
}

void TZastav::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        guarded(dialogs_, this, [this] { FormShow(); });
}

void TZastav::saveColour() {
    guarded(dialogs_, this, [this] {
        IniFile(dataIniPath_()).writeInt(u"Zastav"_s, u"Color"_s, colourReference(background_));
    });
}

void TZastav::closeWithoutQuestion() {
    closingConfirmed_ = true;
    close();
}

void TZastav::endAtOnce() {
    closingConfirmed_ = true;
    saveColourOnClose_ = false;
    close();
}

void TZastav::setDataModule(TDMA &dm, std::function<QString()> password) {
    dm_ = &dm;
    password_ = std::move(password);
    setCommand(u"N15"_s, [this] { N15Click(); });
    setCommand(u"N17"_s, [this] { N17Click(); });
}

void TZastav::N15Click() {
    backUpFromMenu(dialogs_, this, *dm_, QDate::currentDate());
}

void TZastav::N17Click() {
    if (restoreFromMenu(dialogs_, this, *dm_, password_()))
        endAtOnce();
}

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

void TZastav::N25Click() {
    // A database on a server is not a file to compact: the server reclaims
    // the space of its tables and renews their statistics while the program
    // goes on.
    if (dm_ != nullptr && isServerTarget(dm_->DbPath())) {
        auto *server = dynamic_cast<PostgresDatabase *>(dm_->ADOConnection());
        if (server == nullptr)
            throw Error(u"Нет соединения с базой данных на сервере. Сжатие невозможно."_s);
        std::vector<QString> tables;
        {
            const CareLock care(*server, CareOperation::Compaction);
            tables = server->vacuumAnalyze();
        }
        dialogs_.message(
            DialogService::Kind::Information,
            u"Сжатие данных выполнено на сервере базы данных (место удалённых записей освобождено, "
            u"статистика обновлена), таблиц: %1."_s.arg(tables.size()),
            DialogService::Buttons::Ok, this);
        return;
    }
    // The compactor needs the database closed: it starts only when the
    // program is ending, and waits for it to let go of the file.
    if (!close())
        return;
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(u"zimbrel"_s);
    const QString dataDir = QFileInfo(dataIniPath_()).absolutePath();
    // The name as the compactor has always received it; it finds the file
    // without regard to case and ignores the trailing blank.
    const QStringList arguments = {u"morvalis.mde "_s};
    if (startProcess_)
        startProcess_(program, arguments, dataDir);
    else
        QProcess::startDetached(program, arguments, dataDir);
}

void TZastav::contextMenuEvent(QContextMenuEvent *event) {
    contextMenu_->popup(event->globalPos());
}

} // namespace mv
