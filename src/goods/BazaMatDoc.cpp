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

// Builds the five columns of the lines grid from the static design table, in its order, none of
// them sortable. The index-based settings below depend on that order.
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
    // Indices count into the design table: 2 is Price and 3 is KolVo, which get the calculator
    // editor, and 4 is Summa, which cannot be edited. Reordering the table moves these settings
    // onto other columns.
    columns[2].editor = DataGridColumn::Editor::Calculator;
    columns[3].editor = DataGridColumn::Editor::Calculator;
    columns[4].readOnly = true;
    return columns;
}

} // namespace

// The panel starts hidden, and enterMode shows it. Its lines grid reads the data module's
// DSMemRealDoc source. The event filter on the grid's viewport sends that viewport's events to
// this dialog's eventFilter.
QWidget *TFBazaMat::buildDocPanel() {
    DocPanel = new QWidget(this);
    DocPanel->setObjectName(u"DocPanel"_s);
    DocPanel->hide();

    LabelDocTitle = new QLabel(DocPanel);
    QFont bold = LabelDocTitle->font();
    bold.setBold(true);
    LabelDocTitle->setFont(bold);
    targetDepartmentBox = new QComboBox(DocPanel);
    targetDepartmentBox->setObjectName(u"DBLookupComboBox4"_s);
    targetDepartmentBox->setMinimumWidth(160);
    targetDepartmentBox->hide();
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(LabelDocTitle);
    titleRow->addWidget(targetDepartmentBox, 1);
    titleRow->addStretch();

    const auto toolButton = [this](const QString &name, const QString &text) {
        auto *b = new QToolButton(DocPanel);
        b->setObjectName(name);
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        return b;
    };
    deleteLineButton = toolButton(u"ToolButton1"_s, u"Удалить"_s);
    documentsButton = toolButton(u"ToolButton2"_s, u"Документы"_s);
    postButton = toolButton(u"ToolButton3"_s, u"Провести"_s);
    closeDocumentButton = toolButton(u"ToolButton4"_s, u"Закрыть"_s);
    // A click on "Документы" opens its menu at once. enterMode later swaps that menu by mode.
    documentsButton->setPopupMode(QToolButton::InstantPopup);
    postButton->setStyleSheet(u"color: #ff0000; font-weight: bold"_s);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(2);
    for (QToolButton *b : {deleteLineButton, documentsButton, postButton, closeDocumentButton})
        tools->addWidget(b);
    tools->addStretch();

    documentMenu = new QMenu(this);
    NSchet = documentMenu->addAction(u"Выписать справку счет..."_s);
    NNaklad = documentMenu->addAction(u"Накладная"_s);
    NCheck = documentMenu->addAction(u"Копия чека"_s);
    priceListMenu = new QMenu(this);
    NPrice = priceListMenu->addAction(u"Прайс лист (Просмотр и печать)"_s);
    // The sale and transfer menu is the default until enterMode picks the price-list menu for a
    // price list.
    documentsButton->setMenu(documentMenu);

    // The number box starts at "0". Its text is passed as it stands to the print-out signals.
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

    linesGrid = new DataGrid(dialogs_, DocPanel);
    linesGrid->setObjectName(u"DBGridEh2"_s);
    linesGrid->setDataSource(&dm_.DSMemRealDoc);
    linesGrid->setColumns(lineColumns());
    linesGrid->setDesignRowHeight(MatDefaultRowHeight + 3);
    // Lines come in through putCurrentRow and putAllRows, so the Insert key does not add blank
    // lines here.
    linesGrid->setInsertKeyInserts(false);
    linesGrid->setAppendAtEnd(false);
    linesGrid->setIncrementalSearch(DataGrid::IncrementalSearch::Off);
    linesGrid->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(DocPanel);
    layout->setContentsMargins(4, 2, 2, 2);
    layout->setSpacing(3);
    layout->addLayout(titleRow);
    layout->addLayout(tools);
    layout->addLayout(header);
    layout->addWidget(linesGrid, 1);
    DocPanel->setMinimumWidth(300);

    // When a receiving department is picked, the ADOTSprPodrazd2 cursor moves to it, so that
    // cursor's current row matches the box. The blank entry gives 0 and leaves the cursor where it
    // was.
    connect(targetDepartmentBox, &QComboBox::activated, this, [this] {
        const std::int64_t id = targetDepartment();
        if (id > 0 && dm_.ADOTSprPodrazd2.isActive())
            dm_.ADOTSprPodrazd2.locate(u"IDPodrazd"_s, {Value(id)});
    });
    return DocPanel;
}

// A document counts as shown only with both a mode and a visible panel. closeDocument and
// postDocument clear both together.
bool TFBazaMat::documentShown() const {
    return mode_ != RealDocMode::None && !DocPanel->isHidden();
}

// Reads PodrazdReal from the current row of ADOTConfig. It gives nullopt when the table is closed
// or empty or the field is null. Zero or negative values pass through, and postDocument rejects
// them.
std::optional<std::int64_t> TFBazaMat::salesDepartment() const {
    const DataSet &config = dm_.ADOTConfig;
    if (!config.isActive() || config.isEmpty())
        return std::nullopt;
    const Value sales = config.value(u"PodrazdReal"_s);
    if (sales.isNull())
        return std::nullopt;
    return sales.toInt();
}

// The blank first entry carries an invalid QVariant, and so does a box with no current item. Both
// give 0.
std::int64_t TFBazaMat::targetDepartment() const {
    const QVariant data = targetDepartmentBox->currentData();
    return data.isValid() ? data.toLongLong() : 0;
}

// Refills the list first. An id not in the list makes findData return -1, which the max clamps to
// 0, the blank entry.
void TFBazaMat::setTargetDepartment(std::int64_t department) {
    fillTargetList();
    targetDepartmentBox->setCurrentIndex(
        std::max(0, targetDepartmentBox->findData(QVariant::fromValue(department))));
}

// The receiving departments, from the panel's own department cursor.
void TFBazaMat::fillTargetList() {
    DataSet &departments = dm_.ADOTSprPodrazd2;
    // The choice is read before the list is cleared, so it can be restored after the refill.
    const std::int64_t chosen = targetDepartment();
    if (departments.isActive())
        departments.refresh();
    // Signals are blocked so listeners of the box see none of the intermediate index changes that
    // clearing and refilling cause.
    const QSignalBlocker block(targetDepartmentBox);
    targetDepartmentBox->clear();
    // The blank entry means "no department chosen" and reads back as 0.
    targetDepartmentBox->addItem(QString(), QVariant());
    if (departments.isActive()) {
        const int id = departments.fieldIndex(u"IDPodrazd"_s);
        const int name = departments.fieldIndex(u"NamePodrazd"_s);
        for (int row = 0; row < departments.recordCount(); ++row)
            targetDepartmentBox->addItem(departments.valueAt(row, name).toString(),
                                         QVariant::fromValue(departments.valueAt(row, id).toInt()));
    }
    // A former choice that is no longer in the refreshed list falls back to the blank entry.
    targetDepartmentBox->setCurrentIndex(
        chosen > 0 ? std::max(0, targetDepartmentBox->findData(QVariant::fromValue(chosen))) : 0);
}

// realDocRefusal decides from the current department and the sales department. On a refusal only
// the message appears, and the mode and panel stay as they were. currentDepartment throws when
// there is no department. Switching mode does not clear the lines already entered. The splitter is
// fitted only when the panel was hidden, so a width the user set stays untouched.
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
    targetDepartmentBox->setVisible(transfer);
    documentsButton->setMenu(mode == RealDocMode::PriceList ? priceListMenu : documentMenu);
    DateDoc->setDate(QDate::currentDate());
    const bool wasHidden = DocPanel->isHidden();
    DocPanel->show();
    if (wasHidden)
        fitDocPanel();
}

// Opens the splitter wide enough for every column of the lines.
void TFBazaMat::fitDocPanel() {
    // Fitting applies only when the panel sits in a two-pane splitter.
    auto *splitter = qobject_cast<QSplitter *>(DocPanel->parentWidget());
    if (!splitter || splitter->count() != 2)
        return;
    // The width needed is the row header, the scroll bar, both frame edges and 12 pixels of slack,
    // plus every column's width.
    int needed = linesGrid->verticalHeader()->sizeHint().width() +
                 linesGrid->verticalScrollBar()->sizeHint().width() + 2 * linesGrid->frameWidth() + 12;
    for (int c = 0; c < linesGrid->gridColumnCount(); ++c)
        needed += linesGrid->columnWidth(c);
    QList<int> sizes = splitter->sizes();
    const int total = sizes[0] + sizes[1];
    // Nothing changes when the right pane is already wide enough, or when the splitter has not
    // been laid out yet.
    if (sizes[1] >= needed || total <= 0)
        return;
    // With a total of 900 and 400 needed, the left pane gets max(300,500)=500 and the right gets
    // min(400,600)=400. With 700 needed, the left gets 300 and the right 600: the panel is capped
    // at two thirds, and the goods keep at least a third.
    splitter->setSizes({std::max(total / 3, total - needed), std::min(needed, total * 2 / 3)});
}

void TFBazaMat::startSale() {
    enterMode(RealDocMode::Sale);
}

void TFBazaMat::startTransfer() {
    enterMode(RealDocMode::Transfer);
}

void TFBazaMat::startPriceList() {
    enterMode(RealDocMode::PriceList);
}

void TFBazaMat::openDocuments() {
    Q_EMIT documentsRequested();
}

namespace {

// Returns true after telling the user to choose an operation, and the caller then stops. It
// returns false without a message when a document is shown.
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

// Appends the goods table's current row as one line. It then puts the lines grid on the KolVo
// column, so the quantity can be typed at once.
void TFBazaMat::putCurrentRow() {
    if (refuseWithoutDocument(dialogs_, documentShown(), this))
        return;
    DataSet &goods = dm_.ADOTMat;
    if (!goods.isActive() || goods.isEmpty())
        return;
    // Pending edits in both tables are settled before the goods row is read and a line is
    // appended.
    goods.checkBrowseMode();
    DataSet &lines = dm_.MemRealDoc;
    lines.checkBrowseMode();
    appendRealDocLines(lines, goods, {goods.currentRow()});
    linesGrid->setCurrentColumn(linesGrid->columnOf(u"KolVo"_s));
    linesGrid->setFocus();
}

void TFBazaMat::putAllRows() {
    if (refuseWithoutDocument(dialogs_, documentShown(), this))
        return;
    DataSet &goods = dm_.ADOTMat;
    if (!goods.isActive())
        return;
    goods.checkBrowseMode();
    DataSet &lines = dm_.MemRealDoc;
    lines.checkBrowseMode();
    // Every row index of the goods table as it stands, from 0 to recordCount()-1.
    std::vector<int> rows(static_cast<std::size_t>(goods.recordCount()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    // Neither grid follows the rows one by one.
    goods.disableControls();
    lines.disableControls();
    // The destructor re-enables both tables in reverse order, even when appendRealDocLines throws.
    struct Enable {
        DataSet &a, &b;
        ~Enable() {
            b.enableControls();
            a.enableControls();
        }
    } enable{goods, lines};
    appendRealDocLines(lines, goods, rows);
    // After the bulk append, the goods cursor is set back to the first row.
    goods.first();
}

void TFBazaMat::deleteLine() {
    linesGrid->deleteCurrent(u"Удалить?"_s);
}

// Discards the document: a pending edit is cancelled and every line is dropped, and nothing is
// written to the database.
void TFBazaMat::closeDocument() {
    DataSet &lines = dm_.MemRealDoc;
    DocPanel->hide();
    mode_ = RealDocMode::None;
    if (lines.isActive()) {
        lines.cancel();
        lines.emptyTable();
    }
}

// With no mode, nothing happens. A transfer without a receiving department only warns and focuses
// the box. Every other mode posts into the sales department, and a missing one throws. The lines
// are emptied, the panel is hidden and the goods are refreshed only after postRealDoc returns. If
// it throws, the document stays open for another try.
void TFBazaMat::postDocument() {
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
            targetDepartmentBox->setFocus();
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

// The certificate item's caption comes from the current line's NewMarka and Name, or from empty
// strings when there are no lines.
void TFBazaMat::onDocumentMenuAboutToShow() {
    const DataSet &lines = dm_.MemRealDoc;
    const bool line = lines.isActive() && !lines.isEmpty();
    NSchet->setText(certificateItemCaption(line ? lines.value(u"NewMarka"_s).toString() : QString(),
                                           line ? lines.value(u"Name"_s).toString() : QString()));
}

// Fills the vehicle details from the current line, with the panel's date. With no line, every text
// is empty and the price is a default Money. Nothing opens when no certificate window was set.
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

// Pending edits in the lines are settled before the signal, so its listeners read finished lines.
// The raw texts of the number and date boxes are sent.
void TFBazaMat::NNakladClick() {
    dm_.MemRealDoc.checkBrowseMode();
    Q_EMIT nakladRequested(EditNoDoc->text(), DateDoc->text());
}

void TFBazaMat::NCheckClick() {
    dm_.MemRealDoc.checkBrowseMode();
    Q_EMIT copyCheckRequested(EditNoDoc->text(), DateDoc->text());
}

// The price list needs only the date text, not a document number.
void TFBazaMat::NPriceClick() {
    dm_.MemRealDoc.checkBrowseMode();
    Q_EMIT priceListRequested(DateDoc->text());
}

} // namespace mv
