/*
 * The goods base window: a grid over the department's goods in the shared goods table, narrowed by
 * a filter bar of manufacturer, make and group choices, with a collapsible panel under it showing
 * the current row's quantity, unit, prices and sums in four currencies, and a document panel on
 * the right. The constructor builds the widgets and installs a row filter on the shared goods
 * table, which the destructor removes again. A non-spontaneous show runs FormShow (currency
 * columns, stored layout, row height, sort, caption, rates, filter, focus), and the first done()
 * after it runs FormClose (post pending edits, save layout). Menu, button and box handlers run
 * inside guarded() with the dialog service and this window, which is what the throwing checks such
 * as currentDepartment rely on.
 */
#include "goods/BazaMat.h"

#include "database/DMAuto.h"
#include "goods/ClearBaza.h"
#include "goods/CurrencyRules.h"
#include "platform/report/TemplateFile.h"
#include "platform/system/IniFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/MoneyBox.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Height of the current-row panel when it is open; closing it shrinks the panel to the 12-pixel
// strip, and toggleRowPanel switches between the two.
constexpr int ExpandedPanelHeight = 79;
// Default drop-down row count stored per column in the layout file; the Position column instead
// gets the size of its pick list, which is 8.
constexpr int DesignDropDownRows = 7;

// Pick list of the Position column; the same static list feeds the column editor and that column's
// drop-down row count, so the two always agree.
const QStringList &positionPickList() {
    static const QStringList list{u"Лев"_s,    u"Прав"_s,    u"Пер"_s,    u"Зад"_s,
                                  u"ЛевПер"_s, u"ПравПер"_s, u"ЛевЗад"_s, u"ПравЗад"_s};
    return list;
}

// Formats a money value with two decimals for the price and sum labels.
QString moneyText(const Value &value) {
    return MoneyBox::format(value.toMoney(), 2);
}

} // namespace

// Emits aboutToDropDown before the popup opens, so a listener can rebuild the items
// (fillChoiceLists does) before the user sees them.
void CloseUpComboBox::showPopup() {
    Q_EMIT aboutToDropDown();
    QComboBox::showPopup();
}

// Emits closedUp only after the popup is gone, so handlers read the index the user left; it also
// fires when the popup closes without a new choice.
void CloseUpComboBox::hidePopup() {
    QComboBox::hidePopup();
    Q_EMIT closedUp();
}

// Design columns of the goods grid. Later code addresses them by index: 3 DateDoc, 4 Position, 5
// EdIzm, 6 KolVo, 7 Price, 8 Summa, 15 YearCreate. Reordering the table below moves these tweaks
// and the drop-down row count of column 4 onto other columns.
std::vector<DataGridColumn> matGridColumns() {
    struct Design {
        const char16_t *field;
        const char16_t *title;
        int width;
    };
    static const Design designs[] = {
        {u"Name", u"Наименование", 200},
        {u"Proizved", u"Производитель", 110},
        {u"MarkaAuto", u"Марка авто", 100},
        {u"DateDoc", u"Дата пост.", 82},
        {u"Position", u"Позиция", 60},
        {u"EdIzm", u"ЕдИзм", 45},
        {u"KolVo", u"Кол-во", 55},
        {u"Price", u"Цена", 80},
        {u"Summa", u"Сумма", 90},
        {u"NoDvig", u"№ Двигат.", 90},
        {u"NoKuzov", u"№ Кузова", 90},
        {u"NoShaccy", u"Шасси", 80},
        {u"Rama", u"Рама", 80},
        {u"Color", u"Цвет", 70},
        {u"VIN", u"VIN", 130},
        {u"YearCreate", u"Год выпуска", 70},
    };
    std::vector<DataGridColumn> columns;
    for (const Design &d : designs) {
        DataGridColumn c;
        c.field = QString::fromUtf16(d.field);
        c.title = QString::fromUtf16(d.title);
        c.width = d.width;
        // A column can be sorted only when matSortFields gives it at least one sort field.
        c.sortFields = matSortFields(c.field);
        c.sortable = !c.sortFields.isEmpty();
        columns.push_back(c);
    }
    // The bold Name column is also the single frozen column set in buildWidgets.
    columns[0].bold = true;
    for (const int centred : {3, 4, 5, 15})
        columns[static_cast<std::size_t>(centred)].alignment = Qt::AlignCenter;
    columns[3].editor = DataGridColumn::Editor::Calendar;
    columns[4].editor = DataGridColumn::Editor::PickList;
    columns[4].pickList = positionPickList();
    columns[6].editor = DataGridColumn::Editor::Calculator;
    columns[7].editor = DataGridColumn::Editor::Calculator;
    // Summa is shown but not edited in the grid; it stays read-only even after bindCurrencyColumns
    // swaps it to another currency's sum field.
    columns[8].readOnly = true;
    return columns;
}

TFBazaMat::TFBazaMat(TDMA &dm, DialogService &dialogs, QWidget *parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs) {
    setObjectName(u"FBazaMat"_s);
    setWindowTitle(u"База учета товаров"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    buildWidgets();
    // The period cleaner gets a callback rather than a number, so it reads the department current
    // at the moment it asks, and it can meet the same "Подразделение не выбрано" error.
    clearBaza_ = new TFClearBaza(
        dm_, dialogs_, [this] { return currentDepartment(); }, this);

    // The rows of the department current in the shared department table,
    // narrowed by the filter bar's choices.
    resolveFilterFields();
    // The handler is installed on the shared ADOTMat table and captures this, so the destructor
    // must remove it. While fMake_ is negative, meaning the filter fields are unresolved, every
    // row is rejected; otherwise the row's department, group, maker and make are judged against
    // choices_ and department_.
    dm_.ADOTMat.setFilterHandler([this](const RecordRef &r) {
        if (fMake_ < 0)
            return false;
        return ADOTMatFilterRecord({r.value(fDepartment_).toInt(), r.value(fGroup_).toInt(),
                                    r.value(fMaker_).toString(), r.value(fMake_).toString()},
                                   choices_, department_);
    });
}

TFBazaMat::~TFBazaMat() {
    // Removes the filter so the shared table no longer calls into this destroyed window.
    dm_.ADOTMat.setFilterHandler({});
}

// Builds three rows (manufacturer, make, group) of a choice box plus "..." and "X" buttons, the
// two arrows that put goods into the document, and the currency rate block that showRates fills.
QWidget *TFBazaMat::buildFilterBar() {
    auto *bar = new QWidget(this);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const auto choiceBox = [bar](const QString &name) {
        auto *box = new CloseUpComboBox(bar);
        box->setObjectName(name);
        box->setMinimumWidth(220);
        box->setMaxVisibleItems(20);
        return box;
    };
    const auto button = [bar](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, bar);
        b->setObjectName(name);
        b->setFixedWidth(26);
        return b;
    };
    manufacturerBox = choiceBox(u"DBLookupComboBox1"_s);
    makeBox = choiceBox(u"DBLookupComboBox2"_s);
    groupBox = choiceBox(u"DBLookupComboBox3"_s);
    manufacturersButton = button(u"BitBtn1"_s, u"..."_s);
    // The manufacturers button spans rows 0 and 1 (see the grid placement below), and the
    // expanding vertical policy lets it fill both rows.
    manufacturersButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    clearManufacturerButton = button(u"BitBtn2"_s, u"X"_s);
    clearMakeButton = button(u"BitBtn3"_s, u"X"_s);
    groupsButton = button(u"BitBtn4"_s, u"..."_s);
    clearGroupButton = button(u"BitBtn5"_s, u"X"_s);
    grid->addWidget(new QLabel(u"Производи."_s, bar), 0, 0);
    grid->addWidget(manufacturerBox, 0, 1);
    grid->addWidget(manufacturersButton, 0, 2, 2, 1);
    grid->addWidget(clearManufacturerButton, 0, 3);
    grid->addWidget(new QLabel(u"Марка"_s, bar), 1, 0);
    grid->addWidget(makeBox, 1, 1);
    grid->addWidget(clearMakeButton, 1, 3);
    grid->addWidget(new QLabel(u"Группа"_s, bar), 2, 0);
    grid->addWidget(groupBox, 2, 1);
    grid->addWidget(groupsButton, 2, 2);
    grid->addWidget(clearGroupButton, 2, 3);

    // The arrows put goods into the document of the panel on the right.
    const auto arrow = [bar](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QToolButton(bar);
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setFixedSize(40, 30);
        return b;
    };
    putOneButton = arrow(u"SpeedButton1"_s, u"->"_s, u"Поместить одну позицию ->"_s);
    putAllButton = arrow(u"SpeedButton2"_s, u"=>>"_s, u"Поместить ВСЕ выбранные позиции ->"_s);
    auto *arrows = new QVBoxLayout;
    arrows->addWidget(putOneButton);
    arrows->addWidget(putAllButton);
    arrows->addStretch(1);

    auto *rates = new QGridLayout;
    rates->setHorizontalSpacing(6);
    auto *based = new QLabel(u"База посчитана по курсу к рублю"_s, bar);
    QFont bold = based->font();
    bold.setBold(true);
    based->setFont(bold);
    LabelUEDate = new QLabel(bar);
    LabelDollar = new QLabel(bar);
    LabelEuro = new QLabel(bar);
    LabelYena = new QLabel(bar);
    // These four labels receive the rate date and the dollar, euro and per-100-yen rates from
    // showRates.
    for (QLabel *value : {LabelUEDate, LabelDollar, LabelEuro, LabelYena}) {
        value->setFont(bold);
        value->setStyleSheet(u"color: #000080"_s);
    }
    rates->addWidget(based, 0, 0, 1, 6);
    rates->addWidget(new QLabel(u"на: "_s, bar), 1, 0);
    rates->addWidget(LabelUEDate, 1, 1, 1, 5);
    rates->addWidget(new QLabel(u"$"_s, bar), 2, 0);
    rates->addWidget(LabelDollar, 2, 1);
    rates->addWidget(new QLabel(u"EUR"_s, bar), 2, 2);
    rates->addWidget(LabelEuro, 2, 3);
    rates->addWidget(new QLabel(u"Y 100"_s, bar), 2, 4);
    rates->addWidget(LabelYena, 2, 5);
    auto *below = new QLabel(u"Цены и стоимости смотри внизу экрана"_s, bar);
    below->setStyleSheet(u"color: #800000"_s);
    rates->addWidget(below, 3, 0, 1, 6);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 4, 6, 4);
    row->addLayout(grid);
    row->addLayout(arrows);
    row->addStretch(1);
    row->addLayout(rates);
    return bar;
}

// The panel is a clickable strip over a grid of labels. Both the strip and the panel are
// event-filtered: a mouse release on the strip toggles the panel, and a resize of the panel
// refreshes the strip's marker.
QWidget *TFBazaMat::buildRowPanel() {
    rowPanel = new QWidget(this);
    rowPanel->setObjectName(u"Panel2"_s);
    rowPanel->setAutoFillBackground(true);
    rowPanelStrip = new QLabel(rowPanel);
    rowPanelStrip->setObjectName(u"Panel3"_s);
    rowPanelStrip->setFixedHeight(12);
    rowPanelStrip->setCursor(Qt::PointingHandCursor);
    QFont stripFont = rowPanelStrip->font();
    stripFont.setBold(true);
    // One point smaller than the default font, never under 6; a font sized in pixels reports -1
    // here, which also ends at 6.
    stripFont.setPointSize(std::max(6, stripFont.pointSize() - 1));
    rowPanelStrip->setFont(stripFont);
    rowPanelStrip->setStyleSheet(u"background: #d4d0c8"_s);
    rowPanelStrip->installEventFilter(this);

    auto *body = new QWidget(rowPanel);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(1);
    LabelName = new QLabel(body);
    QFont bold = LabelName->font();
    bold.setBold(true);
    LabelName->setFont(bold);
    LabelKolVo = new QLabel(body);
    LabelEdIzm = new QLabel(body);
    grid->addWidget(LabelName, 0, 0, 1, 2);
    grid->addWidget(new QLabel(u"Кол-во"_s, body), 1, 0);
    grid->addWidget(LabelKolVo, 1, 1);
    grid->addWidget(new QLabel(u"Ед.изм."_s, body), 2, 0);
    grid->addWidget(LabelEdIzm, 2, 1);
    // The four currency columns in this order; priceLabels and sumLabels are filled in the same
    // order, and updateRowPanel's field arrays rely on it (index 0 roubles, 1 dollars, 2 euros, 3
    // yen).
    const QStringList headings{u"Руб"_s, u"$"_s, u"EUR"_s, u"Y"_s};
    grid->addWidget(new QLabel(u"Цена"_s, body), 1, 2);
    grid->addWidget(new QLabel(u"Сумма"_s, body), 2, 2);
    for (int i = 0; i < 4; ++i) {
        auto *heading = new QLabel(headings[i], body);
        heading->setAlignment(Qt::AlignCenter);
        heading->setFont(bold);
        grid->addWidget(heading, 0, 3 + i);
        auto *price = new QLabel(body);
        auto *sum = new QLabel(body);
        for (QLabel *l : {price, sum}) {
            l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l->setMinimumWidth(110);
            l->setFrameShape(QFrame::StyledPanel);
        }
        grid->addWidget(price, 1, 3 + i);
        grid->addWidget(sum, 2, 3 + i);
        priceLabels.push_back(price);
        sumLabels.push_back(sum);
    }
    // Stretching the empty column 7 keeps the value columns packed on the left.
    grid->setColumnStretch(7, 1);

    auto *layout = new QVBoxLayout(rowPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(rowPanelStrip);
    layout->addWidget(body);
    // The fixed height is the open state; toggleRowPanel and updateStrip tell the states apart by
    // comparing the panel height with the strip height.
    rowPanel->setFixedHeight(ExpandedPanelHeight);
    rowPanel->installEventFilter(this);
    return rowPanel;
}

void TFBazaMat::buildWidgets() {
    mainMenu = new QMenuBar(this);
    addGoodsAction = mainMenu->addAction(u"Добавить"_s);
    cardAction = mainMenu->addAction(u"Карточка"_s);
    deleteMenu = mainMenu->addMenu(u"Удалить"_s);
    deleteCurrentAction = deleteMenu->addAction(u"Текущую запись"_s);
    deleteAllShownAction = deleteMenu->addAction(u"Все выбранное"_s);
    cleanMenu = deleteMenu->addMenu(u"\"Чистить\""_s);
    deleteForPeriodAction = cleanMenu->addAction(u"Удаление за период"_s);
    deleteZeroQuantityAction = cleanMenu->addAction(u"Удалить с кол.=0 (ноль)"_s);
    saleAction = mainMenu->addAction(u"Реализация"_s);
    transferAction = mainMenu->addAction(u"Передача"_s);
    priceListAction = mainMenu->addAction(u"Прайс лист"_s);
    documentsAction = mainMenu->addAction(u"Документы"_s);
    currenciesAction = mainMenu->addAction(u"Валюты"_s);
    closeAction = mainMenu->addAction(u"Закрыть"_s);

    QWidget *filterBar = buildFilterBar();

    // The grid shows DSMat, whose data changes are tracked further down to keep the row panel and
    // the card action current.
    goodsGrid = new DataGrid(dialogs_, this);
    goodsGrid->setObjectName(u"DBGridEh1"_s);
    goodsGrid->setDataSource(&dm_.DSMat);
    goodsGrid->setDesignRowHeight(MatDefaultRowHeight);
    goodsGrid->setColumns(matGridColumns());
    // The frozen Name column lives in its own view with its own viewport, which is why that
    // viewport is also filtered and connected for double-click below.
    goodsGrid->setFrozenColumnCount(1);
    goodsGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    goodsGrid->setIncrementalSearch(DataGrid::IncrementalSearch::Preferred);
    // Insert does not add a row, a mouse click does not open an editor, and new rows are not
    // appended at the end; the event filter additionally blocks editing while Insert or a mouse
    // button is held.
    goodsGrid->setInsertKeyInserts(false);
    goodsGrid->setMouseOpensEditor(false);
    goodsGrid->setAppendAtEnd(false);
    goodsGrid->installEventFilter(this);
    goodsGrid->viewport()->installEventFilter(this);
    goodsGrid->frozenView()->viewport()->installEventFilter(this);
    // One drop-down row count and width per grid column: counts start at 7, widths at 0, and the
    // Position column gets 8. restoreLayout resets them to exactly these values before applying
    // the stored layout.
    dropDownRows_.assign(static_cast<std::size_t>(goodsGrid->gridColumnCount()), DesignDropDownRows);
    dropDownWidths_.assign(static_cast<std::size_t>(goodsGrid->gridColumnCount()), 0);
    dropDownRows_[4] = static_cast<int>(positionPickList().size());

    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(goodsGrid, 1);
    leftLayout->addWidget(buildRowPanel());

    buildDocPanel();
    // Stretch factor 1 on the left side gives the goods grid any extra width; the document panel
    // keeps its size.
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(DocPanel);
    splitter->setStretchFactor(0, 1);

    statusLine = new QStatusBar(this);
    statusLine->setSizeGripEnabled(false);
    // The left label is a fixed hint; StatusHint takes the remaining width and is set and cleared
    // by the event filter as the mouse enters and leaves the grid, the lines grid and the filter
    // boxes.
    auto *editing = new QLabel(u"Enter - радактирвание"_s, statusLine);
    editing->setMinimumWidth(200);
    StatusHint = new QLabel(statusLine);
    statusLine->addWidget(editing);
    statusLine->addWidget(StatusHint, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(mainMenu);
    layout->addWidget(filterBar);
    layout->addWidget(splitter, 1);
    layout->addWidget(statusLine);

    // The three filter boxes are watched only for the Enter and Leave hints.
    for (QWidget *hinted : {static_cast<QWidget *>(manufacturerBox), static_cast<QWidget *>(makeBox),
                            static_cast<QWidget *>(groupBox)})
        hinted->installEventFilter(this);

    // Turns a member function pointer into a slot that runs it inside guarded(), so every handler
    // connected through it gets the same treatment of its failures.
    const auto handler = [this](void (TFBazaMat::*member)()) {
        return [this, member] {
            guarded(dialogs_, this, [this, member] { (this->*member)(); });
        };
    };
    connect(addGoodsAction, &QAction::triggered, this, handler(&TFBazaMat::addGoods));
    connect(cardAction, &QAction::triggered, this, handler(&TFBazaMat::openCard));
    connect(deleteCurrentAction, &QAction::triggered, this, handler(&TFBazaMat::deleteCurrentRow));
    connect(deleteAllShownAction, &QAction::triggered, this, handler(&TFBazaMat::deleteAllShown));
    connect(deleteForPeriodAction, &QAction::triggered, this, handler(&TFBazaMat::deleteForPeriod));
    connect(deleteZeroQuantityAction, &QAction::triggered, this, handler(&TFBazaMat::deleteZeroQuantityRows));
    connect(saleAction, &QAction::triggered, this, handler(&TFBazaMat::startSale));
    connect(transferAction, &QAction::triggered, this, handler(&TFBazaMat::startTransfer));
    connect(priceListAction, &QAction::triggered, this, handler(&TFBazaMat::startPriceList));
    connect(documentsAction, &QAction::triggered, this, handler(&TFBazaMat::openDocuments));
    connect(currenciesAction, &QAction::triggered, this, handler(&TFBazaMat::openCurrencyRates));
    connect(putOneButton, &QToolButton::clicked, this, handler(&TFBazaMat::putCurrentRow));
    connect(putAllButton, &QToolButton::clicked, this, handler(&TFBazaMat::putAllRows));
    // A double click in either the scrolling view or the frozen view puts the current row into the
    // document.
    for (QAbstractItemView *view :
         std::initializer_list<QAbstractItemView *>{goodsGrid, goodsGrid->frozenView()})
        connect(view, &QAbstractItemView::doubleClicked, this, handler(&TFBazaMat::putCurrentRow));
    connect(deleteLineButton, &QToolButton::clicked, this, handler(&TFBazaMat::deleteLine));
    connect(postButton, &QToolButton::clicked, this, handler(&TFBazaMat::postDocument));
    connect(closeDocumentButton, &QToolButton::clicked, this, handler(&TFBazaMat::closeDocument));
    connect(documentMenu, &QMenu::aboutToShow, this, handler(&TFBazaMat::onDocumentMenuAboutToShow));
    connect(NSchet, &QAction::triggered, this, handler(&TFBazaMat::NSchetClick));
    connect(NNaklad, &QAction::triggered, this, handler(&TFBazaMat::NNakladClick));
    connect(NCheck, &QAction::triggered, this, handler(&TFBazaMat::NCheckClick));
    connect(NPrice, &QAction::triggered, this, handler(&TFBazaMat::NPriceClick));
    // Closing goes through done(), which runs FormClose once.
    connect(closeAction, &QAction::triggered, this, [this] { close(); });
    // A choice takes effect when a popup closes; manufacturer only refilters, while make and group
    // also re-run FormShow.
    connect(manufacturerBox, &CloseUpComboBox::closedUp, this, handler(&TFBazaMat::onManufacturerChosen));
    connect(makeBox, &CloseUpComboBox::closedUp, this, handler(&TFBazaMat::onMakeChosen));
    connect(groupBox, &CloseUpComboBox::closedUp, this, handler(&TFBazaMat::onGroupChosen));
    // Every box rebuilds all three lists before dropping down, so they show what the lookup tables
    // hold now.
    for (CloseUpComboBox *box : {manufacturerBox, makeBox, groupBox})
        connect(box, &CloseUpComboBox::aboutToDropDown, this, [this] { fillChoiceLists(); });
    connect(clearManufacturerButton, &QPushButton::clicked, this, handler(&TFBazaMat::clearManufacturer));
    connect(clearMakeButton, &QPushButton::clicked, this, handler(&TFBazaMat::clearMake));
    connect(clearGroupButton, &QPushButton::clicked, this, handler(&TFBazaMat::clearGroup));
    // The manufacturers and groups windows are optional callbacks; the buttons do nothing while
    // they are unset.
    connect(manufacturersButton, &QPushButton::clicked, this, [this] {
        if (windows_.manufacturers)
            guarded(dialogs_, this, [this] { windows_.manufacturers(this); });
    });
    connect(groupsButton, &QPushButton::clicked, this, [this] {
        if (windows_.groups)
            guarded(dialogs_, this, [this] { windows_.groups(this); });
    });
    // Every change refreshes the row panel; the card action is re-evaluated only when the data set
    // changes as a whole, since moving between rows does not change whether the table has rows.
    connect(&dm_.DSMat, &DataSource::dataChanged, this, [this](DataChange change) {
        updateRowPanel();
        if (change == DataChange::DataSetChanged)
            updateCardAction();
    });
    // Sets the strip's marker for the open panel and disables the card action until the table has
    // rows.
    updateStrip();
    updateCardAction();
}

// Opens maximized and modal over the opener.
void TFBazaMat::openAbove(QWidget *opener) {
    setWindowState(windowState() | Qt::WindowMaximized);
    execAbove(*this, opener);
}

// Returns the IDPodrazd of the current department row; throws "Подразделение не выбрано" when the
// department table is closed, empty or has no id. Some handlers call it only for this check.
std::int64_t TFBazaMat::currentDepartment() const {
    const DataSet &departments = dm_.ADOTSprPodrazd;
    if (!departments.isActive() || departments.isEmpty() || departments.value(u"IDPodrazd"_s).isNull())
        throw Error(u"Подразделение не выбрано"_s);
    return departments.value(u"IDPodrazd"_s).toInt();
}

// Empty when there is no department row, in which case the caption reads "База учета товаров ()".
QString TFBazaMat::departmentName() const {
    const DataSet &departments = dm_.ADOTSprPodrazd;
    return departments.isActive() && !departments.isEmpty() ? departments.value(u"NamePodrazd"_s).toString()
                                                            : QString();
}

// The layout ini file in the data folder, found by name without regard to letter case.
QString TFBazaMat::layoutPath() const {
    return report::resolveFileIgnoringCase(dm_.DataDir(), QString::fromUtf16(MatGridIniName));
}

// ------------------------------------------------------------ opening, closing

void TFBazaMat::bindCurrencyColumns() {
    // The base currency comes from the config table, roubles when it is closed or empty. Every
    // column whose field starts with "Price" or "Summa" (case-insensitive, so PriceDol too) is
    // rebound to that currency's price or sum field and title, and its sort fields are recomputed.
    const DataSet &config = dm_.ADOTConfig;
    const int valuta = config.isActive() && !config.isEmpty()
                           ? static_cast<int>(config.value(u"Valuta"_s).toInt())
                           : ValutaRouble;
    std::vector<DataGridColumn> columns = goodsGrid->columns();
    bool changed = false;
    for (DataGridColumn &c : columns) {
        CurrencyColumn bound;
        if (c.field.left(5).compare(u"Price"_s, Qt::CaseInsensitive) == 0)
            bound = priceColumnFor(valuta);
        else if (c.field.left(5).compare(u"Summa"_s, Qt::CaseInsensitive) == 0)
            bound = sumColumnFor(valuta);
        else
            continue;
        if (c.field == bound.field && c.title == bound.title)
            continue;
        c.field = bound.field;
        c.title = bound.title;
        c.sortFields = matSortFields(c.field);
        c.sortable = !c.sortFields.isEmpty();
        changed = true;
    }
    // Recorded even when no column changed.
    valuta_ = valuta;
    // Columns are replaced only when some field or title actually differs.
    if (changed)
        goodsGrid->setColumns(columns);
}

// Starts from the design layout and design drop-down values, then applies the entries found in the
// ini section, keyed by each column's current field name.
void TFBazaMat::restoreLayout() {
    goodsGrid->resetLayout();
    std::fill(dropDownRows_.begin(), dropDownRows_.end(), DesignDropDownRows);
    std::fill(dropDownWidths_.begin(), dropDownWidths_.end(), 0);
    dropDownRows_[4] = static_cast<int>(positionPickList().size());

    const IniFile ini(layoutPath());
    const int count = goodsGrid->gridColumnCount();
    // One optional entry per column; it stays empty when the section or that column's key is
    // missing.
    std::vector<std::optional<MatColumnLayout>> entries(static_cast<std::size_t>(count));
    const QString section = QString::fromUtf16(MatGridSection);
    if (ini.sectionExists(section)) {
        for (int c = 0; c < count; ++c) {
            const DataGridColumn &column = goodsGrid->columns()[static_cast<std::size_t>(c)];
            if (const std::optional<QString> text = ini.value(section, matColumnKey(column.field)))
                entries[static_cast<std::size_t>(c)] = parseColumnLayout(*text);
        }
    }
    // Columns with an entry go to their stored place; the others keep their
    // design place among them.
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int c = 0; c < count; ++c)
        order[static_cast<std::size_t>(c)] = c;
    // Columns without an entry sort by their own index. Example: three columns where only column 2
    // has an entry, with position 0. The keys are 0, 1, 0; the tie between columns 0 and 2 goes to
    // the one with an entry, giving the order 2, 0, 1. stable_sort keeps the design order among
    // all other ties.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const auto &ea = entries[static_cast<std::size_t>(a)];
        const auto &eb = entries[static_cast<std::size_t>(b)];
        const int pa = ea ? ea->position : a;
        const int pb = eb ? eb->position : b;
        if (pa != pb)
            return pa < pb;
        return ea.has_value() && !eb.has_value();
    });
    QHeaderView *header = goodsGrid->horizontalHeader();
    // Slot v receives logical column order[v] from wherever it currently is; moving a section
    // leftward to v only shifts slots at v and beyond, so the slots already placed stay put.
    for (int v = 0; v < count; ++v)
        header->moveSection(header->visualIndex(order[static_cast<std::size_t>(v)]), v);
    // The last column with a positive stored marker wins; -1 clears the sort marker when none has
    // one.
    int marker = -1;
    for (int c = 0; c < count; ++c) {
        const auto &e = entries[static_cast<std::size_t>(c)];
        if (!e)
            continue;
        // Only columns with an entry get a stored width, visibility and drop-down values; the rest
        // keep the design values set above.
        goodsGrid->setColumnWidth(c, e->width);
        goodsGrid->setColumnVisible(c, e->visible);
        dropDownRows_[static_cast<std::size_t>(c)] = e->dropDownRows;
        dropDownWidths_[static_cast<std::size_t>(c)] = e->dropDownWidth;
        if (e->marker > 0)
            marker = c;
    }
    goodsGrid->setSortMarker(marker);
}

// Writes one entry per column (visual position, width, visibility, sort marker and drop-down
// values), a "(Default)" entry, and the row height and sort order in a separate section.
void TFBazaMat::saveLayout() {
    if (dm_.DataDir().isEmpty())
        return; // no data folder, nowhere to keep the layout
    IniFile ini(layoutPath());
    const QString section = QString::fromUtf16(MatGridSection);
    QList<QPair<QString, QString>> values;
    const QHeaderView *header = goodsGrid->horizontalHeader();
    for (int c = 0; c < goodsGrid->gridColumnCount(); ++c) {
        const DataGridColumn &column = goodsGrid->columns()[static_cast<std::size_t>(c)];
        MatColumnLayout l;
        l.position = header->visualIndex(c);
        // A visible column saves its current width; a hidden one saves its design width, or 64
        // when it has none, and never less than 1.
        l.width = std::max(1, goodsGrid->isColumnVisible(c) ? goodsGrid->columnWidth(c)
                                                            : (column.width > 0 ? column.width : 64));
        // Both marker and sortIndex are 1 only for the grid's sort column.
        l.marker = goodsGrid->sortColumn() == c ? 1 : 0;
        l.visible = goodsGrid->isColumnVisible(c);
        l.sortIndex = goodsGrid->sortColumn() == c ? 1 : 0;
        l.dropDownRows = dropDownRows_[static_cast<std::size_t>(c)];
        l.dropDownWidth = dropDownWidths_[static_cast<std::size_t>(c)];
        values.append({matColumnKey(column.field), formatColumnLayout(l)});
    }
    values.append({u"(Default)"_s, formatGridDefaults({goodsGrid->rowHeight(), 1})});
    // The section is erased before writing because bindCurrencyColumns can rename the Price and
    // Summa columns, and entries under the old field names would otherwise remain.
    ini.eraseSection(section);
    ini.writeStrings(section, values);
    const QString grid = QString::fromUtf16(MatRowSection);
    ini.writeInt(grid, QString::fromUtf16(MatRowKey), goodsGrid->rowHeight());
    // The table's sort string is kept next to the row height; FormShow reads it back through
    // usableSortOrder.
    ini.writeString(grid, QString::fromUtf16(MatSortKey), dm_.ADOTMat.sort());
}

// The order matters: restoreLayout looks entries up by column field, so the currency columns must
// be bound first for a layout saved under the current currency's field names to be found.
void TFBazaMat::FormShow() {
    // 1. The price and sum columns in the base currency.
    bindCurrencyColumns();
    // 2. The column layout the user left.
    restoreLayout();
    // 3. Row height and sort order.
    const IniFile ini(layoutPath());
    const QString grid = QString::fromUtf16(MatRowSection);
    const IniFile::IntReading row =
        ini.readIntChecked(grid, QString::fromUtf16(MatRowKey), MatDefaultRowHeight);
    // Only a value that is not an integer falls back explicitly; otherwise row.value is used, read
    // with MatDefaultRowHeight as its default.
    goodsGrid->setRowHeight(row.status == IniFile::IntStatus::NotAnInteger ? MatDefaultRowHeight : row.value);
    DataSet &goods = dm_.ADOTMat;
    if (goods.isActive()) {
        // The stored sort, or MatDefaultSort, passes through usableSortOrder before being applied.
        // The marker goes to the last column whose sort field list equals the applied order, or is
        // cleared, which replaces the marker restoreLayout set.
        const QString order = usableSortOrder(
            ini.readString(grid, QString::fromUtf16(MatSortKey), QString::fromUtf16(MatDefaultSort)), goods);
        goods.setSort(order);
        int marker = -1;
        for (int c = 0; c < goodsGrid->gridColumnCount(); ++c) {
            if (goodsGrid->columns()[static_cast<std::size_t>(c)].sortFieldList() == order)
                marker = c;
        }
        goodsGrid->setSortMarker(marker);
    }
    // 4. The caption.
    setWindowTitle(u"База учета товаров ("_s + departmentName() + u")"_s);
    // Rates are reloaded on every showing.
    showRates();
    // 5. The filter.
    refilter();
    // 6. The first column, focused.
    const QHeaderView *header = goodsGrid->horizontalHeader();
    // Looks for the first visible column in visual order, so the current column after a stored
    // reordering is the leftmost one on screen.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (goodsGrid->isColumnVisible(c)) {
            goodsGrid->setCurrentColumn(c);
            break;
        }
    }
    goodsGrid->setFocus();
}

// Posts a pending edit of the goods table before the layout is saved.
void TFBazaMat::FormClose() {
    DataSet &goods = dm_.ADOTMat;
    if (goods.isActive())
        goods.checkBrowseMode();
    saveLayout();
}

// Takes department_ from the current department row (-1 when there is none), re-resolves the field
// indexes because the table may have been reopened, and switches filtering off and on so the
// handler judges every row again with the current choices.
void TFBazaMat::refilter() {
    DataSet &goods = dm_.ADOTMat;
    const DataSet &departments = dm_.ADOTSprPodrazd;
    department_ =
        departments.isActive() && !departments.isEmpty() ? departments.value(u"IDPodrazd"_s).toInt() : -1;
    if (!goods.isActive())
        return;
    resolveFilterFields();
    goods.setFiltered(false);
    goods.setFiltered(true);
    // The filter can change the current row and whether any rows remain, so the panel and the card
    // action are refreshed here.
    updateRowPanel();
    updateCardAction();
}

void TFBazaMat::resolveFilterFields() {
    const DataSet &goods = dm_.ADOTMat;
    fDepartment_ = goods.fieldIndex(u"IDPodrazd"_s);
    fGroup_ = goods.fieldIndex(u"IDGroup"_s);
    fMaker_ = goods.fieldIndex(u"Proizved"_s);
    fMake_ = goods.fieldIndex(u"MarkaAuto"_s);
    // fMake_ acts as the handler's readiness flag: it is -1 when MarkaAuto is missing, and it is
    // forced to -1 when any other filter field is missing.
    if (fDepartment_ < 0 || fGroup_ < 0 || fMaker_ < 0)
        fMake_ = -1; // the handler shows nothing until the table is open
}

// Does nothing without a connection. Otherwise it refreshes the open rates query or opens it, and
// with no row it clears all four labels. The rates use the current locale's decimal point, or '.'
// when the locale gives none.
void TFBazaMat::showRates() {
    DataSet &current = dm_.ADOQTecUE;
    if (!dm_.isConnected())
        return;
    if (current.isActive())
        current.refresh();
    else
        current.open();
    const QChar point = QLocale().decimalPoint().isEmpty() ? u'.' : QLocale().decimalPoint().front();
    if (current.isEmpty()) {
        for (QLabel *l : {LabelUEDate, LabelDollar, LabelEuro, LabelYena})
            l->clear();
        return;
    }
    LabelUEDate->setText(current.value(u"UEDate"_s).toDate().toString(u"dd.MM.yyyy"_s));
    LabelDollar->setText(rateText(current.value(u"Dollar"_s).toMoney(), point));
    LabelEuro->setText(rateText(current.value(u"EURO"_s).toMoney(), point));
    LabelYena->setText(rateText(current.value(u"Yena"_s).toMoney(), point));
}

// ------------------------------------------------------------------ filter bar

void TFBazaMat::fillChoiceLists() {
    // Rebuilds a box with signals blocked, so clearing and refilling fire no selection signals.
    // Item 0 is a blank entry with no data and means "no choice". Items carry the key field as an
    // integer when one is given (groups), otherwise their own text (manufacturers, makes). The
    // current choice is reselected by data, falling back to the blank entry.
    const auto fill = [](QComboBox *box, const DataSet &table, const QString &textField,
                         const QString &keyField, const QString &current) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(QString(), QVariant());
        if (table.isActive()) {
            const int t = table.fieldIndex(textField);
            const int k = keyField.isEmpty() ? -1 : table.fieldIndex(keyField);
            for (int row = 0; row < table.recordCount(); ++row) {
                const QString text = table.valueAt(row, t).toString();
                box->addItem(text,
                             k >= 0 ? QVariant::fromValue(table.valueAt(row, k).toInt()) : QVariant(text));
            }
        }
        const int index = box->findData(current.isEmpty() ? QVariant() : QVariant(current));
        box->setCurrentIndex(std::max(0, index));
    };
    fill(manufacturerBox, dm_.ADOTSprCreator, u"NameCreator"_s, {}, choices_.manufacturer);
    fill(makeBox, dm_.ADOTSprModel, u"NameModel"_s, {}, choices_.make);
    // The group box is filled with no current choice and then set separately from choices_.group;
    // this outer blocker keeps the box quiet across that second setCurrentIndex as well.
    const QSignalBlocker block(groupBox);
    fill(groupBox, dm_.ADOTSprGroup, u"NameGroup"_s, u"IDGroup"_s, QString());
    const int group = groupBox->findData(QVariant::fromValue(choices_.group));
    // A group of 0, or an id no longer in the table, shows the blank entry.
    groupBox->setCurrentIndex(choices_.group > 0 && group >= 0 ? group : 0);
}

// Stores the choices and shows them without re-reading the lookup tables. A choice missing from a
// box's items is appended with its text and data so the box can display it, and an empty box first
// gets the blank entry.
void TFBazaMat::setChoices(const MatFilterChoices &choices) {
    choices_ = choices;
    const auto show = [](QComboBox *box, const QString &text, const QVariant &data) {
        const QSignalBlocker block(box);
        int index = data.isValid() ? box->findData(data) : 0;
        if (index < 0) {
            box->addItem(text, data);
            index = box->count() - 1;
        }
        if (box->count() == 0)
            box->addItem(QString(), QVariant());
        box->setCurrentIndex(std::max(0, index));
    };
    show(manufacturerBox, choices.manufacturer,
         choices.manufacturer.isEmpty() ? QVariant() : QVariant(choices.manufacturer));
    show(makeBox, choices.make, choices.make.isEmpty() ? QVariant() : QVariant(choices.make));
    QString groupName;
    // The group's name is looked up only when a group is chosen and the group table is open;
    // otherwise the appended item has empty text.
    if (choices.group > 0 && dm_.ADOTSprGroup.isActive())
        groupName = dm_.ADOTSprGroup.lookup(u"IDGroup"_s, {Value(choices.group)}, u"NameGroup"_s).toString();
    show(groupBox, groupName, choices.group > 0 ? QVariant::fromValue(choices.group) : QVariant());
}

namespace {

// Index 0 is the blank entry, so it and "no selection" both mean no choice.
QString textChoice(const QComboBox *box) {
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

} // namespace

void TFBazaMat::onManufacturerChosen() {
    choices_.manufacturer = textChoice(manufacturerBox);
    refilter();
}

void TFBazaMat::onMakeChosen() {
    choices_.make = textChoice(makeBox);
    FormShow();
}

void TFBazaMat::onGroupChosen() {
    const QVariant data = groupBox->currentData();
    choices_.group = data.isValid() ? data.toLongLong() : 0;
    FormShow();
}

// Clears all three choices.
void TFBazaMat::clearManufacturer() {
    setChoices({});
    refilter();
}

void TFBazaMat::clearMake() {
    // Keeps the manufacturer and clears both the make and the group.
    setChoices({choices_.manufacturer, {}, 0});
    refilter();
}

void TFBazaMat::clearGroup() {
    // Keeps the manufacturer and the make; FormShow already ends with a refilter, and a second one
    // follows.
    setChoices({choices_.manufacturer, choices_.make, 0});
    FormShow();
    refilter();
}

// ------------------------------------------------------------------ the menu

void TFBazaMat::addGoods() {
    // Called only for its throw when no department is current; the receipt window opens only when
    // its callback is set.
    currentDepartment();
    if (windows_.receipt)
        windows_.receipt(this);
}

void TFBazaMat::openCard() {
    // Refused with an error when the goods table is closed or has no rows, even if the menu item
    // was reached.
    if (!dm_.ADOTMat.isActive() || dm_.ADOTMat.isEmpty())
        throw Error(u"Нет выбранного товара"_s);
    if (windows_.card)
        windows_.card(this);
}

void TFBazaMat::deleteCurrentRow() {
    goodsGrid->deleteCurrent(u"Удалить?"_s);
}

// After a Yes, posts any pending edit, collects the ID of every row the goods table reports and
// deletes them by id in the database. The table is refreshed whether or not the delete fails, so
// the grid matches what is stored.
void TFBazaMat::deleteAllShown() {
    if (dialogs_.message(DialogService::Kind::Warning, u"ВНИМАНИЕ! Вы хотите удалить все выбранные записи?"_s,
                         DialogService::Buttons::YesNo, this) != DialogService::Answer::Yes)
        return;
    DataSet &goods = dm_.ADOTMat;
    goods.checkBrowseMode();
    const int id = goods.fieldIndex(u"ID"_s);
    std::vector<std::int64_t> ids;
    ids.reserve(static_cast<std::size_t>(goods.recordCount()));
    for (int row = 0; row < goods.recordCount(); ++row)
        ids.push_back(goods.valueAt(row, id).toInt());
    // Without a connection nothing is deleted and a general database error is raised.
    Database *db = dm_.ADOConnection();
    if (!db)
        throw DatabaseError(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
    try {
        deleteGoodsRows(*db, ids);
    } catch (...) {
        goods.refresh(); // show what is stored now
        throw;
    }
    goods.refresh();
}

// Checks that a department is current before opening the period cleaner modally over this window.
void TFBazaMat::deleteForPeriod() {
    currentDepartment();
    execAbove(*clearBaza_, this);
}

// After confirmation, posts a pending edit, deletes the zero-quantity goods of the current
// department in the database and refreshes the table. With no department current, the error is
// raised before anything is deleted.
void TFBazaMat::deleteZeroQuantityRows() {
    if (!dialogs_.confirm(u"Удалить товары с нулевым количеством ?"_s, this))
        return;
    Database *db = dm_.ADOConnection();
    if (!db)
        throw DatabaseError(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
    dm_.ADOTMat.checkBrowseMode();
    deleteZeroQuantity(*db, currentDepartment());
    dm_.ADOTMat.refresh();
}

// The rates are reloaded after the rates window returns, and also when no such window is set.
void TFBazaMat::openCurrencyRates() {
    if (windows_.currencyRates)
        windows_.currencyRates(this);
    showRates();
}

// ---------------------------------------------------------- current-row panel

void TFBazaMat::updateRowPanel() {
    // With no row (table closed or empty), every label is blanked. The quantity is formatted with
    // two decimals; the price and sum fields follow the currency order of the labels.
    const DataSet &goods = dm_.ADOTMat;
    const bool row = goods.isActive() && !goods.isEmpty();
    const auto value = [&](const char16_t *field) {
        return row ? goods.value(QString::fromUtf16(field)) : Value();
    };
    LabelName->setText(value(u"Name").toString());
    LabelKolVo->setText(row ? MoneyBox::format(value(u"KolVo").toMoney(), 2, true) : QString());
    LabelEdIzm->setText(value(u"EdIzm").toString());
    const char16_t *prices[] = {u"Price", u"PriceDol", u"PriceEURO", u"PriceYena"};
    const char16_t *sums[] = {u"Summa", u"SummaDol", u"SummaEURO", u"SummaYena"};
    for (std::size_t i = 0; i < 4; ++i) {
        priceLabels[i]->setText(row ? moneyText(value(prices[i])) : QString());
        sumLabels[i]->setText(row ? moneyText(value(sums[i])) : QString());
    }
}

void TFBazaMat::updateCardAction() {
    cardAction->setEnabled(dm_.ADOTMat.isActive() && !dm_.ADOTMat.isEmpty());
}

void TFBazaMat::toggleRowPanel() {
    // An open panel, taller than the strip, shrinks to the strip height; a closed one grows back
    // to ExpandedPanelHeight.
    rowPanel->setFixedHeight(rowPanel->height() > rowPanelStrip->height() ? rowPanelStrip->height()
                                                                          : ExpandedPanelHeight);
    updateStrip();
}

void TFBazaMat::updateStrip() {
    // Uses maximumHeight, which setFixedHeight sets at once, so the state is right even before the
    // layout has resized the panel. An open panel shows a maroon " х", a closed one a green " ^".
    const bool expanded = rowPanel->maximumHeight() > rowPanelStrip->height();
    rowPanelStrip->setText(expanded ? u" х"_s : u" ^"_s);
    rowPanelStrip->setStyleSheet(expanded ? u"background: #d4d0c8; color: #800000"_s
                                          : u"background: #d4d0c8; color: #008000"_s);
}

// ------------------------------------------------------------------- events

void TFBazaMat::showEvent(QShowEvent *event) {
    // Spontaneous shows, which come from the window system rather than from show() or exec(), are
    // skipped, so FormShow runs once per opening. Clearing closing_ lets the next done() run
    // FormClose.
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        closing_ = false;
        guarded(dialogs_, this, [this] { FormShow(); });
    }
}

void TFBazaMat::done(int result) {
    // closing_ makes FormClose run only once per showing even if done() is called again;
    // QDialog::done is reached once the guarded call returns.
    if (!closing_) {
        closing_ = true;
        guarded(dialogs_, this, [this] { FormClose(); });
    }
    QDialog::done(result);
}

bool TFBazaMat::eventFilter(QObject *watched, QEvent *event) {
    // The grid counts as hovered over the grid widget, its viewport or the frozen view's viewport.
    const bool overGrid = watched == goodsGrid || watched == goodsGrid->viewport() ||
                          watched == goodsGrid->frozenView()->viewport();
    switch (event->type()) {
    case QEvent::Enter:
        if (overGrid)
            StatusHint->setText(u"Для реализации товара двойной клик мыши"_s);
        else if (watched == linesGrid->viewport())
            StatusHint->setText(u"Товар для реализации"_s);
        else if (watched == groupBox)
            StatusHint->setText(u"Выбор товаров по группе-виду"_s);
        else if (watched == makeBox)
            StatusHint->setText(u"Выбор товаров по конкретной марке"_s);
        else if (watched == manufacturerBox)
            StatusHint->setText(u"Выбор товаров по производителю"_s);
        break;
    case QEvent::Leave:
        if (overGrid || watched == manufacturerBox || watched == makeBox || watched == groupBox ||
            watched == linesGrid->viewport())
            StatusHint->clear();
        break;
    case QEvent::KeyPress:
        // Holding Insert over the grid turns editing off; any key release on the grid turns it
        // back on.
        if (watched == goodsGrid && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert)
            goodsGrid->setEditingEnabled(false);
        break;
    case QEvent::KeyRelease:
        if (watched == goodsGrid)
            goodsGrid->setEditingEnabled(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A press or double click over the grid turns editing off until the button is released, so
        // a double click puts the row into the document instead of opening a cell editor.
        if (overGrid)
            goodsGrid->setEditingEnabled(false);
        break;
    case QEvent::MouseButtonRelease:
        if (overGrid)
            goodsGrid->setEditingEnabled(true);
        else if (watched == rowPanelStrip)
            toggleRowPanel();
        break;
    case QEvent::Resize:
        if (watched == rowPanel)
            updateStrip();
        break;
    default:
        break;
    }
    // The base handler's result is returned, so every watched event still reaches its target.
    return QDialog::eventFilter(watched, event);
}

} // namespace mv
