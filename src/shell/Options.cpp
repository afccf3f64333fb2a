/*
 * TFOptions is the settings dialog, and its constructor builds all five tabs once. Each time the
 * program shows it, FormShow loads the currency, the export destination and the print offsets from
 * the data module's Config table, and the export field layout from the data folder. Every close
 * goes through done and FormClose, which write those Config values back unless there is no
 * connection or ending_ is set. Commands that reset grid layouts or upgrade the database end the
 * program through endAtOnce. On the reporting-file page, remark marks the rows that name columns
 * absent from table Baza, and marking_ keeps it from running while the list is being rebuilt.
 */
#include "shell/Options.h"

#include "database/ContructDB.h"
#include "database/DMAuto.h"
#include "database/NewDatabase.h"
#include "database/Schema.h"
#include "goods/MatRules.h"
#include "platform/report/ReportEngine.h"
#include "platform/storage/CareLock.h"
#include "platform/storage/PostgresUri.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"
#include "platform/values/Error.h"
#include "printing/DefaultTemplates.h"
#include "printing/Reports.h"
#include "shell/OptionsRules.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>
#include <ranges>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// The filter passed to the file dialogs of browse and createDatabase.
const QString DatabaseFilter = u"Файлы данных (mde)|*.mde"_s;
const QString RestartMessage = u"Необходимо перезагрузить программу !"_s;
// The grid settings file that resetRegisterLayout removes from the data folder.
const QString BazaGridIniName = u"BazaGrid.ini"_s;

// The `Config` columns the close step writes, with the control each comes from.
const QString ValutaField = u"Valuta"_s;
const QString LocalPathField = u"ExpFileLocalPath"_s;
const QString EmailField = u"ExpFileInternetEmail"_s;
const QString SmtpField = u"ExpFileInternetSMTP"_s;
// OffsetFields and OffsetLabels are parallel arrays. Index i gives the Config column, the spin box
// object name and the form label of one offset. Their order is the order of the PrintOffsets
// members used in shownOffsets, setShownOffsets and writeSettings; for example, index 2 is
// LeftTranzit, read from o.leftTranzit.
const char16_t *const OffsetFields[5] = {u"TopSchetPage1", u"TopSchetPage2", u"LeftTranzit", u"TopPTSPage1",
                                         u"LeftPTSPage1"};
const char16_t *const OffsetLabels[5] = {u"Справка-счет, лицевая сторона, вниз",
                                         u"Справка-счет, оборотная сторона, вниз", u"Транзит, вправо",
                                         u"ПТС, вниз", u"ПТС, вправо"};

// The background colour remark gives to rows whose field is not a column of Baza.
const QColor MarkedRowColour(255, 205, 205);

// Used by both setFieldRows and addFieldRow, so loaded rows and added rows carry the same flags.
// The first column holds the file code and the second holds the Baza field.
QTreeWidgetItem *fieldItem(const ExportLayoutRow &row) {
    auto *item = new QTreeWidgetItem({row.code, row.value});
    // Moved by dragging between rows, never into one.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
    return item;
}

// fieldIndex is negative for an absent column; callers use this to skip columns an older database
// lacks.
bool hasField(const DataSet &set, const QString &name) {
    return set.fieldIndex(name) >= 0;
}

} // namespace

// The tab order set here matters to showDatabasePageOnly, which re-inserts the general page at
// index 0 and appends the others. The Close button only rejects, and reject reaches done, where
// the settings are written.
TFOptions::TFOptions(DialogService &dialogs, Context context, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), context_(std::move(context)) {
    setObjectName(u"FOptions"_s);
    setWindowTitle(u"Настройки программы"_s);
    auto *layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(u"PageControl1"_s);
    generalPage_ = buildGeneralPage();
    databasePage_ = buildDatabasePage();
    reportsPage_ = buildReportsPage();
    reportingFilePage_ = buildReportingFilePage();
    printingPage_ = buildPrintingPage();
    pages_->addTab(generalPage_, u"Общие"_s);
    pages_->addTab(databasePage_, u"База данных"_s);
    pages_->addTab(reportsPage_, u"Настройка отчетов"_s);
    pages_->addTab(reportingFilePage_, u"Отчетный файл"_s);
    pages_->addTab(printingPage_, u"Печать"_s);
    layout->addWidget(pages_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(u"Закрыть"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(680, 480);
}

// ------------------------------------------------------------------ pages

QWidget *TFOptions::buildGeneralPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *sales = new QGroupBox(page);
    auto *salesRow = new QHBoxLayout(sales);
    salesRow->addWidget(new QLabel(u"Подразделение для реализации"_s, sales));
    // The combo is bound to DSConfig.PodrazdReal and lists ADOTSprPodrazd2 by IDPodrazd, showing
    // NamePodrazd, but only when a data module exists. It stays disabled until the "Изменять" box
    // is checked.
    department_ = new DbLookupCombo(dialogs_, sales);
    department_->setObjectName(u"DBLookupComboBox1"_s);
    department_->setMinimumWidth(200);
    if (TDMA *dm = context_.dataModule) {
        department_->setDataField(&dm->DSConfig, u"PodrazdReal"_s);
        department_->setListSource(&dm->ADOTSprPodrazd2, u"IDPodrazd"_s, u"NamePodrazd"_s);
    }
    department_->setEnabled(false);
    salesRow->addWidget(department_, 1);
    change_ = new QCheckBox(u"Изменять"_s, sales);
    change_->setObjectName(u"CheckBox1"_s);
    connect(change_, &QCheckBox::clicked, this, [this] { onChangeDepartmentClicked(); });
    salesRow->addWidget(change_);
    layout->addWidget(sales);

    auto *currencyBox = new QGroupBox(u"Базовая валюта"_s, page);
    currencyBox->setObjectName(u"RadioGroup1"_s);
    auto *currencyRow = new QHBoxLayout(currencyBox);
    currency_ = new QButtonGroup(currencyBox);
    // The button ids are the array indexes 0 to 3. currency and setCurrency map the Config Valuta
    // value directly to these ids.
    const QString names[] = {u"Руб"_s, u"$"_s, u"EUR"_s, u"Y"_s};
    for (int i = 0; i < 4; ++i) {
        auto *choice = new QRadioButton(names[i], currencyBox);
        currency_->addButton(choice, i);
        currencyRow->addWidget(choice);
    }
    currency_->button(Rouble)->setChecked(true);
    layout->addWidget(currencyBox);

    // Each button calls the given member function through guarded, using the dialog service and
    // this dialog.
    const auto addButton = [&](const QString &name, const QString &caption, auto handler) {
        auto *button = new QPushButton(caption, page);
        button->setObjectName(name);
        button->setStyleSheet(u"text-align: left; padding: 4px 8px;"_s);
        connect(button, &QPushButton::clicked, this,
                [this, handler] { guarded(dialogs_, this, [&] { (this->*handler)(); }); });
        layout->addWidget(button);
    };
    addButton(u"BitBtn3"_s, u"- Восстановить вид \"Журнала справок счетов\""_s,
              &TFOptions::resetRegisterLayout);
    addButton(u"BitBtn4"_s, u"- Восстановить вид \"СКЛАДОВ\""_s, &TFOptions::resetGoodsRegisterLayout);
    addButton(u"BitBtnSelColorZastav"_s, u"Цвет главного окна..."_s, &TFOptions::BitBtnSelColorZastavClick);
    layout->addStretch(1);
    return page;
}

QWidget *TFOptions::buildDatabasePage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *heading = new QLabel(u" Автоматическое обновление базы данных"_s, page);
    heading->setObjectName(u"Label1"_s);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    auto *group = new QGroupBox(u"Путь к базе данных"_s, page);
    auto *row = new QHBoxLayout(group);
    path_ = new QLineEdit(group);
    path_->setObjectName(u"FilenameEdit1"_s);
    auto *browseButton = new QToolButton(group);
    browseButton->setObjectName(u"BrowseButton"_s);
    browseButton->setText(u"…"_s);
    browseButton->setToolTip(u"Выбрать файл базы данных"_s);
    connect(browseButton, &QToolButton::clicked, this, &TFOptions::browse);
    auto *remember = new QToolButton(group);
    remember->setObjectName(u"SpeedButton1"_s);
    remember->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    remember->setToolTip(u"Запомнить путь"_s);
    connect(remember, &QToolButton::clicked, this,
            [this] { guarded(dialogs_, this, [this] { rememberPath(); }); });
    row->addWidget(path_, 1);
    row->addWidget(browseButton);
    row->addWidget(remember);
    layout->addWidget(group);
    auto *passwordHint =
        new QLabel(u"Пароль базы данных на сервере PostgreSQL записывайте в файл ~/.pgpass, а не в путь: "
                   u"в пути программа его не показывает."_s,
                   page);
    passwordHint->setObjectName(u"PasswordHint"_s);
    passwordHint->setWordWrap(true);
    layout->addWidget(passwordHint);

    auto *create = new QPushButton(u"Создать новую базу данных…"_s, page);
    create->setObjectName(u"CreateDatabase"_s);
    create->setToolTip(u"Создать новую пустую базу данных и подставить ее путь"_s);
    connect(create, &QPushButton::clicked, this,
            [this] { guarded(dialogs_, this, [this] { createDatabase(); }); });
    auto *createRow = new QHBoxLayout;
    createRow->addWidget(create);
    createRow->addStretch(1);
    layout->addLayout(createRow);

    upgrades_ = new QTreeWidget(page);
    upgrades_->setObjectName(u"ListView1"_s);
    upgrades_->setColumnCount(1);
    upgrades_->setHeaderLabels({u"Обновления структуры базы данных"_s});
    upgrades_->setRootIsDecorated(false);
    upgrades_->setSelectionMode(QAbstractItemView::SingleSelection);
    // One row per upgradeItems entry, in the same order. runSelectedUpgrade passes the row index
    // to runUpgradeItem, so this order must match upgradeItems.
    for (const UpgradeItem &item : upgradeItems())
        new QTreeWidgetItem(upgrades_, {item.caption});
    // A double click anywhere in the list, on an item or not.
    upgrades_->viewport()->installEventFilter(this);
    layout->addWidget(upgrades_, 1);
    return page;
}

QWidget *TFOptions::buildReportsPage() {
    auto *page = new QWidget;
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    // Each action has its object name set to name, its data set to the template file name, and its
    // trigger connected to editTemplate. It is kept in templateActions_ so templateAction can find
    // it by name.
    const auto makeAction = [this](const QString &name, const QString &text, const QString &fileName) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setData(fileName);
        connect(action, &QAction::triggered, this, [this, fileName] { editTemplate(fileName); });
        templateActions_.push_back(action);
        return action;
    };
    // The button copies the action's text and name, shows the file name as its tooltip, and
    // triggers the action when clicked.
    const auto plainButton = [](QWidget *parent, QAction *action) {
        auto *button = new QPushButton(action->text(), parent);
        button->setObjectName(action->objectName());
        button->setToolTip(action->data().toString());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        return button;
    };

    auto *regulated = new QGroupBox(u"Регламентные отчеты"_s, content);
    auto *regulatedRow = new QHBoxLayout(regulated);
    auto *papers = new QGroupBox(u"Дополнительтные документы"_s, content);
    auto *papersRow = new QHBoxLayout(papers);
    QToolButton *dropDown = nullptr;
    // Commands with an empty item become plain buttons in the regulated row. The rest go into
    // drop-down buttons, and a new drop-down starts whenever the button text differs from the
    // previous drop-down's. Commands sharing a button must therefore be adjacent: A/x, A/y, B/z
    // gives two drop-downs, while A/x, B/z, A/y gives three.
    for (const TemplateCommand &command : templateCommands()) {
        if (command.item.isEmpty()) {
            regulatedRow->addWidget(
                plainButton(regulated, makeAction(command.handler, command.button, command.fileName)));
            continue;
        }
        if (!dropDown || dropDown->text() != command.button) {
            dropDown = new QToolButton(papers);
            dropDown->setText(command.button);
            dropDown->setPopupMode(QToolButton::InstantPopup);
            dropDown->setToolButtonStyle(Qt::ToolButtonTextOnly);
            dropDown->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            dropDown->setMinimumHeight(28);
            dropDown->setMenu(new QMenu(dropDown));
            papersRow->addWidget(dropDown);
        }
        dropDown->menu()->addAction(makeAction(command.handler, command.item, command.fileName));
    }
    regulatedRow->addStretch(1);
    layout->addWidget(regulated);
    layout->addWidget(papers);

    // Every other layout the program prints, so that each can be adjusted.
    auto *others = new QGroupBox(u"Другие печатные формы"_s, content);
    auto *grid = new QGridLayout(others);
    int n = 0;
    for (const OtherTemplate &t : otherTemplates(defaultTemplateFiles())) {
        // The templates fill a grid two columns wide, at row n / 2 and column n % 2. For example,
        // the fifth template (n = 4) goes to row 2, column 0. The action name is the file name
        // itself.
        grid->addWidget(plainButton(others, makeAction(t.fileName, t.title, t.fileName)), n / 2, n % 2);
        ++n;
    }
    layout->addWidget(others);
    auto *hint =
        new QLabel(u"Шаблон открывается в конструкторе отчетов; сохранение в конструкторе записывает его "
                   u"файл в папку данных."_s,
                   content);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addStretch(1);
    return page;
}

QWidget *TFOptions::buildReportingFilePage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    fields_ = new QTreeWidget(page);
    fields_->setObjectName(u"ValueListEditor1"_s);
    fields_->setColumnCount(2);
    fields_->setHeaderLabels({u"Поле файла"_s, u"Поле Базы справок-счетов"_s});
    fields_->setRootIsDecorated(false);
    fields_->setSelectionMode(QAbstractItemView::SingleSelection);
    fields_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    // Dragging reorders rows inside the list. The root item accepts drops (set below), so dropped
    // rows stay at the top level.
    fields_->setDragDropMode(QAbstractItemView::InternalMove);
    fields_->setDefaultDropAction(Qt::MoveAction);
    fields_->header()->resizeSection(0, 110);
    fields_->invisibleRootItem()->setFlags(Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
    // Edits, moves and insertions all re-run remark. remark's own background and tooltip changes
    // also emit itemChanged, and the marking_ flag turns those nested calls into no-ops.
    connect(fields_, &QTreeWidget::itemChanged, this, [this] { remark(); });
    connect(fields_->model(), &QAbstractItemModel::rowsMoved, this, [this] { remark(); });
    connect(fields_->model(), &QAbstractItemModel::rowsInserted, this, [this] { remark(); });
    top->addWidget(fields_, 1);

    auto *side = new QVBoxLayout;
    const auto addButton = [&](const QString &name, const QString &caption, auto handler) {
        auto *button = new QPushButton(caption, page);
        button->setObjectName(name);
        // The handler lambda is passed straight to guarded.
        connect(button, &QPushButton::clicked, this, [this, handler] { guarded(dialogs_, this, handler); });
        side->addWidget(button);
        return button;
    };
    addButton(u"BitBtn5"_s, u"Сохранить"_s, [this] { saveFieldList(); });
    addButton(u"BitBtn1"_s, u"Добавить"_s, [this] { addFieldRow(); });
    addButton(u"BitBtn2"_s, u"Удалить"_s, [this] { deleteFieldRow(); });
    side->addSpacing(12);
    addButton(u"MoveUp"_s, u"Выше"_s, [this] { moveFieldRow(-1); })->setToolTip(u"Переместить строку выше"_s);
    addButton(u"MoveDown"_s, u"Ниже"_s, [this] {
        moveFieldRow(1);
    })->setToolTip(u"Переместить строку ниже"_s);
    side->addStretch(1);
    top->addLayout(side);
    layout->addLayout(top, 1);

    fieldNote_ = new QLabel(page);
    fieldNote_->setObjectName(u"FieldListNote"_s);
    fieldNote_->setWordWrap(true);
    fieldNote_->setStyleSheet(u"color: #a00000;"_s);
    layout->addWidget(fieldNote_);

    auto *destination = new QGroupBox(u"Место назначения выгрузки файла"_s, page);
    auto *form = new QFormLayout(destination);
    localPath_ = new QLineEdit(destination);
    localPath_->setObjectName(u"Edit1"_s);
    email_ = new QLineEdit(destination);
    email_->setObjectName(u"Edit2"_s);
    smtp_ = new QLineEdit(destination);
    smtp_->setObjectName(u"Edit3"_s);
    form->addRow(u"Машинный носитель (Дискета 3,5\", FLASH диск...)"_s, localPath_);
    form->addRow(u"Интернет: e-mail"_s, email_);
    form->addRow(u"SMTP"_s, smtp_);
    layout->addWidget(destination);
    // The default rows show until FormShow loads a saved layout from the data folder.
    setFieldRows(ExportLayout::defaultRows());
    return page;
}

QWidget *TFOptions::buildPrintingPage() {
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(u"Смещение печати на бланках"_s, page);
    auto *form = new QFormLayout(group);
    // Five spin boxes, each ±50 mm in steps of 0.5 with one decimal. Each box's object name is its
    // Config column name.
    for (int i = 0; i < 5; ++i) {
        auto *box = new QDoubleSpinBox(group);
        box->setObjectName(QString::fromUtf16(OffsetFields[i]));
        box->setRange(-50.0, 50.0);
        box->setDecimals(1);
        box->setSingleStep(0.5);
        box->setSuffix(u" мм"_s);
        box->setAlignment(Qt::AlignRight);
        offsets_[i] = box;
        form->addRow(QString::fromUtf16(OffsetLabels[i]), box);
    }
    layout->addWidget(group);
    auto *hint =
        new QLabel(u"Положительное смещение сдвигает печать вниз или вправо. Напечатайте калибровочный "
                   u"лист на бланке, измерьте по линейкам у крестов, насколько печать сдвинута, и "
                   u"введите поправки; они сохраняются при закрытии окна."_s,
                   page);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *print = new QPushButton(u"Напечатать калибровочный лист..."_s, page);
    print->setObjectName(u"PrintCalibration"_s);
    connect(print, &QPushButton::clicked, this,
            [this] { guarded(dialogs_, this, [this] { printCalibration(); }); });
    auto *row = new QHBoxLayout;
    row->addWidget(print);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

// ------------------------------------------------------------ show, close

QString TFOptions::dataDir() const {
    // Empty when there is no data module. Callers treat an empty result as "no data folder".
    return context_.dataModule ? context_.dataModule->DataDir() : QString();
}

// Requires a data module, a live connection and an active Config table. Both the reads in FormShow
// and the writes in FormClose depend on this.
bool TFOptions::connected() const {
    const TDMA *dm = context_.dataModule;
    return dm && dm->isConnected() && dm->ADOTConfig.isActive();
}

void TFOptions::showEvent(QShowEvent *event) {
    // Only a show requested by the program reloads the settings. A spontaneous show, such as a
    // restore by the window system, keeps whatever the user has typed.
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TFOptions::FormShow() {
    change_->setChecked(false);
    department_->setEnabled(false);
    // databaseOnly_ is true only while showDatabasePageOnly runs the dialog.
    pages_->setCurrentWidget(databaseOnly_ ? databasePage_ : generalPage_);
    path_->setText(context_.dbPath ? shownTarget(context_.dbPath()) : QString());
    if (connected()) {
        const DataSet &config = context_.dataModule->ADOTConfig;
        if (!config.isEmpty() && hasField(config, ValutaField)) {
            const Value valuta = config.value(ValutaField);
            // A null or out-of-range Valuta leaves the currency choice as it is.
            if (!valuta.isNull() && valuta.toInt() >= Rouble && valuta.toInt() <= Yen)
                setCurrency(static_cast<int>(valuta.toInt()));
        }
    }
    const QString dir = dataDir();
    if (!dir.isEmpty()) {
        // The layout loads inside guarded. If load returns false or fails, the rows shown before
        // stay in place.
        guarded(dialogs_, this, [&] {
            ExportLayout layout;
            if (layout.load(dir))
                setFieldRows(layout.rows());
        });
    }
    if (connected()) {
        const DataSet &config = context_.dataModule->ADOTConfig;
        const auto text = [&config](const QString &field) {
            // An empty table or a missing column gives an empty text rather than an error.
            return config.isEmpty() || !hasField(config, field) ? QString() : config.value(field).toString();
        };
        localPath_->setText(text(LocalPathField));
        email_->setText(text(EmailField));
        smtp_->setText(text(SmtpField));
        setShownOffsets(readPrintOffsets(config));
    }
    // remark runs again here because setFieldRows may not have run and the Baza columns may have
    // changed since the last check.
    remark();
}

void TFOptions::done(int result) {
    // ending_ skips writing, which lets endAtOnce close without saving. When FormClose returns
    // false, the dialog stays open.
    if (!ending_ && !FormClose())
        return;
    QDialog::done(result);
}

bool TFOptions::FormClose() {
    // Without a database there is nowhere to write: nothing is said.
    if (!connected())
        return true;
    // The result of guarded decides whether the dialog may close.
    return guarded(dialogs_, this, [this] { writeSettings(); });
}

void TFOptions::writeSettings() {
    DataSet &config = context_.dataModule->ADOTConfig;
    // edit is called only from Browse. In any other state the record is already being edited, for
    // example after an earlier refused post.
    if (config.state() == DataSet::State::Browse)
        config.edit(); // appends on an empty table
    // Columns an older database lacks are left out rather than refused.
    const auto set = [&config](const QString &field, const Value &value) {
        if (hasField(config, field))
            config.setValue(field, value);
    };
    set(ValutaField, Value(currency()));
    set(LocalPathField, Value(localPath_->text()));
    set(EmailField, Value(email_->text()));
    set(SmtpField, Value(smtp_->text()));
    const PrintOffsets o = shownOffsets();
    const double values[5] = {o.topSchetPage1, o.topSchetPage2, o.leftTranzit, o.topPTSPage1, o.leftPTSPage1};
    for (int i = 0; i < 5; ++i)
        set(QString::fromUtf16(OffsetFields[i]), Value(Money::fromDouble(values[i])));
    // A refused post keeps the typed values in the record and the dialog open.
    config.post();
}

// A pending edit is cancelled first, so typed values left by a refused post do not stay in the
// record. ending_ is true only during reject, so done skips FormClose there while later closes
// write again. endProgram, if set, runs last.
void TFOptions::endAtOnce() {
    if (connected()) {
        DataSet &config = context_.dataModule->ADOTConfig;
        if (config.state() != DataSet::State::Browse)
            config.cancel();
    }
    ending_ = true;
    reject();
    ending_ = false;
    if (context_.endProgram)
        context_.endProgram();
}

// ------------------------------------------------------------ page "Общие"

int TFOptions::currency() const {
    // With no button checked, the currency falls back to Rouble.
    const int id = currency_->checkedId();
    return id < 0 ? Rouble : id;
}

void TFOptions::setCurrency(int valuta) {
    // An unknown valuta has no button, so the current choice stays.
    if (QAbstractButton *choice = currency_->button(valuta))
        choice->setChecked(true);
}

void TFOptions::onChangeDepartmentClicked() {
    department_->setEnabled(change_->isChecked());
}

// The file is removed only when a data folder exists. The restart message and the program end
// follow in either case.
void TFOptions::resetGridLayout(const QString &fileName) {
    const QString dir = dataDir();
    if (!dir.isEmpty())
        removeGridLayout(dir, fileName);
    dialogs_.message(DialogService::Kind::Confirmation, RestartMessage, DialogService::Buttons::Yes, this);
    endAtOnce();
}

void TFOptions::resetRegisterLayout() {
    resetGridLayout(BazaGridIniName);
}

void TFOptions::resetGoodsRegisterLayout() {
    resetGridLayout(QString::fromUtf16(MatGridIniName));
}

void TFOptions::BitBtnSelColorZastavClick() {
    // An invalid colour means the choice was cancelled, so neither lastColour_ nor the main window
    // changes.
    const QColor chosen = dialogs_.chooseColour(lastColour_, this);
    if (!chosen.isValid())
        return;
    lastColour_ = chosen;
    if (context_.setMainColour)
        context_.setMainColour(chosen);
}

// ------------------------------------------------------- page "База данных"

bool TFOptions::eventFilter(QObject *watched, QEvent *event) {
    // Every double click on the list's viewport starts the upgrade, even on empty space. Returning
    // true consumes the event so the list does nothing else with it.
    if (watched == upgrades_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        guarded(dialogs_, this, [this] { runSelectedUpgrade(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Nothing runs unless the user answers Yes. After a Yes, the restart message and the program end
// follow in every branch, even when no row is selected.
void TFOptions::runSelectedUpgrade() {
    if (dialogs_.message(DialogService::Kind::Confirmation, u"Обновить базу данных ?"_s,
                         DialogService::Buttons::Yes, this) != DialogService::Answer::Yes)
        return;
    const QList<QTreeWidgetItem *> selected = upgrades_->selectedItems();
    // The index is -1 when no row is selected.
    const int index = selected.isEmpty() ? -1 : upgrades_->indexOfTopLevelItem(selected.front());
    if (context_.contructDB != nullptr) {
        // No other workstation may work with the database meanwhile.
        std::optional<CareLock> care;
        // The CareLock is held only when a connection exists. It is released as care goes out of
        // scope, after runUpgradeItem returns or throws.
        Database *db = context_.dataModule != nullptr ? context_.dataModule->ADOConnection() : nullptr;
        if (db != nullptr)
            care.emplace(*db, CareOperation::Upgrade);
        runUpgradeItem(*context_.contructDB, index);
    } else if (index >= 0) {
        // No runners: every statement of the item fails the same way.
        TFContructDB detached({}, [this](const QString &warning) {
            dialogs_.message(DialogService::Kind::Warning, warning, DialogService::Buttons::Yes, this);
        });
        runUpgradeItem(detached, index);
    }
    dialogs_.message(DialogService::Kind::Confirmation, RestartMessage, DialogService::Buttons::Yes, this);
    endAtOnce();
}

void TFOptions::showDatabasePageOnly() {
    // The other pages are taken out while the dialog shows the database only.
    struct Page {
        QWidget *widget;
        QString title;
    };
    std::vector<Page> removed;
    // Walking backwards keeps the remaining tab indexes valid as tabs are removed. removed ends up
    // holding the pages from last to first.
    for (int i = pages_->count() - 1; i >= 0; --i) {
        if (pages_->widget(i) == databasePage_)
            continue;
        removed.push_back({pages_->widget(i), pages_->tabText(i)});
        pages_->removeTab(i);
    }
    databaseOnly_ = true;
    execAbove(*this, nullptr);
    databaseOnly_ = false;
    // Reversing puts the pages back from first to last. General goes to index 0 and the others are
    // appended. Starting from General, Database, Reports, File, Printing, this gives General at 0,
    // then Reports, File and Printing after Database, which is the original order.
    for (const auto &page : std::ranges::reverse_view(removed)) {
        const int at = page.widget == generalPage_ ? 0 : pages_->count();
        pages_->insertTab(at, page.widget, page.title);
    }
}

void TFOptions::rememberPath() {
    // pathToRemember receives both the typed path and the value currently stored under path/baza,
    // and its result is written back there.
    IniFile ini(context_.dataIniPath());
    ini.writeString(u"path"_s, u"baza"_s,
                    pathToRemember(path_->text(), ini.readString(u"path"_s, u"baza"_s, QString())));
}

void TFOptions::browse() {
    // The file dialog starts in the folder of the path currently typed. The chosen file is shown
    // with native separators.
    const QString start = QFileInfo(path_->text()).path();
    const QString chosen = dialogs_.openFileName(u"Путь к базе данных"_s, start, DatabaseFilter, this);
    if (!chosen.isEmpty())
        path_->setText(QDir::toNativeSeparators(chosen));
}

void TFOptions::createDatabase() {
    // The suggested name Morvalis.mde sits in the folder of the data ini file.
    const QString suggested = QFileInfo(context_.dataIniPath()).dir().filePath(u"Morvalis.mde"_s);
    const QString target = dialogs_.saveFileName(u"Новая база данных"_s, suggested, DatabaseFilter, this);
    if (target.isEmpty())
        return;
    // The new database is not remembered here; only rememberPath stores its path.
    createNewDatabase(target, context_.password());
    path_->setText(QDir::toNativeSeparators(target));
    dialogs_.message(
        DialogService::Kind::Information,
        u"Создана новая база данных:\n%1\n\nНажмите «Запомнить путь», чтобы программа открывала ее."_s.arg(
            QDir::toNativeSeparators(target)),
        DialogService::Buttons::Ok, this);
}

// ------------------------------------------------- page "Настройка отчетов"

QAction *TFOptions::templateAction(const QString &name) const {
    // A linear search by object name; returns null when no action matches.
    for (QAction *action : templateActions_)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

void TFOptions::editTemplate(const QString &fileName) {
    // The template opens only when a reports window is available and a data folder exists.
    // Otherwise an Error is thrown for guarded to handle.
    guarded(dialogs_, this, [&] {
        TFReports *reports = context_.reports ? context_.reports() : nullptr;
        if (reports == nullptr || dataDir().isEmpty())
            throw Error(u"Шаблон «%1» нельзя открыть: папка данных не найдена."_s.arg(fileName));
        reports->EditTemplate(fileName, this);
    });
}

// ----------------------------------------------------- page "Отчетный файл"

std::vector<ExportLayoutRow> TFOptions::fieldRows() const {
    // The rows are read in the order shown, which is the order the layout is saved in.
    std::vector<ExportLayoutRow> rows;
    rows.reserve(static_cast<std::size_t>(fields_->topLevelItemCount()));
    for (int i = 0; i < fields_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = fields_->topLevelItem(i);
        rows.push_back({item->text(0), item->text(1)});
    }
    return rows;
}

void TFOptions::setFieldRows(const std::vector<ExportLayoutRow> &rows) {
    // marking_ stops clear and addTopLevelItems from running remark row by row; remark runs once
    // at the end instead.
    marking_ = true;
    fields_->clear();
    QList<QTreeWidgetItem *> items;
    for (const ExportLayoutRow &row : rows)
        items << fieldItem(row);
    fields_->addTopLevelItems(items);
    marking_ = false;
    remark();
}

QStringList TFOptions::bazaColumns() const {
    QStringList names;
    std::vector<ColumnDef> columns;
    if (connected()) {
        if (Database *db = context_.dataModule->ADOConnection())
            columns = db->tableDef(u"Baza"_s).columns;
    } else if (const TableDef *table = schemaTable(u"Baza"_s)) {
        columns = table->columns;
    }
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

// The returned marks are row indexes kept in marked_. When reading the columns fails inside
// guarded, the column list stays empty.
void TFOptions::remark() {
    if (marking_)
        return;
    marking_ = true;
    QStringList columns;
    guarded(dialogs_, this, [&] { columns = bazaColumns(); });
    marked_ = rowsNamingNoColumn(fieldRows(), columns);
    for (int i = 0; i < fields_->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = fields_->topLevelItem(i);
        const bool marked = std::find(marked_.begin(), marked_.end(), i) != marked_.end();
        for (int c = 0; c < 2; ++c) {
            item->setBackground(c, marked ? QBrush(MarkedRowColour) : QBrush());
            item->setToolTip(c, marked ? u"В таблице Baza нет поля «%1»"_s.arg(item->text(1)) : QString());
        }
    }
    // The note shows an empty list first, then marked rows, and is cleared otherwise.
    if (fields_->topLevelItemCount() == 0)
        fieldNote_->setText(u"Список пуст: файл отчетности по нему не сформировать."_s);
    else if (!marked_.empty())
        fieldNote_->setText(
            u"Отмеченные строки называют поля, которых нет в таблице Baza: формирование файла "
            u"на них остановится."_s);
    else
        fieldNote_->clear();
    marking_ = false;
}

// Saving needs a data folder; without one an Error is thrown. After saving, the layout in force,
// if the context provides one, takes the same rows.
void TFOptions::saveFieldList() {
    const QString dir = dataDir();
    if (dir.isEmpty())
        throw Error(u"Раскладку файла отчетности некуда сохранить: папка данных не найдена."_s);
    const ExportLayout layout(fieldRows());
    layout.save(dir);
    if (ExportLayout *inForce = context_.exportLayout ? context_.exportLayout() : nullptr)
        inForce->setRows(layout.rows());
}

void TFOptions::addFieldRow() {
    // A new row has code "+" and an empty field, and the rowsInserted connection re-marks the
    // list.
    auto *item = fieldItem({u"+"_s, QString()});
    fields_->addTopLevelItem(item);
    fields_->setCurrentItem(item);
}

void TFOptions::deleteFieldRow() {
    QTreeWidgetItem *item = fields_->currentItem();
    if (item == nullptr)
        return;
    const QString question = u"Удалить "_s + item->text(0) + u'=' + item->text(1) + u" ?"_s;
    // Only an answer of Yes deletes the row. Row removal is not connected to remark, hence the
    // explicit call after delete.
    if (dialogs_.message(DialogService::Kind::Confirmation, question, DialogService::Buttons::YesNo, this) !=
        DialogService::Answer::Yes)
        return;
    delete item;
    remark();
}

void TFOptions::moveFieldRow(int step) {
    QTreeWidgetItem *item = fields_->currentItem();
    if (item == nullptr)
        return;
    const int from = fields_->indexOfTopLevelItem(item);
    // step is -1 or 1, and moves past either end are ignored; for example, moving the top row up
    // gives to = -1. marking_ is set around the take and the insert, and the current item is set
    // again afterwards because takeTopLevelItem removes it from the list.
    const int to = from + step;
    if (to < 0 || to >= fields_->topLevelItemCount())
        return;
    marking_ = true;
    fields_->takeTopLevelItem(from);
    fields_->insertTopLevelItem(to, item);
    marking_ = false;
    fields_->setCurrentItem(item);
    remark();
}

// ------------------------------------------------------------- page "Печать"

PrintOffsets TFOptions::shownOffsets() const {
    // The values follow the order of OffsetFields.
    return {offsets_[0]->value(), offsets_[1]->value(), offsets_[2]->value(), offsets_[3]->value(),
            offsets_[4]->value()};
}

void TFOptions::setShownOffsets(const PrintOffsets &o) {
    const double values[5] = {o.topSchetPage1, o.topSchetPage2, o.leftTranzit, o.topPTSPage1, o.leftPTSPage1};
    for (int i = 0; i < 5; ++i)
        offsets_[i]->setValue(values[i]);
}

// The calibration sheet uses the offsets shown on screen, not the saved ones, so a correction can
// be printed and checked before the dialog is closed.
void TFOptions::printCalibration() {
    TFReports *reports = context_.reports ? context_.reports() : nullptr;
    if (reports == nullptr)
        throw Error(u"Печать недоступна: печатные формы не созданы."_s);
    report::Report sheet;
    sheet.setTemplate(calibrationTemplate(shownOffsets()));
    reports->ShowReport(sheet, this);
}

} // namespace mv
