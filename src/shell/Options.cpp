#include "shell/Options.h"

#include "database/ContructDB.h"
#include "database/NewDatabase.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {
const QString DatabaseFilter = u"Файлы данных (mde)|*.mde"_s;
}

TFOptions::TFOptions(DialogService &dialogs, Context context, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), context_(std::move(context)) {
    setObjectName(u"FOptions"_s);
    setWindowTitle(u"Настройки программы"_s);
    auto *layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    databasePage_ = buildDatabasePage();
    pages_->addTab(databasePage_, u"База данных"_s);
    layout->addWidget(pages_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(u"Закрыть"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 360);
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
    for (const UpgradeItem &item : upgradeItems())
        new QTreeWidgetItem(upgrades_, {item.caption});
    // A double click anywhere in the list, on an item or not.
    upgrades_->viewport()->installEventFilter(this);
    layout->addWidget(upgrades_, 1);
    return page;
}

void TFOptions::showEvent(QShowEvent *event) {
    path_->setText(context_.dbPath());
    QDialog::showEvent(event);
}

bool TFOptions::eventFilter(QObject *watched, QEvent *event) {
    if (watched == upgrades_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        guarded(dialogs_, this, [this] { ListView1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFOptions::ListView1DblClick() {
    if (dialogs_.message(DialogService::Kind::Confirmation, u"Обновить базу данных ?"_s,
                         DialogService::Buttons::Yes, this) != DialogService::Answer::Yes)
        return;
    const QList<QTreeWidgetItem *> selected = upgrades_->selectedItems();
    const int index = selected.isEmpty() ? -1 : upgrades_->indexOfTopLevelItem(selected.front());
    if (context_.contructDB != nullptr) {
        runUpgradeItem(*context_.contructDB, index);
    } else if (index >= 0) {
        // No runners: every statement of the item fails the same way.
        TFContructDB detached({}, [this](const QString &warning) {
            dialogs_.message(DialogService::Kind::Warning, warning, DialogService::Buttons::Yes, this);
        });
        runUpgradeItem(detached, index);
    }
    dialogs_.message(DialogService::Kind::Confirmation, u"Необходимо перезагрузить программу !"_s,
                     DialogService::Buttons::Yes, this);
    reject();
    if (context_.endProgram)
        context_.endProgram();
}

void TFOptions::showDatabasePageOnly() {
    for (int i = 0; i < pages_->count(); ++i)
        pages_->setTabEnabled(i, pages_->widget(i) == databasePage_);
    pages_->setCurrentWidget(databasePage_);
    execAbove(*this, nullptr);
    for (int i = 0; i < pages_->count(); ++i)
        pages_->setTabEnabled(i, true);
}

void TFOptions::rememberPath() {
    IniFile(context_.dataIniPath()).writeString(u"path"_s, u"baza"_s, path_->text());
}

void TFOptions::browse() {
    const QString start = QFileInfo(path_->text()).path();
    const QString chosen = dialogs_.openFileName(u"Путь к базе данных"_s, start, DatabaseFilter, this);
    if (!chosen.isEmpty())
        path_->setText(QDir::toNativeSeparators(chosen));
}

void TFOptions::createDatabase() {
    const QString suggested = QFileInfo(context_.dataIniPath()).dir().filePath(u"Morvalis.mde"_s);
    const QString target = dialogs_.saveFileName(u"Новая база данных"_s, suggested, DatabaseFilter, this);
    if (target.isEmpty())
        return;
    createNewDatabase(target, context_.password());
    path_->setText(QDir::toNativeSeparators(target));
    dialogs_.message(
        DialogService::Kind::Information,
        u"Создана новая база данных:\n%1\n\nНажмите «Запомнить путь», чтобы программа открывала ее."_s.arg(
            QDir::toNativeSeparators(target)),
        DialogService::Buttons::Ok, this);
}

} // namespace mv
