/*
 * Provides the currency rate directory on a DirectoryWindow: four unsortable columns for the date
 * and three rates, plus a "Пересчитать" action, a base-currency heading and a status line.
 * "Добавить" reads the last row's rates, stores a new row dated today, and moves to it.
 * "Пересчитать" gathers the current row's rates, the base currency and the sales department,
 * checks them, asks for confirmation, and then recalculates prices and refreshes the goods and
 * rate tables. Closing re-reads the current-rate query, so other screens see any change.
 */
#include "goods/SprUE.h"

#include "database/DMAuto.h"
#include "goods/CurrencyRules.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Four decimals, for display of the three rate columns.
const QString RateFormat = u"0.0000"_s;

DirectoryWindow::Design currenciesDesign() {
    DirectoryWindow::Design d;
    d.objectName = u"FSprUE"_s;
    d.caption = u"Справочник курсов валют"_s;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The rows stay in date order: "Добавить" and the latest rate rely on it.
    d.columns = {
        {.field = u"UEDate"_s,
         .title = u"Дата"_s,
         .width = 90,
         .editor = DataGridColumn::Editor::Calendar,
         .sortable = false},
        {.field = u"Dollar"_s,
         .title = u"КУРС|$"_s,
         .width = 90,
         .alignment = right,
         .editor = DataGridColumn::Editor::Calculator,
         .sortable = false},
        {.field = u"EURO"_s,
         .title = u"КУРС|EUR"_s,
         .width = 90,
         .alignment = right,
         .editor = DataGridColumn::Editor::Calculator,
         .sortable = false},
        {.field = u"Yena"_s,
         .title = u"КУРС|Y 100"_s,
         .width = 90,
         .alignment = right,
         .editor = DataGridColumn::Editor::Calculator,
         .sortable = false},
    };
    // Turns on the directory's add item, which is routed to AddClick.
    d.addItem = true;
    return d;
}

QChar systemDecimalPoint() {
    const QString point = QLocale().decimalPoint();
    // Falls back to '.' when the locale gives no decimal point; the confirmation text uses it.
    return point.isEmpty() ? u'.' : point.front();
}

CurrencyRates ratesOf(const DataSet &ds) {
    // Reads the current row, so callers position the cursor first.
    return {ds.value(u"Dollar"_s).toMoney(), ds.value(u"EURO"_s).toMoney(), ds.value(u"Yena"_s).toMoney()};
}

} // namespace

TFSprUE::TFSprUE(DialogService &dialogs, TDMA &dm, QWidget *parent)
    : DirectoryWindow(dialogs, dm.DSSprUE, currenciesDesign(), parent), dm_(dm) {
    for (const QString &field : {u"Dollar"_s, u"EURO"_s, u"Yena"_s})
        dm_.ADOTSprUE.setDisplayFormat(field, RateFormat);

    recalculate_ = new QAction(u"Пересчитать"_s, this);
    // Inserted before the close action, so it appears ahead of it in the menu bar.
    menuBar()->insertAction(closeAction(), recalculate_);
    connect(recalculate_, &QAction::triggered, this, [this] { RecalculateClick(); });

    auto *box = static_cast<QVBoxLayout *>(layout());
    heading_ = new QLabel(this);
    heading_->setObjectName(u"Label1"_s);
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    heading_->setContentsMargins(4, 4, 4, 4);
    // Index 0 places the heading above the grid; the status line is added last, below it.
    box->insertWidget(0, heading_);

    status_ = new QStatusBar(this);
    status_->setObjectName(u"StatusBar1"_s);
    status_->setSizeGripEnabled(false);
    status_->showMessage(u"Enter - изменить"_s);
    box->addWidget(status_);
    resize(420, 380);
}

int TFSprUE::baseCurrency() const {
    const DataSet &config = dm_.ADOTConfig;
    // With no configuration row the base currency is taken as the rouble.
    if (!config.isActive() || config.isEmpty())
        return ValutaRouble;
    return static_cast<int>(config.value(u"Valuta"_s).toInt());
}

void TFSprUE::FormShow() {
    heading_->setText(baseCurrencyHeading(baseCurrency()));
}

void TFSprUE::showEvent(QShowEvent *event) {
    // Set before the base show so the heading is right when the window first appears.
    FormShow();
    DirectoryWindow::showEvent(event);
}

void TFSprUE::AddClick() {
    DataSet &ds = table();
    std::optional<CurrencyRates> last;
    // An error here, including a pending edit that cannot be stored, abandons the add with nothing
    // appended.
    if (!guarded(dialogs(), this, [&] {
            ds.checkBrowseMode();
            if (!ds.isEmpty()) {
                // The last row is the latest rate only because the rows are kept in date order.
                ds.last();
                last = ratesOf(ds);
            }
        }))
        return;
    // Rates of the last row, with 1 in place of any rate not above zero, or 1 for all without a
    // row.
    const CurrencyRates rates = newRateRowRates(last);
    if (!appendEntry({{u"UEDate"_s, Value(QDate::currentDate())},
                      {u"Dollar"_s, Value(rates.dollar)},
                      {u"EURO"_s, Value(rates.euro)},
                      {u"Yena"_s, Value(rates.yenPer100)},
                      {u"Tec"_s, Value(false)}}))
        return;
    // The cursor moves to the appended row before the grid gets focus.
    guarded(dialogs(), this, [&ds] { ds.last(); });
    grid()->setFocus();
}

bool TFSprUE::RecalculateClick() {
    DataSet &ds = table();
    PriceRecalculation recalculation;
    CurrencyRates shown;
    // Every check runs before the question, so the user is asked only when recalculation can
    // proceed.
    const bool ready = guarded(dialogs(), this, [&] {
        ds.checkBrowseMode();
        if (ds.isEmpty())
            throw Error(u"Нет курсов валют: добавьте строку с курсами."_s);
        shown = ratesOf(ds);
        recalculation.rateRowId = ds.value(u"IDUE"_s).toInt();
        recalculation.rates = shown;
        recalculation.valuta = baseCurrency();
        const DataSet &config = dm_.ADOTConfig;
        // With no configuration row, the sales department is null and the recalculation is
        // refused.
        const Value sales = config.isActive() && !config.isEmpty() ? config.value(u"PodrazdReal"_s) : Value();
        if (sales.isNull())
            throw Error(
                u"Не задано подразделение для реализации (настройки, «Общие»); цены не пересчитаны."_s);
        recalculation.salesDepartment = sales.toInt();
        checkPriceRecalculation(recalculation);
    });
    if (!ready)
        return false;
    // The question shows the current row's rates with the system decimal point; No returns false
    // with nothing changed.
    if (!dialogs().confirm(recalculationQuestion(shown, recalculation.valuta, systemDecimalPoint()), this))
        return false;
    Database *db = dm_.ADOConnection();
    return guarded(dialogs(), this, [&] {
        // Thrown inside guarded, so a missing connection is reported like any other failure.
        if (db == nullptr)
            throw DatabaseError(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
        recalculatePrices(*db, recalculation);
        // The goods table is re-read only if open, then the rate table itself, so the new current
        // row shows.
        if (dm_.ADOTMat.isActive())
            dm_.ADOTMat.refresh();
        ds.refresh();
    });
}

void TFSprUE::done(int result) {
    DirectoryWindow::done(result);
    // Runs after the base close, and only when the current-rate query is open.
    if (dm_.ADOQTecUE.isActive())
        guarded(dialogs(), this, [this] { dm_.ADOQTecUE.refresh(); });
}

} // namespace mv
