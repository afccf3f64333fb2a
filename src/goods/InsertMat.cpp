/*
 * Builds and runs the goods dialog, which either appends a new goods row for the current
 * department or edits the register's current row. prepare must run before each showing: it resets
 * the texts, refills the lists from the reference tables and presets controls from the goods
 * table, then loads the newest currency rates and tints the non-base currency boxes. The fields_
 * table pairs each column that store writes with its control and a conversion kind; presetFrom and
 * store both walk it, so a column added there is read and written in one place. Edits to quantity,
 * prices or sums run pricesChanged, which recomputes the boxes through synchronisePrices.
 */
#include "goods/InsertMat.h"

#include "database/DMAuto.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"
#include "platform/ui/MoneyBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Goods table column names in rouble, dollar, euro, yen order, so index i matches PriceBoxes[i]
// and SumBoxes[i]. Only PriceColumns enters fields_, so store writes prices but not the sum
// columns, which presetFrom reads separately.
const char16_t *const PriceColumns[] = {u"Price", u"PriceDol", u"PriceEURO", u"PriceYena"};
const char16_t *const SumColumns[] = {u"Summa", u"SummaDol", u"SummaEURO", u"SummaYena"};

// Turns a missing connection into a DatabaseError so callers can use a reference directly. Every
// query in this file goes through it.
Database &connection(TDMA &dm) {
    Database *db = dm.ADOConnection();
    if (!db)
        throw DatabaseError(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
    return *db;
}

} // namespace

// Emits before the base class opens the list, so a directly connected slot (as nameBox's is)
// refills the choices before they are shown.
void RefilledChoiceBox::showPopup() {
    Q_EMIT aboutToDropDown();
    TextChoiceBox::showPopup();
}

// An empty text picks entry 0 only when that entry is itself empty; otherwise it clears the
// selection with -1. Other text is matched exactly and case-sensitively, and a miss appends it.
// For example, a manufacturer absent from the reference list still shows, as a new last entry.
void showComboText(QComboBox *box, const QString &text) {
    if (text.isEmpty()) {
        box->setCurrentIndex(box->count() > 0 && box->itemText(0).isEmpty() ? 0 : -1);
        return;
    }
    int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Only builds the widgets; the lists, presets and rates are filled by prepare, which each opening
// runs.
TFInsertMat::TFInsertMat(TDMA &dm, DialogService &dialogs, std::function<std::int64_t()> department,
                         QWidget *parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs), department_(std::move(department)) {
    setObjectName(u"FInsertMat"_s);
    setWindowTitle(u"Приход товара"_s);
    buildWidgets();
    // Quantity 1 and today until the user enters others; both then live
    // for the run.
    EditKolVo->setValue(Money::fromUnits(1));
    receiptDate->setDate(QDate::currentDate());
}

// Creates every control, lays them out in a five-column grid, sets the tab order, fills fields_
// and wires the signals. It is called once, from the constructor.
void TFInsertMat::buildWidgets() {
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    const auto label = [this](const QString &text) {
        return new QLabel(text, this);
    };
    const auto list = [this](const QString &name) {
        auto *box = new QComboBox(this);
        box->setObjectName(name);
        box->setMinimumWidth(220);
        return box;
    };
    const auto ellipsis = [this](const QString &name) {
        auto *b = new QPushButton(u"..."_s, this);
        b->setObjectName(name);
        b->setFixedWidth(26);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    const auto line = [this](const QString &name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };

    manufacturerBox = list(u"DBLookupComboBox1"_s);
    makeBox = list(u"DBLookupComboBox2"_s);
    groupBox = list(u"DBLookupComboBox3"_s);
    manufacturersButton = ellipsis(u"SpeedButton1"_s);
    groupsButton = ellipsis(u"SpeedButton2"_s);
    nameBox = new RefilledChoiceBox(this);
    nameBox->setObjectName(u"ComboBox1"_s);
    EditDvig = line(u"EditDvig"_s);
    EditKuzov = line(u"EditKuzov"_s);
    EditColor = line(u"EditColor"_s);
    EditVIN = line(u"EditVIN"_s);
    EditShaccy = line(u"EditShaccy"_s);
    EditRama = line(u"EditRama"_s);
    EditYear = line(u"EditYear"_s);
    ComboPosition = new TextChoiceBox(this);
    ComboPosition->setObjectName(u"ComboPosition"_s);
    ComboPosition->setChoices(
        {u"Лев"_s, u"Прав"_s, u"Пер"_s, u"Зад"_s, u"ЛевПер"_s, u"ПравПер"_s, u"ЛевЗад"_s, u"ПравЗад"_s});
    receiptDate = new DateBox(this);
    receiptDate->setObjectName(u"DateEdit1"_s);
    ComboEdIzm = new TextChoiceBox(this);
    ComboEdIzm->setObjectName(u"ComboEdIzm"_s);
    const auto number = [this](const QString &name, bool readOnly) {
        auto *box = new MoneyBox(this);
        box->setObjectName(name);
        box->setTrimTrailingZeros(true);
        box->setZeroShownEmpty(true);
        box->setCalculatorButtonVisible(false);
        box->setReadOnly(readOnly);
        box->setMinimumWidth(100);
        return box;
    };
    EditKolVo = number(u"EditKolVo"_s, false);
    // The suffixes give object names such as EditPriceRub and EditSummaDol; the sum boxes are
    // created read-only.
    const QString currencies[] = {u"Rub"_s, u"Dol"_s, u"EURO"_s, u"Yena"_s};
    for (int i = 0; i < 4; ++i) {
        PriceBoxes[i] = number(u"EditPrice"_s + currencies[i], false);
        SumBoxes[i] = number(u"EditSumma"_s + currencies[i], true);
    }
    LabelRates = new QLabel(this);
    LabelRates->setStyleSheet(u"color: #800000"_s);
    LabelRates->setWordWrap(true);
    // Hidden until loadRates finds no rate row or a rate of zero or less.
    LabelRates->hide();
    enterButton = new QPushButton(u"Ввести"_s, this);
    enterButton->setObjectName(u"BitBtn1"_s);
    enterButton->setDefault(true);

    // r counts grid rows; each r++ inside a call moves to the next row after placing that row's
    // last widget.
    int r = 0;
    grid->addWidget(label(u"Производитель"_s), r, 0);
    grid->addWidget(manufacturerBox, r, 1, 1, 3);
    grid->addWidget(manufacturersButton, r++, 4);
    grid->addWidget(label(u"Марка"_s), r, 0);
    grid->addWidget(makeBox, r++, 1, 1, 3);
    grid->addWidget(label(u"Группа"_s), r, 0);
    grid->addWidget(groupBox, r, 1, 1, 3);
    grid->addWidget(groupsButton, r++, 4);
    grid->addWidget(label(u"Наименование"_s), r, 0);
    grid->addWidget(nameBox, r++, 1, 1, 4);

    auto *ids = new QGroupBox(this);
    auto *idGrid = new QGridLayout(ids);
    idGrid->addWidget(label(u"двигатель №"_s), 0, 0);
    idGrid->addWidget(EditDvig, 0, 1);
    idGrid->addWidget(label(u"шасси №"_s), 0, 2);
    idGrid->addWidget(EditShaccy, 0, 3);
    idGrid->addWidget(label(u"кузов №"_s), 1, 0);
    idGrid->addWidget(EditKuzov, 1, 1);
    idGrid->addWidget(label(u"рама №"_s), 1, 2);
    idGrid->addWidget(EditRama, 1, 3);
    idGrid->addWidget(label(u"цвет"_s), 2, 0);
    idGrid->addWidget(EditColor, 2, 1);
    idGrid->addWidget(label(u"год выпуска"_s), 2, 2);
    idGrid->addWidget(EditYear, 2, 3);
    idGrid->addWidget(label(u"(VIN)"_s), 3, 0);
    idGrid->addWidget(EditVIN, 3, 1);
    idGrid->addWidget(label(u"Позиция"_s), 3, 2);
    idGrid->addWidget(ComboPosition, 3, 3);
    grid->addWidget(ids, r++, 0, 1, 5);

    grid->addWidget(label(u"Дата поступления"_s), r, 0);
    grid->addWidget(receiptDate, r, 1);
    grid->addWidget(label(u"Ед.изм."_s), r, 2);
    grid->addWidget(ComboEdIzm, r++, 3);
    grid->addWidget(label(u"Кол-во"_s), r, 0);
    grid->addWidget(EditKolVo, r++, 1);

    const QString headings[] = {u"Руб"_s, u"$"_s, u"EUR"_s, u"Y"_s};
    for (int i = 0; i < 4; ++i) {
        auto *heading = label(headings[i]);
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, r, 1 + i);
    }
    ++r;
    grid->addWidget(label(u"Цена"_s), r, 0);
    for (int i = 0; i < 4; ++i)
        grid->addWidget(PriceBoxes[i], r, 1 + i);
    ++r;
    grid->addWidget(label(u"Сумма"_s), r, 0);
    for (int i = 0; i < 4; ++i)
        grid->addWidget(SumBoxes[i], r, 1 + i);
    ++r;
    grid->addWidget(LabelRates, r++, 0, 1, 5);
    grid->addWidget(enterButton, r, 3, 1, 2);

    // The tab order: the choices, the name, the numbers of the unit, the
    // receipt, then each currency's price and sum, and "Ввести" last.
    QList<QWidget *> order{manufacturerBox,
                           makeBox,
                           groupBox,
                           nameBox,
                           EditDvig,
                           EditKuzov,
                           EditColor,
                           EditVIN,
                           EditShaccy,
                           EditRama,
                           EditYear,
                           ComboPosition,
                           receiptDate->lineEdit(),
                           ComboEdIzm,
                           EditKolVo->lineEdit()};
    // For the date and number boxes the inner line edits are chained rather than the wrapper
    // widgets.
    for (int i = 0; i < 4; ++i)
        order << PriceBoxes[i]->lineEdit() << SumBoxes[i]->lineEdit();
    order << enterButton;
    // Chains each widget to the next, giving one pass from manufacturer to "Ввести".
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // This order is the order in which presetFrom sets controls and store writes columns. The cast
    // on nameBox makes the variant hold the TextChoiceBox alternative, so it takes that text path
    // rather than the QComboBox one.
    fields_ = {
        {u"Proizved"_s, manufacturerBox, MatFieldKind::Text},
        {u"MarkaAuto"_s, makeBox, MatFieldKind::Text},
        {u"IDGroup"_s, groupBox, MatFieldKind::Group},
        {u"Name"_s, static_cast<TextChoiceBox *>(nameBox), MatFieldKind::Text},
        {u"NoDvig"_s, EditDvig, MatFieldKind::Text},
        {u"NoKuzov"_s, EditKuzov, MatFieldKind::Text},
        {u"Color"_s, EditColor, MatFieldKind::Text},
        {u"VIN"_s, EditVIN, MatFieldKind::Text},
        {u"NoShaccy"_s, EditShaccy, MatFieldKind::Text},
        {u"Rama"_s, EditRama, MatFieldKind::Text},
        {u"YearCreate"_s, EditYear, MatFieldKind::Text},
        {u"Position"_s, ComboPosition, MatFieldKind::Text},
        {u"DateDoc"_s, receiptDate, MatFieldKind::Date},
        {u"EdIzm"_s, ComboEdIzm, MatFieldKind::Text},
        {u"KolVo"_s, EditKolVo, MatFieldKind::Money},
    };
    for (int i = 0; i < 4; ++i)
        fields_.push_back({QString::fromUtf16(PriceColumns[i]), PriceBoxes[i], MatFieldKind::Money});

    const PriceBox priceKinds[] = {PriceBox::Rouble, PriceBox::Dollar, PriceBox::Euro, PriceBox::Yen};
    const PriceBox sumKinds[] = {PriceBox::SumRouble, PriceBox::SumDollar, PriceBox::SumEuro,
                                 PriceBox::SumYen};
    for (int i = 0; i < 4; ++i) {
        // Each lambda captures its own kind by value, so a box always reports the same PriceBox;
        // for example, the third sum box reports SumEuro.
        connect(PriceBoxes[i], &MoneyBox::valueEdited, this, [this, k = priceKinds[i]] { pricesChanged(k); });
        connect(SumBoxes[i], &MoneyBox::valueEdited, this, [this, k = sumKinds[i]] { pricesChanged(k); });
    }
    connect(EditKolVo, &MoneyBox::valueEdited, this, [this] { pricesChanged(PriceBox::Quantity); });
    // The refill queries the database and may throw, so it runs inside guarded rather than letting
    // the exception leave the signal handler.
    connect(nameBox, &RefilledChoiceBox::aboutToDropDown, this,
            [this] { guarded(dialogs_, this, [this] { refillNameList(); }); });
    connect(enterButton, &QPushButton::clicked, this, [this] { enterGoods(); });
    // Without a callback set through setWindows, the "..." buttons do nothing.
    connect(manufacturersButton, &QPushButton::clicked, this, [this] {
        if (windows_.manufacturers)
            guarded(dialogs_, this, [this] { windows_.manufacturers(this); });
    });
    connect(groupsButton, &QPushButton::clicked, this, [this] {
        if (windows_.groups)
            guarded(dialogs_, this, [this] { windows_.groups(this); });
    });
}

// Rebuilds the three reference lists and the unit choices from tables already held by dm_; it runs
// no query itself.
void TFInsertMat::fillLists() {
    const auto fill = [](QComboBox *box, const DataSet &table, const QString &textField,
                         const QString &keyField) {
        // Blocks the box's signals while it is cleared and refilled, so selection changes made
        // here reach no slot.
        const QSignalBlocker block(box);
        box->clear();
        // Entry 0 is always empty with key 0, giving showComboText and the group lookup a "none"
        // choice. An inactive table leaves only this entry.
        box->addItem(QString(), QVariant::fromValue(qint64(0)));
        if (!table.isActive())
            return;
        const int t = table.fieldIndex(textField);
        // Without a key field, the entries carry an invalid QVariant. The group list stores each
        // IDGroup widened to qint64, the same type presetFrom passes to findData.
        const int k = keyField.isEmpty() ? -1 : table.fieldIndex(keyField);
        for (int row = 0; row < table.recordCount(); ++row)
            box->addItem(table.valueAt(row, t).toString(),
                         k >= 0 ? QVariant::fromValue(qint64(table.valueAt(row, k).toInt())) : QVariant());
    };
    fill(manufacturerBox, dm_.ADOTSprCreator, u"NameCreator"_s, {});
    fill(makeBox, dm_.ADOTSprModel, u"NameModel"_s, {});
    fill(groupBox, dm_.ADOTSprGroup, u"NameGroup"_s, u"IDGroup"_s);
    // The units, in table order.
    QStringList units;
    const DataSet &edIzm = dm_.ADOTSprEdIzm;
    if (edIzm.isActive()) {
        const int f = edIzm.fieldIndex(u"NameEdIzm"_s);
        for (int row = 0; row < edIzm.recordCount(); ++row)
            units << edIzm.valueAt(row, f).toString();
    }
    ComboEdIzm->setChoices(units);
}

// Starts from empty rates, so a table without rows leaves every foreign rate at zero.
void TFInsertMat::loadRates() {
    rates_ = {};
    // Only the first row is used: the latest UEDate and, on a tie, the highest IDUE.
    const ResultSet latest =
        connection(dm_).query(u"SELECT Dollar, EURO, Yena FROM SprUE ORDER BY UEDate DESC, IDUE DESC"_s);
    if (!latest.rows.empty())
        rates_ = {latest.rows[0][0].toMoney(), latest.rows[0][1].toMoney(), latest.rows[0][2].toMoney()};
    // Say why a foreign price stays empty.
    QStringList missing;
    // A rate of zero or less counts as missing. The yen rate is tested on
    // yenRatePerUnit(yenPer100), not on the stored field itself.
    if (rates_.dollar <= Money())
        missing << u"$"_s;
    if (rates_.euro <= Money())
        missing << u"EUR"_s;
    if (yenRatePerUnit(rates_.yenPer100) <= Money())
        missing << u"Y"_s;
    // No rows gives the general message. Otherwise the missing currencies are joined; for example,
    // zero dollar and yen rates put "$, Y" into the text.
    if (latest.rows.empty())
        LabelRates->setText(
            u"Курсы валют не заданы (F6 - справочник валют): цены в валютах не пересчитываются"_s);
    else if (!missing.isEmpty())
        LabelRates->setText(
            u"Курс %1 равен нулю (F6 - справочник валют): цена в этой валюте не пересчитывается"_s.arg(
                missing.join(u", "_s)));
    // The label shows only when one of the two messages applies, so a text left from an earlier
    // opening stays hidden.
    LabelRates->setVisible(latest.rows.empty() || !missing.isEmpty());
}

// Tints every price and sum box light grey except the column whose index equals the configured
// Valuta. With no active, non-empty config, ValutaRouble is used. A Valuta outside 0 to 3 greys
// all four columns.
void TFInsertMat::colourBoxes() {
    const DataSet &config = dm_.ADOTConfig;
    const int valuta = config.isActive() && !config.isEmpty()
                           ? static_cast<int>(config.value(u"Valuta"_s).toInt())
                           : ValutaRouble;
    for (int i = 0; i < 4; ++i) {
        for (MoneyBox *box : {PriceBoxes[i], SumBoxes[i]}) {
            QPalette palette = box->lineEdit()->palette();
            palette.setColor(QPalette::Base,
                             i == valuta ? QWidget::palette().color(QPalette::Base) : QColor(Qt::lightGray));
            box->lineEdit()->setPalette(palette);
        }
    }
}

// Clears the seven free-text boxes and the name. The position, the unit, the date and the numbers
// keep their values.
void TFInsertMat::clearTexts() {
    for (QLineEdit *e : {EditDvig, EditKuzov, EditColor, EditVIN, EditShaccy, EditRama, EditYear})
        e->clear();
    nameBox->clearAll();
}

// With everything false, only manufacturer, make and group are copied, so a receipt starts from
// the current row's make while keeping the last quantity and date. Without an active, non-empty
// row, each copied control gets an empty Value.
void TFInsertMat::presetFrom(const DataSet &goods, bool everything) {
    const bool row = goods.isActive() && !goods.isEmpty();
    const auto value = [&](const QString &column) {
        return row ? goods.value(column) : Value();
    };
    for (const MatField &f : fields_) {
        if (!everything && f.column != u"Proizved"_s && f.column != u"MarkaAuto"_s &&
            f.column != u"IDGroup"_s)
            continue;
        const Value v = value(f.column);
        switch (f.kind) {
        case MatFieldKind::Text:
            if (auto *e = std::get_if<QLineEdit *>(&f.control))
                (*e)->setText(v.toString());
            else if (auto *t = std::get_if<TextChoiceBox *>(&f.control))
                (*t)->setText(v.toString());
            else if (auto *c = std::get_if<QComboBox *>(&f.control))
                showComboText(*c, v.toString());
            break;
        case MatFieldKind::Group: {
            auto *box = std::get<QComboBox *>(f.control);
            // The row's IDGroup is looked up among the entry keys; a group absent from the list,
            // or no group, selects the empty entry 0.
            const int index = box->findData(QVariant::fromValue(qint64(v.toInt())));
            box->setCurrentIndex(std::max(0, index));
            break;
        }
        case MatFieldKind::Date:
            std::get<DateBox *>(f.control)->setDate(v.toDate());
            break;
        case MatFieldKind::Money:
            std::get<MoneyBox *>(f.control)->setValue(v.toMoney());
            break;
        }
    }
    // Sums are not in fields_, so the card copies them here from the sum columns.
    if (everything) {
        for (int i = 0; i < 4; ++i)
            SumBoxes[i]->setValue(value(QString::fromUtf16(SumColumns[i])).toMoney());
    }
}

// Order matters here. The lists are refilled before presetFrom so the group key and combo texts
// can be found, and the rates are loaded before any price edit uses them.
void TFInsertMat::prepare(Mode mode) {
    mode_ = mode;
    clearTexts();
    fillLists();
    if (mode == Mode::Receipt) {
        setWindowTitle(u"Приход товара"_s);
        ComboEdIzm->setText(u"шт"_s);
        // A receipt starts with empty prices and the unit "шт".
        for (MoneyBox *box : PriceBoxes)
            box->clear();
        presetFrom(dm_.ADOTMat, false);
    } else {
        // The card needs a current goods row. The throw leaves mode_ set to Card and the texts
        // cleared, and it reaches the caller, since prepare runs outside guarded.
        if (!dm_.ADOTMat.isActive() || dm_.ADOTMat.isEmpty())
            throw Error(u"Нет выбранного товара"_s);
        setWindowTitle(u"Изменение данных о товаре"_s);
        presetFrom(dm_.ADOTMat, true);
    }
    loadRates();
    colourBoxes();
    enterButton->setFocus();
}

// An exception from prepare reaches the caller before the dialog shows. The result is true only
// when enterGoods accepted.
bool TFInsertMat::openReceipt(QWidget *opener) {
    prepare(Mode::Receipt);
    return execAbove(*this, opener) == QDialog::Accepted;
}

bool TFInsertMat::openCard(QWidget *opener) {
    prepare(Mode::Card);
    return execAbove(*this, opener) == QDialog::Accepted;
}

// GROUP BY Name yields each name once; the previous choices are replaced, not merged.
void TFInsertMat::refillNameList() {
    const ResultSet names = connection(dm_).query(u"SELECT Name FROM Mat GROUP BY Name"_s);
    QStringList list;
    for (const auto &row : names.rows)
        list << row.at(0).toString();
    nameBox->setChoices(list);
}

// Collects the quantity, four prices and four sums, and lets synchronisePrices compute the new set
// for the changed box. It then writes back only the values that differ.
void TFInsertMat::pricesChanged(PriceBox changed) {
    // syncing_ is set while the boxes are written below, so an edit signal raised by those writes
    // does not start a second round.
    if (syncing_)
        return;
    // Quantity stands for "no price box has focus", as when the quantity or a sum box is being
    // edited.
    PriceBox focused = PriceBox::Quantity;
    const PriceBox kinds[] = {PriceBox::Rouble, PriceBox::Dollar, PriceBox::Euro, PriceBox::Yen};
    for (int i = 0; i < 4; ++i) {
        if (PriceBoxes[i]->lineEdit()->hasFocus())
            focused = kinds[i];
    }
    mv::PriceBoxes boxes;
    boxes.quantity = EditKolVo->value();
    boxes.rouble = PriceBoxes[0]->value();
    boxes.dollar = PriceBoxes[1]->value();
    boxes.euro = PriceBoxes[2]->value();
    boxes.yen = PriceBoxes[3]->value();
    for (int i = 0; i < 4; ++i)
        boxes.sums[static_cast<std::size_t>(i)] = SumBoxes[i]->value();
    const mv::PriceBoxes after = synchronisePrices(boxes, changed, focused, rates_);
    syncing_ = true;
    const Money prices[] = {after.rouble, after.dollar, after.euro, after.yen};
    for (int i = 0; i < 4; ++i) {
        // The box being typed into keeps what the user typed.
        if (kinds[i] != focused && PriceBoxes[i]->value() != prices[i])
            PriceBoxes[i]->setValue(prices[i]);
        if (SumBoxes[i]->value() != after.sums[static_cast<std::size_t>(i)])
            SumBoxes[i]->setValue(after.sums[static_cast<std::size_t>(i)]);
    }
    syncing_ = false;
}

// Validates the input, opens an insert (receipt) or an edit (card) on the goods table, writes each
// fields_ column and posts. Any throw after the insert or edit is opened cancels it and rethrows,
// so no partly written row is posted.
void TFInsertMat::store() {
    DataSet &goods = dm_.ADOTMat;
    if (!goods.isActive())
        throw Error(u"Таблица товаров не открыта"_s);
    // A zero quantity is allowed; only a negative one is refused.
    if (EditKolVo->value() < Money())
        throw Error(u"Кол-во: количество не может быть отрицательным"_s);
    Database &db = connection(dm_);
    if (mode_ == Mode::Receipt) {
        // The department is read once and used both for the existence check and for IDPodrazd.
        const std::int64_t department = department_();
        // Another user may have removed the department while its register is open.
        if (db.query(u"SELECT COUNT(*) FROM SprPodrazd WHERE IDPodrazd=:P"_s, {{u"P"_s, Value(department)}})
                .rows.at(0)
                .at(0)
                .toInt() == 0)
            throw Error(u"Подразделение удалено: товар не записан"_s);
        goods.checkBrowseMode();
        goods.append();
        goods.setValue(u"IDPodrazd"_s, Value(department));
    } else {
        if (goods.isEmpty())
            throw Error(u"Нет выбранного товара"_s);
        goods.checkBrowseMode();
        goods.edit();
    }
    try {
        for (const MatField &f : fields_) {
            Value v;
            switch (f.kind) {
            case MatFieldKind::Text:
                if (auto *e = std::get_if<QLineEdit *>(&f.control))
                    v = Value((*e)->text());
                else if (auto *t = std::get_if<TextChoiceBox *>(&f.control))
                    v = Value((*t)->text());
                else if (auto *c = std::get_if<QComboBox *>(&f.control))
                    v = Value((*c)->currentText());
                break;
            case MatFieldKind::Group: {
                const QVariant data = std::get<QComboBox *>(f.control)->currentData();
                // With no current entry, currentData is invalid and the group is stored as 0.
                v = Value(static_cast<std::int64_t>(data.isValid() ? data.toLongLong() : 0));
                break;
            }
            case MatFieldKind::Date:
                v = Value(std::get<DateBox *>(f.control)->date());
                break;
            case MatFieldKind::Money:
                v = Value(std::get<MoneyBox *>(f.control)->value());
                break;
            }
            goods.setValue(f.column, v);
        }
        goods.post();
    } catch (...) {
        goods.cancel();
        throw;
    }
}

// accept runs only when guarded reports that store finished. On an error the dialog stays open
// with its inputs intact.
void TFInsertMat::enterGoods() {
    if (guarded(dialogs_, this, [this] { store(); }))
        accept();
}

// F6 opens the currency rates window when a callback was set. rates_ is read again only at the
// next prepare.
void TFInsertMat::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F6 && windows_.currencyRates) {
        guarded(dialogs_, this, [this] { windows_.currencyRates(this); });
        return;
    }
    // Other keys, such as Escape and Enter, keep QDialog's handling.
    QDialog::keyPressEvent(event);
}

} // namespace mv
