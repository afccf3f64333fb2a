// The goods register's document panel: sales, transfers and price lists
// assembled in the in-memory lines table and posted into the goods.

#include "database/DMAuto.h"
#include "goods/BazaMat.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DialogService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

std::vector<DataGridColumn> lineColumns() {
    struct Design {
        const char16_t *field;
        const char16_t *title;
        int width;
    };
    static const Design designs[] = {
        {u"Name", u"Наименование", 140}, {u"EdIzm", u"ЕдИзм", 45}, {u"Price", u"Цена", 75},
        {u"KolVo", u"Кол", 45},          {u"Summa", u"Сумма", 85},
    };
    std::vector<DataGridColumn> columns;
    for (const Design &d : designs) {
        DataGridColumn c;
        c.field = QString::fromUtf16(d.field);
        c.title = QString::fromUtf16(d.title);
        c.width = d.width;
        c.sortable = false;
        columns.push_back(c);
    }
    columns[2].editor = DataGridColumn::Editor::Calculator;
    columns[3].editor = DataGridColumn::Editor::Calculator;
    columns[4].readOnly = true;
    return columns;
}

} // namespace

QWidget *TFBazaMat::buildDocPanel() {
    DocPanel = new QWidget(this);
    DocPanel->setObjectName(u"DocPanel"_s);
    DocPanel->hide();

    LabelDocTitle = new QLabel(DocPanel);
    QFont bold = LabelDocTitle->font();
    bold.setBold(true);
    LabelDocTitle->setFont(bold);
    DBLookupComboBox4 = new QComboBox(DocPanel);
    DBLookupComboBox4->setObjectName(u"DBLookupComboBox4"_s);
    DBLookupComboBox4->setMinimumWidth(160);
    DBLookupComboBox4->hide();
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(LabelDocTitle);
    titleRow->addWidget(DBLookupComboBox4, 1);
    titleRow->addStretch();

    const auto toolButton = [this](const QString &name, const QString &text) {
        auto *b = new QToolButton(DocPanel);
        b->setObjectName(name);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        return b;
    };
    ToolButton1 = toolButton(u"ToolButton1"_s, u"Удалить"_s);
    ToolButton2 = toolButton(u"ToolButton2"_s, u"Документы"_s);
    ToolButton3 = toolButton(u"ToolButton3"_s, u"Провести"_s);
    ToolButton4 = toolButton(u"ToolButton4"_s, u"Закрыть"_s);
    ToolButton2->setPopupMode(QToolButton::InstantPopup);
    ToolButton3->setStyleSheet(u"color: #ff0000; font-weight: bold"_s);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(2);
    for (QToolButton *b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4})
        tools->addWidget(b);
    tools->addStretch();

    PopupMenu1 = new QMenu(this);
    NSchet = PopupMenu1->addAction(u"Выписать справку счет..."_s);
    NNaklad = PopupMenu1->addAction(u"Накладная"_s);
    NCheck = PopupMenu1->addAction(u"Копия чека"_s);
    PopupMenu2 = new QMenu(this);
    NPrice = PopupMenu2->addAction(u"Прайс лист (Просмотр и печать)"_s);
    ToolButton2->setMenu(PopupMenu1);

    EditNoDoc = new QLineEdit(u"0"_s, DocPanel);
    EditNoDoc->setObjectName(u"EditNoDoc"_s);
    EditNoDoc->setMaximumWidth(90);
    DateDoc = new DateBox(DocPanel);
    DateDoc->setObjectName(u"DateDoc"_s);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(u"№ документа"_s, DocPanel));
    header->addWidget(EditNoDoc);
    header->addSpacing(8);
    header->addWidget(new QLabel(u"дата"_s, DocPanel));
    header->addWidget(DateDoc);
    header->addStretch();

    DBGridEh2 = new DataGrid(dialogs_, DocPanel);
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setDataSource(&dm_.DSMemRealDoc);
    DBGridEh2->setColumns(lineColumns());
    DBGridEh2->setDesignRowHeight(MatDefaultRowHeight + 3);
    DBGridEh2->setInsertKeyInserts(false);
    DBGridEh2->setAppendAtEnd(false);
    DBGridEh2->setIncrementalSearch(DataGrid::IncrementalSearch::Off);
    DBGridEh2->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(DocPanel);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(3);
    layout->addLayout(titleRow);
    layout->addLayout(tools);
    layout->addLayout(header);
    layout->addWidget(DBGridEh2, 1);
    DocPanel->setMinimumWidth(300);

    connect(DBLookupComboBox4, &QComboBox::activated, this, [this] {
        const std::int64_t id = targetDepartment();
        if (id > 0 && dm_.ADOTSprPodrazd2.isActive())
            dm_.ADOTSprPodrazd2.locate(u"IDPodrazd"_s, {Value(id)});
    });
    return DocPanel;
}

bool TFBazaMat::documentShown() const {
    return mode_ != RealDocMode::None && !DocPanel->isHidden();
}

std::optional<std::int64_t> TFBazaMat::salesDepartment() const {
    const DataSet &config = dm_.ADOTConfig;
    if (!config.isActive() || config.isEmpty())
        return std::nullopt;
    const Value sales = config.value(u"PodrazdReal"_s);
    if (sales.isNull())
        return std::nullopt;
    return sales.toInt();
}

std::int64_t TFBazaMat::targetDepartment() const {
    const QVariant data = DBLookupComboBox4->currentData();
    return data.isValid() ? data.toLongLong() : 0;
}

void TFBazaMat::setTargetDepartment(std::int64_t department) {
    fillTargetList();
    DBLookupComboBox4->setCurrentIndex(
        std::max(0, DBLookupComboBox4->findData(QVariant::fromValue(department))));
}

// The receiving departments, from the panel's own department cursor.
void TFBazaMat::fillTargetList() {
    DataSet &departments = dm_.ADOTSprPodrazd2;
    const std::int64_t chosen = targetDepartment();
    if (departments.isActive())
        departments.refresh();
    const QSignalBlocker block(DBLookupComboBox4);
    DBLookupComboBox4->clear();
    DBLookupComboBox4->addItem(QString(), QVariant());
    if (departments.isActive()) {
        const int id = departments.fieldIndex(u"IDPodrazd"_s);
        const int name = departments.fieldIndex(u"NamePodrazd"_s);
        for (int row = 0; row < departments.recordCount(); ++row)
            DBLookupComboBox4->addItem(departments.valueAt(row, name).toString(),
                                       QVariant::fromValue(departments.valueAt(row, id).toInt()));
    }
    DBLookupComboBox4->setCurrentIndex(
        chosen > 0 ? std::max(0, DBLookupComboBox4->findData(QVariant::fromValue(chosen))) : 0);
}

void TFBazaMat::enterMode(RealDocMode mode) {
    if (const std::optional<RealDocRefusal> refusal =
            realDocRefusal(mode, currentDepartment(), salesDepartment())) {
        dialogs_.message(DialogService::Kind::Error, refusal->text,
                         refusal->yesButton ? DialogService::Buttons::Yes : DialogService::Buttons::Ok, this);
        return;
    }
    mode_ = mode;
    LabelDocTitle->setText(realDocTitle(mode));
    const bool transfer = mode == RealDocMode::Transfer;
    if (transfer)
        fillTargetList();
    DBLookupComboBox4->setVisible(transfer);
    ToolButton2->setMenu(mode == RealDocMode::PriceList ? PopupMenu2 : PopupMenu1);
    DateDoc->setDate(QDate::currentDate());
    const bool wasHidden = DocPanel->isHidden();
    DocPanel->show();
    if (wasHidden)
        fitDocPanel();
}

// Opens the splitter wide enough for every column of the lines.
void TFBazaMat::fitDocPanel() {
    auto *splitter = qobject_cast<QSplitter *>(DocPanel->parentWidget());
    if (!splitter || splitter->count() != 2)
        return;
    int needed = DBGridEh2->verticalHeader()->sizeHint().width() +
                 DBGridEh2->verticalScrollBar()->sizeHint().width() + 2 * DBGridEh2->frameWidth() + 12;
    for (int c = 0; c < DBGridEh2->gridColumnCount(); ++c)
        needed += DBGridEh2->columnWidth(c);
    QList<int> sizes = splitter->sizes();
    const int total = sizes[0] + sizes[1];
    if (sizes[1] >= needed || total <= 0)
        return;
    splitter->setSizes({std::max(total / 3, total - needed), std::min(needed, total * 2 / 3)});
}

void TFBazaMat::N9Click() {
    enterMode(RealDocMode::Sale);
}

void TFBazaMat::N10Click() {
    enterMode(RealDocMode::Transfer);
}

void TFBazaMat::N11Click() {
    enterMode(RealDocMode::PriceList);
}

void TFBazaMat::N12Click() {
    Q_EMIT documentsRequested();
}

namespace {

bool refuseWithoutDocument(DialogService &dialogs, bool shown, QWidget *parent) {
    if (shown)
        return false;
    dialogs.message(DialogService::Kind::Information,
                    u"Сначала нужно выбрать необходимую операцию \"Реализация\", \"Передача\" или "
                    u"\"Прайс лист\" (см.вверху экрана)"_s,
                    DialogService::Buttons::Yes, parent);
    return true;
}

} // namespace

void TFBazaMat::SpeedButton1Click() {
    if (refuseWithoutDocument(dialogs_, documentShown(), this))
        return;
    DataSet &goods = dm_.ADOTMat;
    if (!goods.isActive() || goods.isEmpty())
        return;
    goods.checkBrowseMode();
    DataSet &lines = dm_.MemRealDoc;
    lines.checkBrowseMode();
    appendRealDocLines(lines, goods, {goods.currentRow()});
    DBGridEh2->setCurrentColumn(DBGridEh2->columnOf(u"KolVo"_s));
    DBGridEh2->setFocus();
}

void TFBazaMat::SpeedButton2Click() {
    if (refuseWithoutDocument(dialogs_, documentShown(), this))
        return;
    DataSet &goods = dm_.ADOTMat;
    if (!goods.isActive())
        return;
    goods.checkBrowseMode();
    DataSet &lines = dm_.MemRealDoc;
    lines.checkBrowseMode();
    std::vector<int> rows(static_cast<std::size_t>(goods.recordCount()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    // Neither grid follows the rows one by one.
    goods.disableControls();
    lines.disableControls();
    struct Enable {
        DataSet &a, &b;
        ~Enable() {
            b.enableControls();
            a.enableControls();
        }
    } enable{goods, lines};
    appendRealDocLines(lines, goods, rows);
    goods.first();
}

void TFBazaMat::ToolButton1Click() {
    DBGridEh2->deleteCurrent(u"Удалить?"_s);
}

void TFBazaMat::ToolButton4Click() {
    DataSet &lines = dm_.MemRealDoc;
    DocPanel->hide();
    mode_ = RealDocMode::None;
    if (lines.isActive()) {
        lines.cancel();
        lines.emptyTable();
    }
}

void TFBazaMat::ToolButton3Click() {
    if (mode_ == RealDocMode::None)
        return;
    const std::int64_t from = currentDepartment();
    std::int64_t to = 0;
    if (mode_ == RealDocMode::Transfer) {
        to = targetDepartment();
        if (to <= 0) {
            dialogs_.message(DialogService::Kind::Warning,
                             u"Необходимо выбрать отдел, в который производится передача."_s,
                             DialogService::Buttons::Yes, this);
            DBLookupComboBox4->setFocus();
            return;
        }
    } else {
        const std::optional<std::int64_t> sales = salesDepartment();
        if (!sales || *sales <= 0)
            throw Error(
                u"Не выбрано подразделение реализации (Настройки программы). Документ не проведен."_s);
        to = *sales;
    }
    if (DateDoc->isEmpty())
        throw Error(u"Укажите дату документа. Документ не проведен."_s);
    Database *db = dm_.ADOConnection();
    if (!db)
        throw DatabaseError(DatabaseError::Kind::General, u"Нет соединения с базой данных"_s);
    DataSet &lines = dm_.MemRealDoc;
    lines.checkBrowseMode();
    DataSet &goods = dm_.ADOTMat;
    goods.checkBrowseMode();
    postRealDoc(*db, realDocLines(lines), {from, to, DateDoc->date()});
    // Stored: the document is done with.
    lines.emptyTable();
    DocPanel->hide();
    mode_ = RealDocMode::None;
    goods.refresh();
}

void TFBazaMat::PopupMenu1Popup() {
    const DataSet &lines = dm_.MemRealDoc;
    const bool line = lines.isActive() && !lines.isEmpty();
    NSchet->setText(certificateItemCaption(line ? lines.value(u"NewMarka"_s).toString() : QString(),
                                           line ? lines.value(u"Name"_s).toString() : QString()));
}

void TFBazaMat::NSchetClick() {
    const DataSet &lines = dm_.MemRealDoc;
    const bool line = lines.isActive() && !lines.isEmpty();
    const auto text = [&](const char16_t *field) {
        return line ? lines.value(QString::fromUtf16(field)).toString() : QString();
    };
    VehicleDetails d;
    d.date = DateDoc->date();
    d.make = text(u"NewMarka");
    d.engineNo = text(u"NewDvig");
    d.chassisNo = text(u"NewNoSaccy");
    d.bodyNo = text(u"NewKuzovNo");
    d.frameNo = text(u"NewRama");
    d.year = text(u"NewYearCreate");
    d.vin = text(u"NewVIN");
    d.price = line ? lines.value(u"Price"_s).toMoney() : Money();
    d.maker = text(u"Proizved");
    if (windows_.certificate)
        windows_.certificate(d);
}

void TFBazaMat::NNakladClick() {
    dm_.MemRealDoc.checkBrowseMode();
    Q_EMIT nakladRequested(EditNoDoc->text(), DateDoc->text());
}

void TFBazaMat::NCheckClick() {
    dm_.MemRealDoc.checkBrowseMode();
    Q_EMIT copyCheckRequested(EditNoDoc->text(), DateDoc->text());
}

void TFBazaMat::NPriceClick() {
    dm_.MemRealDoc.checkBrowseMode();
    Q_EMIT priceListRequested(DateDoc->text());
}

} // namespace mv
