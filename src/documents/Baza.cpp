/*
 * Builds the register of certificate-invoices: a main window whose DataGrid shows the data
 * module's DSBaza rows with designed columns, a search box for the current column, and menu
 * commands to choose the shown columns, delete a document and close. Every command runs through
 * guarded, so a thrown error is handled there instead of escaping the slot. Event filters on the
 * grid and its viewports switch editing off while a key or mouse button is down, so that only
 * typing starts an edit. The layout is read from BazaGrid.ini on each non-spontaneous show and
 * written back on close, and double-click and activation are handed to callbacks set by the owner.
 */
#include "documents/Baza.h"

#include "database/DMAuto.h"
#include "directories/SelectColShow.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Sections of BazaGrid.ini: the column layout goes under BazaGrid, and the row height goes under
// the key Row of the section Grid.
const QString LayoutSection = u"BazaGrid"_s;
const QString RowSection = u"Grid"_s;
const QString RowKey = u"Row"_s;
// DefaultRowHeight is passed to restoreRowHeight as its fallback, while DesignRowHeight is the
// height the grid is designed at.
constexpr int DefaultRowHeight = 15;
constexpr int DesignRowHeight = 20;

// Draws the search button's magnifier at run time on a transparent 18×18 pixmap: a light-blue lens
// with a dark rim and a brown handle toward the lower right.
QIcon magnifierIcon() {
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(QRectF(2, 2, 10, 10));
    p.setPen(QPen(QColor(120, 70, 20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(16, 16));
    return QIcon(pixmap);
}

} // namespace

// Turns the design table into grid columns in its order, then adds samples, sort fields and
// editors. Titles hold two header levels separated by '|'. The fixed indexes used further down (2
// DateDoc, 30 PrAnulir, 31 DateAnulir, 32 Kateg) depend on this order, so inserting a design row
// shifts them.
std::vector<DataGridColumn> bazaGridColumns() {
    const QColor document(192, 220, 192);
    const QColor vehicle = QGuiApplication::palette().color(QPalette::ToolTipBase);
    const QColor transit(240, 251, 255);
    struct Design {
        const char16_t *field;
        const char16_t *title;
        int width;
        bool sortable;
    };
    static const Design designs[] = {
        {u"SerSprav", u"Справка-счёт|Серия", 41, true},
        {u"NoSprav", u"Справка-счёт|№", 41, true},
        {u"DateDoc", u"Справка-счёт|Дата", 70, true},
        {u"FIOProd", u"Продавец|Фамилия", 76, true},
        {u"NameProd", u"Продавец|Имя", 103, false},
        {u"OProd", u"Продавец|Отчество", 134, false},
        {u"DateRProd", u"Продавец|Дата рожд", -1, false},
        {u"AdressProd", u"Продавец|Адрес", 91, false},
        {u"FIOPokup", u"Покупатель|Фамилия", 80, true},
        {u"NamePokup", u"Покупатель|Имя", 80, false},
        {u"OPokup", u"Покупатель|Отчество", 103, false},
        {u"DateRPokup", u"Покупатель|Дата рожд", -1, false},
        {u"AdressPokup", u"Покупатель|Адрес", 94, false},
        {u"MarkaAuto", u"ТС|Марка модель", 90, true},
        {u"ModelDvig", u"ТС|Модель двиг.", 46, false},
        {u"NoDvig", u"ТС|№ Двигат.", 66, true},
        {u"ModelKuzov", u"ТС|Модель кузов.", 50, false},
        {u"NoKuzov", u"ТС|№ Кузова", 71, false},
        {u"Color", u"ТС|Цвет", 50, false},
        {u"NoShaccy", u"ТС|Шасси", 50, false},
        {u"Rama", u"ТС|Рама", 50, false},
        {u"VIN", u"ТС|VIN", 50, false},
        {u"YearCreate", u"ТС|Год вып.", 50, true},
        {u"Power", u"ТС|Мощность", -1, false},
        {u"TranzitSer", u"Транзит|Серия", 41, false},
        {u"TranzitNo", u"Транзит|№", 42, false},
        {u"TranzitVidDate", u"Транзит|Дата выд.", 63, false},
        {u"TranzitOverDate", u"Транзит|Дата окон.", 63, false},
        {u"Price", u"Цена", 50, false},
        {u"SumKassa", u"Сумма", 50, false},
        {u"PrAnulir", u"Ан нулир.", 37, false},
        {u"DateAnulir", u"Дата ан нулир.", 63, false},
        {u"Kateg", u"Катег", -1, false},
        {u"PTSSer", u"ПТС|Серия", -1, false},
        {u"PTSNo", u"ПТС|№", 62, false},
        {u"PTSDate", u"ПТС|Дата", 76, false},
        {u"GTD", u"ГТД", 110, false},
    };
    std::vector<DataGridColumn> columns;
    columns.reserve(std::size(designs));
    for (const Design &d : designs) {
        DataGridColumn column;
        column.field = QString::fromUtf16(d.field);
        column.title = QString::fromUtf16(d.title);
        column.width = d.width;
        column.sortable = d.sortable;
        // number is the 1-based position the column is about to take. For example, MarkaAuto is
        // the 14th entry and opens the vehicle band, which ends with YearCreate at 24. Power is
        // the 24th entry, so it still takes the vehicle colour, and TranzitSer at 25 opens the
        // transit band, which runs through 28.
        const int number = static_cast<int>(columns.size()) + 1;
        if (number <= 3)
            column.color = document;
        else if (number >= 14 && number <= 24)
            column.color = vehicle;
        else if (number >= 25 && number <= 28)
            column.color = transit;
        columns.push_back(column);
    }
    // Typical texts the columns show whole, whatever the font.
    static const struct {
        const char16_t *field, *sample;
    } samples[] = {
        {u"SerSprav", u"АА"},
        {u"NoSprav", u"0000000"},
        {u"DateDoc", u"01.12.2025"},
        {u"DateRProd", u"01.12.2025"},
        {u"DateRPokup", u"01.12.2025"},
        {u"YearCreate", u"2025"},
        {u"TranzitSer", u"АА"},
        {u"TranzitNo", u"0000000"},
        {u"TranzitVidDate", u"01.12.2025"},
        {u"TranzitOverDate", u"01.12.2025"},
        {u"Price", u"2600000,00"},
        {u"SumKassa", u"2600000,00"},
        {u"PrAnulir", u"Нет"},
        {u"DateAnulir", u"01.12.2025"},
        {u"PTSSer", u"77УК"},
        {u"PTSNo", u"000000"},
        {u"PTSDate", u"01.12.2025"},
    };
    // Matching is by field name, so the order of the samples table does not matter; a field absent
    // from it is given no sample here.
    for (DataGridColumn &column : columns)
        for (const auto &s : samples)
            if (column.field == QStringView(s.field))
                column.sample = QString::fromUtf16(s.sample);
    // The date column sorts on three fields: the date, then the series, then the number.
    columns[2].sortFields = u"DateDoc, SerSprav, NoSprav"_s;
    // Annulment is marked in place: a yes/no choice and a date with a calendar.
    columns[30].editor = DataGridColumn::Editor::PickList;
    columns[30].pickList = QStringList{u"Да"_s, u"Нет"_s};
    columns[31].editor = DataGridColumn::Editor::Calendar;
    // Index 32 is Kateg, which is shown centred.
    columns[32].alignment = Qt::AlignCenter;
    return columns;
}

// QDir::filePath adds the separator itself, so dataDir may end with one or not.
QString bazaGridIniPath(const QString &dataDir) {
    return QDir(dataDir).filePath(u"BazaGrid.ini"_s);
}

// Only builds the widgets; the grid layout is not read until the first non-spontaneous show.
TFBaza::TFBaza(TDMA &dma, DialogService &dialogs, TFSelectColShow &chooser, QString dataDir, QWidget *parent)
    : QMainWindow(parent), dma_(dma), dialogs_(dialogs), chooser_(chooser), dataDir_(std::move(dataDir)) {
    setObjectName(u"FBaza"_s);
    setWindowTitle(u"Учёт справок-счетов"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    buildWidgets();
}

TFBaza::~TFBaza() = default;

void TFBaza::buildWidgets() {
    // The actions sit directly on the menu bar, not inside a menu.
    chooseColumnsAction = menuBar()->addAction(u"Выбор"_s);
    deleteDocumentAction = menuBar()->addAction(u"Удалить"_s);
    deleteDocumentAction->setShortcut(QKeySequence(Qt::Key_F8));
    // With a window-wide context, F8 fires while focus is anywhere in this window, including
    // inside the grid.
    deleteDocumentAction->setShortcutContext(Qt::WindowShortcut);
    closeAction = menuBar()->addAction(u"Закрыть"_s);
    // The shortcut works from the grid even when the menu bar does not show it.
    addAction(deleteDocumentAction);

    auto *central = new QWidget(this);
    grid = new DataGrid(dialogs_, central);
    grid->setObjectName(u"DBGridEh1"_s);
    grid->setDataSource(&dma_.DSBaza);
    grid->setDesignRowHeight(DesignRowHeight);
    grid->setColumns(bazaGridColumns());
    // The first three columns, the certificate's series, number and date, stay in place when the
    // grid scrolls sideways.
    grid->setFrozenColumnCount(3);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Editing stays permitted, but neither the Insert key nor a mouse click
    // may start it: only typing into a cell edits (that is how a document is
    // annulled). A new row past the end is dropped by the data module's guard.
    grid->setInsertKeyInserts(false);
    grid->setMouseOpensEditor(false);
    // The grid itself, its viewport and the frozen part's viewport all feed eventFilter. Key
    // events are acted on only when they come from the grid, and mouse events from any of the
    // three.
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->frozenView()->viewport()->installEventFilter(this);

    auto *bottom = new QWidget(central);
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(6, 4, 6, 4);
    searchLabel = new QLabel(u"Поиск по колонке, на которой установлен курсор"_s, bottom);
    searchEdit = new QLineEdit(bottom);
    searchEdit->setObjectName(u"Edit1"_s);
    searchEdit->setMinimumWidth(200);
    searchButton = new QPushButton(bottom);
    searchButton->setObjectName(u"BitBtn1"_s);
    searchButton->setIcon(magnifierIcon());
    searchButton->setFixedSize(28, 24);
    bottomLayout->addWidget(searchLabel);
    bottomLayout->addWidget(searchEdit);
    bottomLayout->addWidget(searchButton);
    bottomLayout->addStretch(1);

    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(grid, 1);
    layout->addWidget(bottom);
    setCentralWidget(central);
    resize(900, 600);

    // handler wraps a member function in a slot that runs it through guarded, so each command's
    // errors are handled the same way.
    const auto handler = [this](void (TFBaza::*member)()) {
        return [this, member] {
            guarded(dialogs_, this, [this, member] { (this->*member)(); });
        };
    };
    connect(chooseColumnsAction, &QAction::triggered, this, handler(&TFBaza::chooseColumns));
    connect(deleteDocumentAction, &QAction::triggered, this, handler(&TFBaza::deleteDocument));
    connect(closeAction, &QAction::triggered, this, handler(&TFBaza::closeWindow));
    connect(searchButton, &QPushButton::clicked, this, handler(&TFBaza::searchInColumn));
    // Double-clicks on either the scrolling part or the frozen part open the current document.
    connect(grid, &QAbstractItemView::doubleClicked, this, handler(&TFBaza::openCurrentDocument));
    connect(grid->frozenView(), &QAbstractItemView::doubleClicked, this,
            handler(&TFBaza::openCurrentDocument));
}

// The table is re-read only when it is open. Raising and activating after showMaximized bring the
// window to the front when it was already shown.
void TFBaza::openFromMain() {
    if (dma_.ADOTBaza.isActive())
        dma_.ADOTBaza.requery();
    showMaximized();
    raise();
    activateWindow();
}

// Runs a partial-key locate for the typed text on the field of the column holding the cursor. A
// closed or absent data set, no current column, or a column whose field the data set lacks all
// count as not found, and each shows the "Не найдено" message.
void TFBaza::searchInColumn() {
    DataSet *ds = grid->dataSet();
    const int column = grid->currentColumn();
    bool found = false;
    if (ds && ds->isActive() && column >= 0) {
        // The grid's column index doubles as the index into columns(), converted for at().
        const QString field = grid->columns().at(static_cast<std::size_t>(column)).field;
        found = ds->fieldIndex(field) >= 0 &&
                ds->locate(field, {Value(searchEdit->text())}, LocateOption::PartialKey);
    }
    // Focus goes back to the grid only on success, so the found row shows as current.
    if (found)
        grid->setFocus();
    else
        dialogs_.message(DialogService::Kind::Information, u"Не найдено"_s, DialogService::Buttons::Yes,
                         this);
}

// Fills the chooser with each grid column's title and current visibility, shows it modally, then
// applies the checks through columnVisibilityFromChecks. The titles and visible lists are built in
// the same loop, so their indexes match the grid's columns.
void TFBaza::chooseColumns() {
    chooser_.setHeading(u" База докумен."_s);
    chooser_.clearItems();
    QStringList titles;
    std::vector<bool> visible;
    for (int c = 0; c < grid->gridColumnCount(); ++c) {
        titles << grid->columnTitle(c);
        visible.push_back(grid->isColumnVisible(c));
        chooser_.addItem(titles.back(), visible.back());
    }
    // The dialog's result is not checked, so the checks are read back however the dialog closes.
    execAbove(chooser_, this);
    visible = columnVisibilityFromChecks(titles, std::move(visible), chooser_.checks());
    for (int c = 0; c < grid->gridColumnCount(); ++c)
        grid->setColumnVisible(c, visible[static_cast<std::size_t>(c)]);
}

void TFBaza::deleteDocument() {
    // Passes "Удалить?" as the question for deleting the current row.
    grid->deleteCurrent(u"Удалить?"_s);
}

void TFBaza::closeWindow() {
    // close() runs closeEvent, which saves the layout first.
    close();
}

void TFBaza::openCurrentDocument() {
    // Does nothing until the owner supplies the callback through setOpenForChange.
    if (openForChange_)
        openForChange_();
}

// Only Insert switches editing off, and the next key release of any key switches it back on, so
// Insert cannot start an edit.
void TFBaza::onGridKeyDown(int key) {
    if (key == Qt::Key_Insert)
        grid->setEditingEnabled(false);
}

void TFBaza::onGridKeyUp() {
    grid->setEditingEnabled(true);
}

// A press or double-click in any watched view switches editing off until the button is released,
// so a click never opens an editor.
void TFBaza::onGridMouseDown() {
    grid->setEditingEnabled(false);
}

void TFBaza::onGridMouseUp() {
    grid->setEditingEnabled(true);
}

// Writes the column layout and the row height into BazaGrid.ini in the data folder; closeEvent
// calls this under guarded.
void TFBaza::saveGridLayout() {
    IniFile ini(bazaGridIniPath(dataDir_));
    grid->saveLayout(ini, LayoutSection);
    grid->saveRowHeight(ini, RowSection, RowKey);
}

void TFBaza::restoreGridLayout() {
    // The design first, so that whatever the file lacks or holds damaged
    // takes its designed value.
    grid->resetLayout();
    const IniFile ini(bazaGridIniPath(dataDir_));
    grid->restoreLayout(ini, LayoutSection);
    // Only a stored row height that is not an integer is reported, quoting the raw text from the
    // file.
    if (grid->restoreRowHeight(ini, RowSection, RowKey, DefaultRowHeight) == IniFile::IntStatus::NotAnInteger)
        dialogs_.showError(
            u"«%1» не является допустимым целым числом"_s.arg(ini.readString(RowSection, RowKey)), this);
}

// A spontaneous show, one coming from the window system, skips the restore, so only a show that
// the program asks for re-reads the file.
void TFBaza::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        guarded(dialogs_, this, [this] { restoreGridLayout(); });
}

// The layout is saved before the base handler runs, and a failed save is handled by guarded
// without stopping the close.
void TFBaza::closeEvent(QCloseEvent *event) {
    guarded(dialogs_, this, [this] { saveGridLayout(); });
    QMainWindow::closeEvent(event);
}

// Reacts only when this window becomes the active one and an editor callback has been set; the
// callback may still return null.
void TFBaza::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !editorWindow_)
        return;
    // An open editor stays above the register.
    if (QWidget *editor = editorWindow_(); editor && editor->isVisible())
        editor->raise();
}

// No event is ever consumed: after toggling editing, every event goes on to the base filter, so
// the grid still handles it.
bool TFBaza::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == grid)
            onGridKeyDown(static_cast<QKeyEvent *>(event)->key());
        break;
    case QEvent::KeyRelease:
        if (watched == grid)
            onGridKeyUp();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        onGridMouseDown();
        break;
    case QEvent::MouseButtonRelease:
        onGridMouseUp();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace mv
