/*
 * Runs the client directory: a read-only grid of client names beside a panel of data-bound boxes
 * showing the current client's details, both tied to one DataSource by bindTo. Menu commands, grid
 * focus, the address button and closing first write the focused box into the row and post any
 * pending edit through guarded. When a post is refused, the row stays in edit and the command
 * stops there. Enter or a double click in the grid chooses the current client, which closes the
 * window only when it runs modally. Column widths are rescaled to the grid's viewport on every
 * resize and every rebinding.
 */
#include "documents/SprKlient.h"

#include "database/DMAuto.h"
#include "directories/SprAdress.h"
#include "documents/Address.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupCombo.h"
#include "platform/ui/DbText.h"
#include "platform/ui/DesignWidth.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

// The widgets must exist before bindTo attaches them to the clients source, and centring uses the
// size that buildWidgets sets.
TFSprKlient::TFSprKlient(DialogService &dialogs, TDMA &dm, TFSprAdress &address, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      dialogs_(dialogs), dm_(dm), address_(address) {
    setObjectName(u"FSprKlient"_s);
    setWindowTitle(u"Справочник клиентов"_s);
    buildWidgets();
    bindTo(dm_.DSSprKlient, u"Справочник клиентов"_s);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFSprKlient::buildWidgets() {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The menu bar takes the layout's menu-bar slot above the splitter rather than a place among
    // the widgets.
    layout->setMenuBar(buildMenu());

    splitter_ = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be collapsed to nothing.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(buildGrid());
    splitter_->addWidget(buildDetails());
    // Extra width splits 2:3 between grid and details; the starting sizes 400 and 600 keep the
    // same ratio inside the 1000-pixel window.
    splitter_->setStretchFactor(0, 2);
    splitter_->setStretchFactor(1, 3);
    layout->addWidget(splitter_);
    resize(1000, 620);
    // The sizes are set after resize, so they apply to the window's final width.
    splitter_->setSizes({400, 600});
}

QMenuBar *TFSprKlient::buildMenu() {
    auto *menu = new QMenuBar(this);
    menu->setObjectName(u"MainMenu1"_s);
    // Keeps the menu inside this window even on platforms that have a global menu bar.
    menu->setNativeMenuBar(false);
    addClientAction = menu->addAction(u"Добавить"_s);
    addClientAction->setObjectName(u"N1"_s);
    deleteClientAction = menu->addAction(u"Удалить"_s);
    deleteClientAction->setObjectName(u"N2"_s);
    closeAction = menu->addAction(u"Закрыть"_s);
    closeAction->setObjectName(u"N4"_s);
    connect(addClientAction, &QAction::triggered, this, &TFSprKlient::addClient);
    connect(deleteClientAction, &QAction::triggered, this, &TFSprKlient::deleteClient);
    connect(closeAction, &QAction::triggered, this, &TFSprKlient::closeWindow);
    return menu;
}

QWidget *TFSprKlient::buildGrid() {
    // splitter_ must already exist; buildWidgets creates it before calling this and buildDetails.
    grid = new DataGrid(dialogs_, splitter_);
    grid->setObjectName(u"DBGridEh1"_s);
    grid->setColumns({{u"NameKlient"_s, u"Наименования клиентов|Фамилия"_s, 140},
                      {u"NNameKlient"_s, u"Наименования клиентов|Имя"_s, 110},
                      {u"ONameKlient"_s, u"Наименования клиентов|Отчество"_s, 130}});
    // The grid only browses and chooses; all editing happens in the detail boxes.
    grid->setEditingEnabled(false);
    grid->setIncrementalSearch(DataGrid::IncrementalSearch::NotEditing);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The filter on the grid catches focus-in and Enter; the one on its viewport catches resizes
    // for fitColumns.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    // A double click on empty space gives an invalid index and chooses nothing.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            chooseCurrent();
    });
    return grid;
}

// The client's details beside the grid: the name as a heading, then the
// boxes in groups.
QWidget *TFSprKlient::buildDetails() {
    auto *panel = new QWidget(splitter_);
    auto *right = new QVBoxLayout(panel);
    right->setContentsMargins(6, 4, 6, 4);
    clientHeading = new DbText(dialogs_, panel);
    clientHeading->setObjectName(u"DBText1"_s);
    QFont heading = clientHeading->font();
    heading.setBold(true);
    // The heading is 1.3 times the base point size. Its minimum height, one text line plus 6
    // pixels, keeps its space when the name is empty.
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    clientHeading->setFont(heading);
    clientHeading->setMinimumHeight(clientHeading->fontMetrics().height() + 6);
    right->addWidget(clientHeading);
    right->addLayout(buildContactRows(panel));
    right->addWidget(buildPassportGroup(panel));
    right->addWidget(buildBankGroup(panel));
    right->addWidget(buildHeadGroup(panel));
    right->addStretch();
    return panel;
}

// Sets the caller's member through the reference and returns the same box, so creating, naming and
// placing a box fit in one expression. A width of zero or less leaves the width to the layout.
DbEdit *TFSprKlient::makeEdit(DbEdit *&box, QWidget *panel, const QString &name, int width) {
    box = new DbEdit(dialogs_, panel);
    box->setObjectName(name);
    if (width > 0)
        setDesignWidth(box, width);
    return box;
}

QLayout *TFSprKlient::buildContactRows(QWidget *panel) {
    auto *top = new QFormLayout;
    auto *fio = new QHBoxLayout;
    fio->addWidget(makeEdit(NameKlient, panel, u"NameKlient"_s), 3);
    fio->addWidget(makeEdit(NNameKlient, panel, u"NNameKlient"_s), 2);
    fio->addWidget(makeEdit(ONameKlient, panel, u"ONameKlient"_s), 3);
    top->addRow(u"ФИО"_s, fio);
    auto *codes = new QHBoxLayout;
    codes->addWidget(makeEdit(DBEINN, panel, u"DBEINN"_s, 130));
    codes->addSpacing(12);
    codes->addWidget(new QLabel(u"КПП"_s, panel));
    codes->addWidget(makeEdit(DBEKPP, panel, u"DBEKPP"_s, 110));
    codes->addStretch();
    top->addRow(u"ИНН"_s, codes);
    BitBtnAdressProd = new QPushButton(u"Адрес..."_s, panel);
    BitBtnAdressProd->setObjectName(u"BitBtnAdressProd"_s);
    BitBtnAdressProd->setAutoDefault(false);
    connect(BitBtnAdressProd, &QPushButton::clicked, this, &TFSprKlient::BitBtnAdressProdClick);
    top->addRow(BitBtnAdressProd, makeEdit(Adress, panel, u"Adress"_s));
    auto *tel = new QHBoxLayout;
    tel->addWidget(makeEdit(Tel, panel, u"Tel"_s, 160));
    tel->addSpacing(12);
    tel->addWidget(new QLabel(u"Дата рождения"_s, panel));
    DateR = new DbDateEdit(dialogs_, panel);
    DateR->setObjectName(u"DateR"_s);
    setDesignWidth(DateR, 120, {u"00.00.0000"_s});
    tel->addWidget(DateR);
    tel->addStretch();
    top->addRow(u"Тел"_s, tel);
    return top;
}

QWidget *TFSprKlient::buildPassportGroup(QWidget *panel) {
    auto *passport = new QGroupBox(u"Паспортные данные"_s, panel);
    auto *pl = new QFormLayout(passport);
    DocUL = new DbLookupCombo(dialogs_, passport);
    DocUL->setObjectName(u"DocUL"_s);
    DocUL->setShowCode(true);
    pl->addRow(u"Вид"_s, DocUL);
    auto *serial = new QHBoxLayout;
    serial->addWidget(makeEdit(passportSeries, panel, u"DBEdit1"_s, 90));
    serial->addSpacing(12);
    serial->addWidget(new QLabel(u"№"_s, passport));
    serial->addWidget(makeEdit(passportNumber, panel, u"DBEdit2"_s, 110));
    serial->addStretch();
    pl->addRow(u"Серия"_s, serial);
    pl->addRow(u"Выдан"_s, makeEdit(passportIssuedBy, panel, u"DBEdit3"_s));
    return passport;
}

QWidget *TFSprKlient::buildBankGroup(QWidget *panel) {
    auto *bank = new QGroupBox(u"Банковские реквизиты"_s, panel);
    auto *bl = new QFormLayout(bank);
    bl->addRow(u"Р/счет"_s, makeEdit(RS, panel, u"RS"_s, 200));
    bl->addRow(u"К/счет"_s, makeEdit(KS, panel, u"KS"_s, 200));
    bl->addRow(u"Банк"_s, makeEdit(NameBank, panel, u"NameBank"_s));
    bl->addRow(u"Бик"_s, makeEdit(Bik, panel, u"Bik"_s, 100));
    return bank;
}

QWidget *TFSprKlient::buildHeadGroup(QWidget *panel) {
    auto *head = new QGroupBox(u"Руководитель"_s, panel);
    auto *hl = new QFormLayout(head);
    hl->addRow(u"Должность"_s, makeEdit(headPosition, panel, u"DBEdit4"_s));
    hl->addRow(u"ФИО"_s, makeEdit(headName, panel, u"DBEdit5"_s));
    hl->addRow(u"На основании"_s, makeEdit(headAuthority, panel, u"DBEdit6"_s));
    return head;
}

void TFSprKlient::bindTo(DataSource &source, const QString &caption) {
    // Whatever is typed belongs to the row it was typed for.
    if (source_ && source_ != &source)
        postPending();
    // On the first call, from the constructor, source_ is still null, and rebinding to the same
    // source posts nothing.
    source_ = &source;
    setWindowTitle(caption);
    grid->setDataSource(&source);
    clientHeading->setDataField(&source, u"NameKlient"_s);
    // Pairs each box with its column. Box and column names often differ, for example DBEINN is
    // bound to INNKlient, so a new box needs its own entry here.
    const std::pair<DbEdit *, const char16_t *> boxes[] = {
        {NameKlient, u"NameKlient"},
        {NNameKlient, u"NNameKlient"},
        {ONameKlient, u"ONameKlient"},
        {DBEINN, u"INNKlient"},
        {DBEKPP, u"KPPKlient"},
        {Adress, u"AdressKlient"},
        {Tel, u"TelKlient"},
        {passportSeries, u"PassportSer"},
        {passportNumber, u"PassportNom"},
        {passportIssuedBy, u"PassportVidan"},
        {RS, u"RSKlient"},
        {KS, u"KSKlient"},
        {NameBank, u"BankKlient"},
        {Bik, u"BikKlient"},
        {headPosition, u"RukDolgKlient"},
        {headName, u"RukNameKlient"},
        {headAuthority, u"RukUstavKlient"},
    };
    for (const auto &[box, field] : boxes)
        box->setDataField(&source, QString::fromUtf16(field));
    DateR->setDataField(&source, u"DateR"_s);
    DocUL->setDataField(&source, u"KodDocUL"_s);
    DocUL->setListSource(&dm_.ADOTSprDocUL, u"KodDocUL"_s, u"NameDocUL"_s);
    fitColumns(grid->viewport()->width()); // the new binding brought the design widths back
}

DataSource *TFSprKlient::boundSource() const {
    return source_;
}

void TFSprKlient::openFromMain() {
    guarded(dialogs_, this, [this] {
        // Closing and reopening the client table rereads it. A failure is reported through
        // guarded, and the binding and showing below still go on.
        DataSet &clients = dm_.ADOTSprKlient;
        if (clients.isActive())
            clients.close();
        clients.open();
    });
    // Rebinding restores the directory's own source and caption after another caller has bound
    // something else.
    bindTo(dm_.DSSprKlient, u"Справочник клиентов"_s);
    show();
    raise();
    activateWindow();
}

namespace {

// Writes what the focused box holds into the row, as leaving the box would.
// Commands reached through the menu do not take the focus away from it.
bool commitFocusedBox(QWidget *window) {
    // Returns true when there is nothing to commit: no focus, focus outside this window, or a
    // focused widget of another kind. It returns false only when a box's commit refuses its value.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !window->isAncestorOf(focused))
        return true;
    if (auto *edit = qobject_cast<DbEdit *>(focused))
        return edit->commit();
    // A date box may hold focus on an inner child, so the focused widget's parent is tried first;
    // the next check covers a date box that is focused itself.
    if (auto *date = qobject_cast<DbDateEdit *>(focused->parentWidget() ? focused->parentWidget() : focused))
        return date->commit();
    if (auto *date = qobject_cast<DbDateEdit *>(focused))
        return date->commit();
    return true;
}

} // namespace

void TFSprKlient::postPending() {
    // Does nothing when the focused box refuses its value, when nothing is bound, or when the data
    // set isn't editing.
    if (!commitFocusedBox(this))
        return;
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    if (!ds || !ds->isEditing())
        return;
    // A refused row stays in edit with what was typed, for the user to mend.
    guarded(dialogs_, this, [ds] { ds->post(); });
}

void TFSprKlient::addClient() {
    // Pending typing is posted first, so the new row never swallows an edit of the previous one.
    postPending();
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    if (!ds || ds->isEditing())
        return; // a refused post keeps its row; no second row is started
    // Appending, naming with the placeholder "->Новый клиент" and posting happen in one guarded
    // step, so the row is stored or the step fails as a whole.
    const bool stored = guarded(dialogs_, this, [ds] {
        ds->append();
        ds->setValue(u"NameKlient"_s, Value(u"->Новый клиент"_s));
        ds->post();
    });
    if (!stored) {
        // A row left in Insert state by a failed post is cancelled, so no unstored blank row stays
        // in the grid.
        if (ds->state() == DataSetState::Insert)
            ds->cancel();
        return;
    }
    // Focus goes to the surname box, where the placeholder name can be typed over.
    NameKlient->setFocus();
}

void TFSprKlient::deleteClient() {
    // The commit result is ignored here: the delete goes ahead even when the focused box refused
    // its value.
    commitFocusedBox(this);
    grid->deleteCurrent(u"Удалить?"_s);
}

void TFSprKlient::closeWindow() {
    close();
}

void TFSprKlient::onGridFocused() {
    // Entering the grid posts the row being edited, so typing in the detail boxes is stored before
    // the user works in the list again.
    postPending();
}

void TFSprKlient::chooseCurrent() {
    // Only a modal chooser ends on it; the directory opened from the main
    // window stays open.
    if (isModal())
        accept();
    else
        setResult(QDialog::Accepted);
}

void TFSprKlient::BitBtnAdressProdClick() {
    // The address editor works on the current row of the bound data set, so the focused box is
    // committed first. A missing or inactive data set makes the button do nothing.
    if (!commitFocusedBox(this))
        return;
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    if (!ds || !ds->isActive())
        return;
    guarded(dialogs_, this, [this, ds] { EditClientAddress(address_, dm_, *ds, this); });
}

bool TFSprKlient::eventFilter(QObject *watched, QEvent *event) {
    if (watched == grid) {
        switch (event->type()) {
        case QEvent::FocusIn:
            onGridFocused();
            break;
        case QEvent::KeyPress: {
            auto *key = static_cast<QKeyEvent *>(event);
            // Only a plain Return or Enter, keypad Enter included, chooses; with Ctrl, Shift or
            // Alt held, the key goes on to normal handling. A chosen key is consumed, so the grid
            // doesn't act on it as well.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                chooseCurrent();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    if (watched == grid->viewport() && event->type() == QEvent::Resize)
        fitColumns(static_cast<QResizeEvent *>(event)->size().width());
    return QDialog::eventFilter(watched, event);
}

void TFSprKlient::fitColumns(int available) {
    // The columns share the grid's width in their current proportions.
    QHeaderView *header = grid->horizontalHeader();
    // Sums the widths of the visible columns and remembers the last one. If every column is
    // hidden, total stays 0 and the early return below keeps last at -1 from being resized.
    int total = 0;
    int last = -1;
    for (int i = 0; i < header->count(); ++i) {
        if (!header->isSectionHidden(i)) {
            total += header->sectionSize(i);
            last = i;
        }
    }
    if (total <= 0 || available <= 0)
        return;
    int used = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i) || i == last)
            continue;
        // Each visible column but the last gets its share by integer division, at least 20 pixels;
        // the last takes what is left, so it absorbs the rounding. With widths 140, 110 and 130
        // (total 380) and 500 pixels available, the columns become 184, 144 and 172.
        const int width = std::max(20, header->sectionSize(i) * available / total);
        header->resizeSection(i, width);
        used += width;
    }
    header->resizeSection(last, std::max(20, available - used));
}

void TFSprKlient::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Focus goes to the grid once the window is shown, which also sends the grid's focus-in
    // through the event filter and lets Enter choose at once.
    grid->setFocus();
}

void TFSprKlient::done(int result) {
    // No half-edited client outlives the window: what was typed is posted.
    // A row the database refuses is shown and the window stays open with
    // the row and its typing, for the user to mend it or drop it (Escape in
    // the grid), as a refused post is everywhere else.
    if (!commitFocusedBox(this))
        return;
    DataSet *ds = source_ ? source_->dataSet() : nullptr;
    // checkBrowseMode stores an edit still open after the commit above. If it fails, guarded
    // returns false and the close is abandoned.
    if (ds && ds->isEditing() && !guarded(dialogs_, this, [ds] { ds->checkBrowseMode(); }))
        return;
    // Every result comes through here, so accept, reject and the close box all post first.
    QDialog::done(result);
}

} // namespace mv
