/*
 * Builds the document editor's window and records every control in the shared EditorWidgets
 * (`w_`), which the clearing, saving, loading and keyboard code then walk. buildWidgets calls the
 * three tab builders and the right panel builder, and only after they return does it fill the
 * groups made of pointers those builders created (textLists, contextBoxes). newTextBox and
 * newDateBox put each box they make into textBoxes or dateBoxes as it is made, so a box made any
 * other way is left out of those groups unless it is added by hand. The lookups list live
 * directory tables from `dma_`. setUpKeyboard reads the finished widgets, so it has to run after
 * buildWidgets.
 */
#include "documents/InsertSchetWidgets.h"
#include "documents/InsertSchet.h"

#include "database/DMAuto.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DesignWidth.h"
#include "platform/ui/KeyboardLayoutService.h"
#include "platform/ui/LookupBox.h"
#include "platform/ui/MoneyBox.h"
#include "platform/ui/TextChoiceBox.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

// Buyer breaks out of the switch, and so does any value outside the three cases, so every input
// returns a reference and Buyer is the fallback.
PartyWidgets &EditorWidgets::party(Party which) {
    switch (which) {
    case Party::Seller:
        return seller;
    case Party::Representative:
        return representative;
    case Party::Buyer:
        break;
    }
    return buyer;
}

// Returns the same member as the non-const overload; the cast only lets one switch serve both
// overloads.
const PartyWidgets &EditorWidgets::party(Party which) const {
    return const_cast<EditorWidgets *>(this)->party(which);
}

namespace {

// Sets the object name and returns the same pointer with its own type, so a control can be
// created, named and stored in one assignment.
template <typename W> W *named(W *widget, const QString &name) {
    widget->setObjectName(name);
    return widget;
}

// With a buddy, the caption's mnemonic moves focus to that box; the category caption on the second
// tab is given none because its value is a QLabel.
QLabel *label(const QString &text, QWidget *buddy = nullptr) {
    auto *l = new QLabel(text);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// Typical texts the boxes must show whole, whatever the font.
const QString DateSample = u"00.00.0000"_s;
const QString NumberSample = u"0000000"_s;
const QString SeriesSample = u"77УК"_s;
const QString SumSample = u"2600000,00"_s;
const QString DocumentKindSample = u"Паспорт гражданина РФ"_s;
const QString IssuedBySample = u"ОВД района Хамовники"_s;
const QString AddressSample = u"г. Москва, ул. Тверская, д. 12"_s;

// A box that stretches with its window, but never below what its typical text needs.
void fitMinimumWidth(QWidget *box, const QString &sample) {
    // Polishing first applies the style's font and margins, so the measured minimum fits the
    // sample as the box will actually draw it.
    box->ensurePolished();
    box->setMinimumWidth(fittedWidth(0, box->fontMetrics(), {sample}, boxChrome(box)));
}

// A row of widgets, labels and stretches given in order.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets) {
    // Widgets are added without stretch; callers that want a box to grow add it afterwards with a
    // stretch factor, e.g. row({}) followed by addWidget(box, 1).
    auto *layout = new QHBoxLayout;
    layout->setSpacing(4);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return layout;
}

// The layout of the second and third tabs.
QVBoxLayout *pageLayout(QWidget *page) {
    // Both later tabs get 8-pixel margins and spacing, wider than the 6 and 4 used on the first
    // tab.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    return layout;
}

// The keyboard layout indicator: a small badge with the layout's letters.
QPixmap layoutBadge(const QString &letters, const QColor &colour) {
    // The 34×22 size matches the fixed size of the indicator holder in buildRightPanel, so a badge
    // fills it exactly.
    QPixmap pixmap(34, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(140));
    // The half-pixel offset puts the 1-pixel border on pixel centres, and 33×21 keeps it inside
    // the 34×22 pixmap.
    painter.drawRoundedRect(QRectF(0.5, 0.5, 33, 21), 4, 4);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    // White letters are centred over the filled badge; the border pen is 140% darker than the
    // fill.
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 34, 22), Qt::AlignCenter, letters);
    return pixmap;
}

// The two pages of the vehicle passport, over which the print-area options sit.
class PtsPagesFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Each page is a dashed rectangle 12 pixels narrower than half the width, and a line splits it
    // across the middle. At the fixed 300×150 size, half = 150, the left page runs from x 6 to 144
    // and the right from 156 to 294, and the splitting lines sit at y 75, which matches the two
    // rows of the option grid.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DashLine));
        const int half = width() / 2;
        painter.drawRect(QRect(6, 4, half - 12, height() - 9));
        painter.drawRect(QRect(half + 6, 4, half - 12, height() - 9));
        painter.drawLine(12, height() / 2, half - 12, height() / 2);
        painter.drawLine(half + 12, height() / 2, width() - 12, height() / 2);
    }
};

} // namespace

// The tab builders create the controls, so every statement below that reads a control pointer must
// follow them.
void TFInsertSchet::buildWidgets() {
    EditorWidgets &w = *w_;
    setObjectName(u"FInsertSchet"_s);
    setWindowTitle(u"Ввод документов"_s);
    // WindowStaysOnTopHint keeps the editor above the application's other windows.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    w.pages = named(new QTabWidget, u"PageControl1"_s);
    w.documentTab = named(buildFirstTab(), u"TabSheet1"_s);
    w.transitTab = named(buildSecondTab(), u"TabSheet2"_s);
    w.ptsTab = named(buildThirdTab(), u"TabSheet3"_s);
    w.pages->addTab(w.documentTab, u"Справка-счет"_s);
    w.pages->addTab(w.transitTab, u"Для \"Транзитов\""_s);
    w.pages->addTab(w.ptsTab, u"ПТС"_s);
    // Six choice lists, all created inside the tabs above. ClearFormFInsertSchet calls clearAll on
    // each, and the cursor hook and setUpKeyboard iterate the same vector.
    w.textLists = {w.NameDocVladel, w.VidanDocVladel, w.PTSVidan, w.VidanGBDD, w.SnatSUcheta, w.Otv};

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(w.pages, 1);
    layout->addWidget(buildRightPanel());

    // Each of the ten boxes in contextBoxes uses CustomContextMenu, so Qt emits
    // customContextMenuRequested for it instead of showing the standard edit menu. The two actions
    // are the texts this menu offers.
    w.Contexts = named(new QMenu(this), u"Contexts"_s);
    w.absentAction = w.Contexts->addAction(u"ОТСУТСТВУЕТ"_s);
    w.absentAction->setObjectName(u"N3"_s);
    w.notSetAction = w.Contexts->addAction(u"Н/У"_s);
    w.notSetAction->setObjectName(u"N4"_s);
    w.contextBoxes = {w.SaccyNo, w.RamaNo,       w.YearCreate, w.DvigNo,     w.KuzovNo,
                      w.Vin,     w.NameModelDop, w.ModelDvig,  w.ModelKuzov, w.GTD};
    for (QLineEdit *box : w.contextBoxes)
        box->setContextMenuPolicy(Qt::CustomContextMenu);

    // The timer is created with a 500 ms interval but is not started here; the editor owns it as
    // its parent.
    w.TimerCheckKeyBoardLang = new QTimer(this);
    w.TimerCheckKeyBoardLang->setObjectName(u"TimerCheckKeyBoardLang"_s);
    w.TimerCheckKeyBoardLang->setInterval(500);

    // The lookups list their directories live, so an entry added in a
    // directory can be chosen at once.
    const auto listOf = [this](DataSet &table, const QString &keyField, const QString &textField) {
        // Column 0 is the key field and column 1 the text field, in the order given to setColumns.
        // This is the order the `0, 1` passed to setListModel refers to.
        auto *model = new DataSetModel(new DataSource(&table, this), dialogs_, this);
        model->setColumns({keyField, textField});
        return model;
    };
    // One model over the document-kind directory serves all three party lookups, so an entry added
    // to the directory appears in each of them.
    DataSetModel *docKinds = listOf(dma_.ADOTSprDocUL, u"KodDocUL"_s, u"NameDocUL"_s);
    for (const PartyWidgets *party : {&w.seller, &w.representative, &w.buyer}) {
        LookupBox *box = party->docKind;
        // The drop-down shows each kind of document as its code and name.
        auto *view = new QTableView(box);
        view->horizontalHeader()->hide();
        view->verticalHeader()->hide();
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setShowGrid(false);
        view->horizontalHeader()->setStretchLastSection(true);
        view->verticalHeader()->setDefaultSectionSize(20);
        view->setMinimumWidth(260);
        box->setView(view);
        box->setListModel(docKinds, 0, 1);
        // The width is set after the model is attached, because the view has no column 0 to size
        // before then.
        view->setColumnWidth(0, fittedWidth(40, view->fontMetrics(), {u"00"_s}, 8));
    }
    // Unlike the document kinds, each vehicle lookup gets a model of its own over its own
    // directory.
    w.Model->setListModel(listOf(dma_.ADOTSprModel, u"KodModel"_s, u"NameModel"_s), 0, 1);
    w.Creator->setListModel(listOf(dma_.ADOTSprCreator, u"KodCreator"_s, u"NameCreator"_s), 0, 1);
    w.Kateg->setListModel(listOf(dma_.ADOTSprKateg, u"KodKateg"_s, u"NameKateg"_s), 0, 1);
    w.ColorA->setListModel(listOf(dma_.ADOTSprColor, u"KodColor"_s, u"NameColor"_s), 0, 1);
    // A long text put into a box from outside (loaded, picked, composed)
    // shows from its beginning, not from where the cursor was left.
    std::vector<QLineEdit *> edits(w.textBoxes.begin(), w.textBoxes.end());
    // A lookup's text lives in its inner line edit, so that edit, not the lookup itself, gets the
    // cursor hook.
    for (LookupBox *box :
         {w.seller.docKind, w.representative.docKind, w.buyer.docKind, w.Model, w.Creator, w.Kateg, w.ColorA})
        edits.push_back(box->lineEdit());
    // A list whose lineEdit() returns null is skipped.
    for (TextChoiceBox *list : w.textLists)
        if (list->lineEdit())
            edits.push_back(list->lineEdit());
    for (QLineEdit *edit : edits) {
        // Using `edit` as the connection's context ends the connection when the edit is destroyed.
        // The focus check leaves the cursor where it is while the user is typing.
        connect(edit, &QLineEdit::textChanged, edit, [edit] {
            if (!edit->hasFocus())
                edit->setCursorPosition(0);
        });
    }
    // Model shows both the ellipsis and the minus buttons, while Creator shows only the minus
    // button.
    w.Model->setEllipsisButtonVisible(true);
    w.Model->setMinusButtonVisible(true);
    w.Creator->setMinusButtonVisible(true);

    // This is the starting window size; the layouts above set the minimums.
    resize(1180, 570);
}

// Text and date boxes join the groups the clearing of a new document goes through.
QLineEdit *TFInsertSchet::newTextBox(const QString &name) {
    // Registration happens at creation: ClearFormFInsertSchet clears each box in textBoxes, and
    // setUpKeyboard attaches a keyboard layout to each of them. documentSeries and documentNumber
    // are made with plain new, so they stay outside this group.
    EditorWidgets &w = *w_;
    auto *box = named(new QLineEdit, name);
    w.textBoxes.push_back(box);
    return box;
}

// A width of 0 or less skips the design width. DateDoc and PTSDate are made with named() instead;
// PTSDate is pushed into dateBoxes by hand and DateDoc is not pushed at all, so the clearing loop
// does not touch DateDoc.
DateBox *TFInsertSchet::newDateBox(const QString &name, int width) {
    EditorWidgets &w = *w_;
    auto *box = named(new DateBox, name);
    if (width > 0)
        setDesignWidth(box, width, {DateSample});
    w.dateBoxes.push_back(box);
    return box;
}

// The header row holds the person-type options, series, number and date. Below it, the three party
// groups sit beside the vehicle column.
QWidget *TFInsertSchet::buildFirstTab() {
    EditorWidgets &w = *w_;
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    w.FizFace = named(new QRadioButton(u"Физ."_s), u"FizFace"_s);
    w.UrFace = named(new QRadioButton(u"Юрид."_s), u"UrFace"_s);
    // The two options are siblings in the same parent, so Qt keeps them auto-exclusive.
    // collectRecord stores 2 when UrFace is checked and 1 otherwise.
    w.FizFace->setChecked(true);
    w.documentSeries = named(new QLineEdit, u"LabeledEdit1"_s);
    w.documentNumber = named(new QLineEdit, u"LabeledEdit2"_s);
    w.DateDoc = named(new DateBox, u"DateDoc"_s);
    setDesignWidth(w.documentSeries, 70, {u"АА"_s});
    setDesignWidth(w.documentNumber, 100, {NumberSample});
    setDesignWidth(w.DateDoc, 120, {DateSample});
    auto *header = new QHBoxLayout;
    header->addWidget(label(u"Лицо -"_s));
    header->addWidget(w.FizFace);
    header->addWidget(w.UrFace);
    header->addSpacing(24);
    header->addWidget(label(u"Серия"_s, w.documentSeries));
    header->addWidget(w.documentSeries);
    header->addSpacing(8);
    header->addWidget(label(u"№"_s, w.documentNumber));
    header->addWidget(w.documentNumber);
    header->addSpacing(8);
    header->addWidget(label(u"Дата"_s, w.DateDoc));
    header->addWidget(w.DateDoc);
    header->addStretch(1);
    layout->addLayout(header);

    auto *columns = new QHBoxLayout;
    auto *parties = new QVBoxLayout;
    parties->addWidget(buildPartyGroup(Party::Seller, u"Продавец"_s));
    parties->addWidget(buildPartyGroup(Party::Representative, u"Доверенное лицо"_s));
    parties->addWidget(buildPartyGroup(Party::Buyer, u"Покупатель (Собственник)"_s));
    parties->addStretch(1);
    // Stretch factors 11 and 9 share any extra width roughly in that ratio; for example, 200 spare
    // pixels give about 110 to the parties and 90 to the vehicle.
    columns->addLayout(parties, 11);
    columns->addWidget(buildVehicleGroup(), 9);
    layout->addLayout(columns, 1);
    return tab;
}

// The rows of `names` are indexed by the Party value, so they must stay in the enum's order
// (seller, representative, buyer), the same order suffixOf uses.
QWidget *TFInsertSchet::buildPartyGroup(Party which, const QString &title) {
    // The controls' names: the patronymic and identity document boxes do
    // not all follow the party suffix.
    struct Names {
        const char16_t *suffix, *patronymic, *series, *number, *issued, *picker;
    };
    static const Names names[] = {
        {u"Prod", u"Oprod", u"ProdavecPasSer", u"ProdavecPasNo", u"ProdavecPasVid", u"SpeedButton7"},
        {u"Dover", u"ODover", u"DoverPasSer", u"DoverPasNo", u"DoverPasVid", u"SpeedButton8"},
        {u"Pokup", u"OPokup", u"PassportSer", u"PassportNo", u"PassportVid", u"SpeedButton9"},
    };
    // Example: Party::Buyer picks the third row, so the surname box is named "FIOPokup", the
    // document series box "PassportSer" and the picker "SpeedButton9".
    const Names &n = names[static_cast<int>(which)];
    const QString suffix = QString::fromUtf16(n.suffix);
    PartyWidgets &p = w_->party(which);
    p.surname = newTextBox(u"FIO"_s + suffix);
    p.name = newTextBox(u"Name"_s + suffix);
    p.patronymic = newTextBox(QString::fromUtf16(n.patronymic));
    p.birthDate = newDateBox(u"DateR"_s + suffix, 120);
    // The document-kind lookup is not made through newTextBox, so it is outside textBoxes;
    // setUpKeyboard adds it explicitly.
    p.docKind = named(new LookupBox, u"DocUL"_s + suffix);
    p.docSeries = newTextBox(QString::fromUtf16(n.series));
    p.docNumber = newTextBox(QString::fromUtf16(n.number));
    p.docIssuedBy = newTextBox(QString::fromUtf16(n.issued));
    p.address = newTextBox(u"Adress"_s + suffix);
    p.addressButton = named(new QPushButton(u"Адрес..."_s), u"BitBtnAdress"_s + suffix);
    p.picker = named(new QToolButton, QString::fromUtf16(n.picker));
    p.picker->setText(u"..."_s);
    p.picker->setToolTip(u"Выбрать из справочника клиентов"_s);
    p.surname->setPlaceholderText(u"фамилия"_s);
    p.name->setPlaceholderText(u"имя"_s);
    p.patronymic->setPlaceholderText(u"отчество"_s);
    // Series and number keep fixed design widths, while the kind, issuer and address boxes only
    // get a minimum and stretch.
    setDesignWidth(p.docSeries, 70, {u"00 00"_s});
    setDesignWidth(p.docNumber, 90, {NumberSample});
    fitMinimumWidth(p.docKind, DocumentKindSample);
    fitMinimumWidth(p.docIssuedBy, IssuedBySample);
    fitMinimumWidth(p.address, AddressSample);

    auto *group = new QGroupBox(title);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    // Column 0 holds captions and column 1 the field rows; four rows cover name, birth date with
    // document kind, identity document, and address.
    grid->addWidget(label(u"ФИО"_s, p.surname), 0, 0);
    grid->addLayout(row({p.surname, p.name, p.patronymic, p.picker}), 0, 1);
    grid->addWidget(label(u"Дата рожд."_s, p.birthDate), 1, 0);
    auto *second = row({p.birthDate});
    second->addSpacing(8);
    second->addWidget(label(u"Документ"_s, p.docKind));
    second->addWidget(p.docKind, 1);
    grid->addLayout(second, 1, 1);
    grid->addWidget(label(u"Предъявлен"_s, p.docSeries), 2, 0);
    auto *third =
        row({p.docSeries, label(u"№"_s, p.docNumber), p.docNumber, label(u"выдан"_s, p.docIssuedBy)});
    third->addWidget(p.docIssuedBy, 1);
    grid->addLayout(third, 2, 1);
    grid->addWidget(label(u"Адрес"_s, p.address), 3, 0);
    // An empty row is used so the address can be added with stretch 1 and the button after it at
    // its natural width.
    auto *fourth = row({});
    fourth->addWidget(p.address, 1);
    fourth->addWidget(p.addressButton);
    grid->addLayout(fourth, 3, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

// Builds the characteristics group and, below it, the sale grid, then returns both stacked in one
// column. Model, Creator, Kateg and ColorA are lookups rather than text boxes.
QWidget *TFInsertSchet::buildVehicleGroup() {
    EditorWidgets &w = *w_;
    w.Model = named(new LookupBox, u"Model"_s);
    w.NameModelDop = newTextBox(u"NameModelDop"_s);
    w.Creator = named(new LookupBox, u"Creator"_s);
    w.Kateg = named(new LookupBox, u"Kateg"_s);
    w.ModelDvig = newTextBox(u"ModelDvig"_s);
    w.DvigNo = newTextBox(u"DvigNo"_s);
    w.ModelKuzov = newTextBox(u"ModelKuzov"_s);
    w.KuzovNo = newTextBox(u"KuzovNo"_s);
    w.SaccyNo = newTextBox(u"SaccyNo"_s);
    w.RamaNo = newTextBox(u"RamaNo"_s);
    w.ColorA = named(new LookupBox, u"ColorA"_s);
    w.YearCreate = newTextBox(u"YearCreate"_s);
    w.Vin = newTextBox(u"Vin"_s);
    w.ModelDvig->setPlaceholderText(u"модель"_s);
    w.ModelKuzov->setPlaceholderText(u"модель"_s);
    setDesignWidth(w.ModelDvig, 90, {u"VAZ-2106"_s});
    setDesignWidth(w.ModelKuzov, 90, {u"VAZ-2106"_s});
    setDesignWidth(w.YearCreate, 60, {u"2025"_s});
    setDesignWidth(w.Kateg, 90, {u"Приц."_s});

    auto *vehicle = new QGroupBox(u"Характеристики"_s);
    auto *grid = new QGridLayout(vehicle);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setVerticalSpacing(4);
    // `add` captures `r` by reference and advances it. A single widget is left-aligned so it keeps
    // its design width, and a pair is laid out side by side.
    int r = 0;
    const auto add = [&](const QString &caption, QWidget *first, QWidget *second = nullptr) {
        grid->addWidget(label(caption, first), r, 0);
        if (second)
            grid->addLayout(row({first, second}), r, 1);
        else
            grid->addWidget(first, r, 1, Qt::AlignLeft);
        ++r;
    };
    // Rows that should span the full column width are placed directly rather than through `add`,
    // which would left-align them.
    grid->addWidget(label(u"Марка, модель"_s, w.Model), r, 0);
    grid->addWidget(w.Model, r++, 1);
    grid->addWidget(label(u"доп. наименование"_s, w.NameModelDop), r, 0);
    grid->addWidget(w.NameModelDop, r++, 1);
    grid->addWidget(label(u"Изготовитель"_s, w.Creator), r, 0);
    grid->addWidget(w.Creator, r++, 1);
    add(u"категегория ТС"_s, w.Kateg);
    add(u"двиг. №"_s, w.ModelDvig, w.DvigNo);
    add(u"кузов №"_s, w.ModelKuzov, w.KuzovNo);
    grid->addWidget(label(u"шасси №"_s, w.SaccyNo), r, 0);
    grid->addWidget(w.SaccyNo, r++, 1);
    grid->addWidget(label(u"рама №"_s, w.RamaNo), r, 0);
    grid->addWidget(w.RamaNo, r++, 1);
    grid->addWidget(label(u"цвет"_s, w.ColorA), r, 0);
    grid->addWidget(w.ColorA, r++, 1);
    add(u"год выпуска"_s, w.YearCreate);
    // The VIN caption is the longest in the column, so it wraps instead of widening column 0.
    auto *vinLabel = label(u"идентификационный номер (VIN)"_s, w.Vin);
    vinLabel->setWordWrap(true);
    grid->addWidget(vinLabel, r, 0);
    grid->addWidget(w.Vin, r++, 1);
    grid->setColumnStretch(1, 1);

    // Price and SumKass are the only two money boxes; the clearing loop walks this pair.
    w.Price = named(new MoneyBox, u"Price"_s);
    w.SumKass = named(new MoneyBox, u"SumKass"_s);
    w.moneyBoxes = {w.Price, w.SumKass};
    w.PTSSer = newTextBox(u"PTSSer"_s);
    w.PTSNo = newTextBox(u"PTSNo"_s);
    // PTSDate is not made by newDateBox, so its width is set below and it is pushed into dateBoxes
    // by hand.
    w.PTSDate = named(new DateBox, u"PTSDate"_s);
    w.dateBoxes.push_back(w.PTSDate);
    // PTSVidan is one of the six lists that buildWidgets gathers into textLists.
    w.PTSVidan = named(new TextChoiceBox, u"PTSVidan"_s);
    w.addPtsIssuer = named(new QToolButton, u"SpeedButton1"_s);
    w.GTD = newTextBox(u"GTD"_s);
    setDesignWidth(w.Price, 130, {SumSample});
    setDesignWidth(w.SumKass, 130, {SumSample});
    setDesignWidth(w.PTSSer, 60, {SeriesSample});
    setDesignWidth(w.PTSNo, 90, {NumberSample});
    setDesignWidth(w.PTSDate, 120, {DateSample});

    auto *sale = new QWidget;
    auto *saleGrid = new QGridLayout(sale);
    saleGrid->setContentsMargins(0, 4, 0, 0);
    saleGrid->setVerticalSpacing(4);
    saleGrid->addWidget(label(u"Стоимость ТС"_s, w.Price), 0, 0);
    saleGrid->addWidget(w.Price, 0, 1, Qt::AlignLeft);
    saleGrid->addWidget(label(u"ПТС серия, номер, дата"_s, w.PTSSer), 1, 0);
    auto *pts = row({w.PTSSer, w.PTSNo, w.PTSDate});
    pts->addStretch(1);
    saleGrid->addLayout(pts, 1, 1);
    saleGrid->addWidget(label(u"Кем выдан ПТС"_s, w.PTSVidan), 2, 0);
    auto *vidan = row({});
    vidan->addWidget(w.PTSVidan, 1);
    vidan->addWidget(w.addPtsIssuer);
    saleGrid->addLayout(vidan, 2, 1);
    saleGrid->addWidget(label(u"ГТД"_s, w.GTD), 3, 0);
    saleGrid->addWidget(w.GTD, 3, 1);
    saleGrid->addWidget(label(u"Деньги получены кассой"_s, w.SumKass), 4, 0);
    saleGrid->addWidget(w.SumKass, 4, 1, Qt::AlignLeft);
    saleGrid->setColumnStretch(1, 1);

    // The trailing stretch keeps both groups at the top when the column is taller than they need.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vehicle);
    layout->addWidget(sale);
    layout->addStretch(1);
    return column;
}

// Builds the transit tab: the transit permit row, the vehicle characteristics, and the ownership
// document and official.
QWidget *TFInsertSchet::buildSecondTab() {
    EditorWidgets &w = *w_;
    auto *tab = new QWidget;
    QVBoxLayout *layout = pageLayout(tab);

    w.TranzitSer = newTextBox(u"TranzitSer"_s);
    w.TranzitNo = newTextBox(u"TranzitNo"_s);
    w.DateTranzit = newDateBox(u"DateTranzit"_s, 120);
    w.DateTranzitOver = newDateBox(u"DateTranzitOver"_s, 120);
    setDesignWidth(w.TranzitSer, 80, {SeriesSample});
    setDesignWidth(w.TranzitNo, 110, {NumberSample});
    auto *transit = new QGroupBox(u"Транзит"_s);
    auto *transitRow = row({label(u"Серия"_s, w.TranzitSer), w.TranzitSer, label(u"№"_s, w.TranzitNo),
                            w.TranzitNo, label(u"Выдан с"_s, w.DateTranzit), w.DateTranzit,
                            label(u"по"_s, w.DateTranzitOver), w.DateTranzitOver});
    transitRow->addStretch(1);
    transit->setLayout(transitRow);
    layout->addWidget(transit);

    // Kategor is a read-only label with a panel frame, not an editable box, so it is in no
    // clearing group.
    w.Kategor = named(new QLabel, u"Kategor"_s);
    w.Kategor->setMinimumWidth(fittedWidth(60, w.Kategor->fontMetrics()));
    w.Kategor->setFrameShape(QFrame::StyledPanel);
    w.Sila = newTextBox(u"Sila"_s);
    w.Massa = newTextBox(u"Massa"_s);
    w.MaxMassa = newTextBox(u"MaxMassa"_s);
    w.Otmetki = newTextBox(u"Otmetki"_s);
    w.FirmCreate = newTextBox(u"FirmCreate"_s);
    // The power and mass boxes share one width of 100, fitted to the same numeric sample.
    for (QLineEdit *box : {w.Sila, w.Massa, w.MaxMassa})
        setDesignWidth(box, 100, {u"12500"_s});
    auto *vehicle = new QGroupBox(u"Характеристики ТС"_s);
    auto *grid = new QGridLayout(vehicle);
    grid->setVerticalSpacing(4);
    grid->addWidget(label(u"Категория ТС (ABCDE)"_s), 0, 0);
    grid->addWidget(w.Kategor, 0, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Мощность ТС (л.с.)"_s, w.Sila), 1, 0);
    grid->addWidget(w.Sila, 1, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Масса ТС без нагрузки (кг)"_s, w.Massa), 2, 0);
    grid->addWidget(w.Massa, 2, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Разрешенная максимальная масса ТС (кг)"_s, w.MaxMassa), 3, 0);
    grid->addWidget(w.MaxMassa, 3, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Особые отметки"_s, w.Otmetki), 4, 0);
    grid->addWidget(w.Otmetki, 4, 1);
    grid->addWidget(label(u"Предприятие изготовитель"_s, w.FirmCreate), 5, 0);
    grid->addWidget(w.FirmCreate, 5, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(vehicle);

    w.NameDocVladel = named(new TextChoiceBox, u"NameDocVladel"_s);
    w.addOwnershipDocument = named(new QToolButton, u"SpeedButton2"_s);
    w.SerDocVladel = newTextBox(u"SerDocVladel"_s);
    w.NoDocVladel = newTextBox(u"NoDocVladel"_s);
    w.DateDocVladel = newDateBox(u"DateDocVladel"_s, 120);
    w.VidanDocVladel = named(new TextChoiceBox, u"VidanDocVladel"_s);
    w.addOwnershipIssuer = named(new QToolButton, u"SpeedButton3"_s);
    w.TSGoTo = newTextBox(u"TSGoTo"_s);
    w.Otv = named(new TextChoiceBox, u"Otv"_s);
    w.addOfficial = named(new QToolButton, u"SpeedButton5"_s);
    setDesignWidth(w.SerDocVladel, 70, {SeriesSample});
    setDesignWidth(w.NoDocVladel, 100, {NumberSample});

    auto *ownership = new QWidget;
    auto *form = new QGridLayout(ownership);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(4);
    auto *heading =
        label(u"Наименование документа, подтверждающего право собственности на ТС"_s, w.NameDocVladel);
    // The long heading spans both grid columns, as does the document row below it.
    form->addWidget(heading, 0, 0, 1, 2);
    auto *document = row({});
    document->addWidget(w.NameDocVladel, 1);
    // The casts give the braced list a single element type; without them, a range-for cannot
    // deduce an initializer_list from mixed pointer types.
    for (QWidget *widget :
         {static_cast<QWidget *>(w.addOwnershipDocument),
          static_cast<QWidget *>(label(u"серия"_s, w.SerDocVladel)), static_cast<QWidget *>(w.SerDocVladel),
          static_cast<QWidget *>(label(u"№"_s, w.NoDocVladel)), static_cast<QWidget *>(w.NoDocVladel),
          static_cast<QWidget *>(label(u"от "_s, w.DateDocVladel)), static_cast<QWidget *>(w.DateDocVladel)})
        document->addWidget(widget);
    form->addLayout(document, 1, 0, 1, 2);
    form->addWidget(label(u"выдан"_s, w.VidanDocVladel), 2, 0);
    auto *issued = row({});
    issued->addWidget(w.VidanDocVladel, 1);
    issued->addWidget(w.addOwnershipIssuer);
    form->addLayout(issued, 2, 1);
    form->addWidget(label(u"ТС следует своим ходом до"_s, w.TSGoTo), 3, 0);
    form->addWidget(w.TSGoTo, 3, 1);
    form->addWidget(label(u"Фамалия, инициалы должностного лица"_s, w.Otv), 4, 0);
    auto *official = row({});
    official->addWidget(w.Otv, 1);
    official->addWidget(w.addOfficial);
    form->addLayout(official, 4, 1);
    form->setColumnStretch(1, 1);
    layout->addWidget(ownership);
    layout->addStretch(1);
    return tab;
}

// Builds the registration tab, and below it the choice of which part of the vehicle passport to
// print.
QWidget *TFInsertSchet::buildThirdTab() {
    EditorWidgets &w = *w_;
    auto *tab = new QWidget;
    QVBoxLayout *layout = pageLayout(tab);

    w.OsobOtmet = newTextBox(u"OsobOtmet"_s);
    w.Svid = newTextBox(u"Svid"_s);
    w.SvidSer = newTextBox(u"SvidSer"_s);
    w.SvidNo = newTextBox(u"SvidNo"_s);
    w.RegZnak = newTextBox(u"RegZnak"_s);
    w.DateReg = newDateBox(u"DateReg"_s, 120);
    w.VidanGBDD = named(new TextChoiceBox, u"VidanGBDD"_s);
    w.addRegistrationIssuer = named(new QToolButton, u"SpeedButton4"_s);
    w.SnatSUcheta = named(new TextChoiceBox, u"SnatSUcheta"_s);
    w.addDeregistrationMark = named(new QToolButton, u"SpeedButton6"_s);
    w.DateSnatSUcheta = newDateBox(u"DateSnatSUcheta"_s, 120);
    setDesignWidth(w.SvidSer, 70, {SeriesSample});
    setDesignWidth(w.SvidNo, 110, {NumberSample});
    setDesignWidth(w.RegZnak, 130, {u"А000АА 777"_s});

    // This grid has no parent until it is added to the tab's layout at the end of the form.
    auto *form = new QGridLayout;
    form->setVerticalSpacing(6);
    int r = 0;
    form->addWidget(label(u"Особые отметки"_s, w.OsobOtmet), r, 0);
    form->addWidget(w.OsobOtmet, r++, 1);
    form->addWidget(label(u"Свидетельство  реистрации ТС"_s, w.Svid), r, 0);
    auto *certificate = row({});
    certificate->addWidget(w.Svid, 1);
    for (QWidget *widget :
         {static_cast<QWidget *>(label(u"Серия"_s, w.SvidSer)), static_cast<QWidget *>(w.SvidSer),
          static_cast<QWidget *>(label(u"№"_s, w.SvidNo)), static_cast<QWidget *>(w.SvidNo)})
        certificate->addWidget(widget);
    form->addLayout(certificate, r++, 1);
    form->addWidget(label(u"Регистрационный знак"_s, w.RegZnak), r, 0);
    form->addWidget(w.RegZnak, r++, 1, Qt::AlignLeft);
    form->addWidget(label(u"Дата регистрации"_s, w.DateReg), r, 0);
    form->addWidget(w.DateReg, r++, 1, Qt::AlignLeft);
    form->addWidget(label(u"Выдано ГИБДД"_s, w.VidanGBDD), r, 0);
    auto *gibdd = row({});
    gibdd->addWidget(w.VidanGBDD, 1);
    gibdd->addWidget(w.addRegistrationIssuer);
    form->addLayout(gibdd, r++, 1);
    form->addWidget(label(u"Отметка о снятии с учета"_s, w.SnatSUcheta), r, 0);
    auto *removal = row({});
    removal->addWidget(w.SnatSUcheta, 1);
    removal->addWidget(w.addDeregistrationMark);
    form->addLayout(removal, r++, 1);
    form->addWidget(label(u"Дата снятия с учета"_s, w.DateSnatSUcheta), r, 0);
    form->addWidget(w.DateSnatSUcheta, r++, 1, Qt::AlignLeft);
    form->setColumnStretch(1, 1);
    layout->addLayout(form);

    // All four options share the frame as their parent, so they are auto-exclusive.
    // ClearFormFInsertSchet therefore turns exclusivity off for a moment to untick them.
    w.ptsSections1And5 = named(new QRadioButton(u"  1-5"_s), u"RadioButton1"_s);
    w.ptsSections2And6 = named(new QRadioButton(u"  2-6"_s), u"RadioButton2"_s);
    w.ptsSection3 = named(new QRadioButton(u"  3"_s), u"RadioButton3"_s);
    w.ptsSection4 = named(new QRadioButton(u"  4"_s), u"RadioButton4"_s);
    auto *area = new QGroupBox(u"Выбор области печати ПТС"_s);
    auto *areaLayout = new QHBoxLayout(area);
    auto *pages = new PtsPagesFrame;
    pages->setFixedSize(300, 150);
    auto *options = new QGridLayout(pages);
    // The margins keep the options inside the dashed pages that PtsPagesFrame draws at its fixed
    // 300×150 size.
    options->setContentsMargins(22, 14, 22, 14);
    options->setHorizontalSpacing(40);
    // One opened spread of the passport: the left page holds sections 1 (5)
    // above 2 (6), the right page 3 above 4.
    options->addWidget(w.ptsSections1And5, 0, 0, Qt::AlignCenter);
    options->addWidget(w.ptsSection3, 0, 1, Qt::AlignCenter);
    options->addWidget(w.ptsSections2And6, 1, 0, Qt::AlignCenter);
    options->addWidget(w.ptsSection4, 1, 1, Qt::AlignCenter);
    areaLayout->addWidget(pages);
    areaLayout->addStretch(1);
    layout->addWidget(area);
    layout->addStretch(1);
    return tab;
}

// Builds the fixed-width column of print buttons, the keyboard indicator, the offsets button and
// the close button.
QWidget *TFInsertSchet::buildRightPanel() {
    EditorWidgets &w = *w_;
    auto *panel = new QWidget;
    panel->setObjectName(u"Panel1"_s);
    panel->setFixedWidth(fittedWidth(190, panel->fontMetrics()));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 26, 0, 0);
    layout->setSpacing(6);

    auto *heading = new QLabel(u"Вывод документов на экран"_s);
    heading->setWordWrap(true);
    heading->setAlignment(Qt::AlignCenter);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);

    // Each call appends to the layout, so the order of the calls is the order of the buttons from
    // top to bottom.
    const auto button = [layout](const QString &name, const QString &caption) {
        auto *b = named(new QPushButton(caption), name);
        b->setMinimumHeight(30);
        layout->addWidget(b);
        return b;
    };
    w.certificateButton = button(u"BitBtn2"_s, u"Справка-счёт"_s);
    w.transitButton = button(u"BitBtn1"_s, u"Транзит"_s);
    w.ptsButton = button(u"BitBtn12"_s, u"ПТС"_s);
    w.receiptButton = button(u"BitBtn11"_s, u"Квитанция"_s);

    // The fields are references to EditorWidgets members, so the loop below assigns each new
    // button, menu and action straight into `w`.
    struct MenuButton {
        QToolButton *&button;
        const char16_t *name, *caption;
        QMenu *&menu;
        const char16_t *menuName;
        QAction *&legal;
        const char16_t *legalName;
        QAction *&natural;
        const char16_t *naturalName;
    };
    const MenuButton menuButtons[] = {
        {w.powerOfAttorneyButton, u"LMDButton1", u"Доверенность", w.Dover, u"Dover", w.powerOfAttorneyLegal,
         u"N1", w.powerOfAttorneyNatural, u"N2"},
        {w.saleContractButton, u"LMDButton2", u"Договор купли-прод.", w.DogovorProd, u"DogovorProd",
         w.saleContractLegal, u"MenuItem1", w.saleContractNatural, u"MenuItem2"},
        {w.commissionContractButton, u"LMDButton3", u"Договор-поручение", w.DogovorPoruch, u"DogovorPoruch",
         w.commissionContractLegal, u"MenuItem3", w.commissionContractNatural, u"MenuItem4"},
        {w.applicationButton, u"LMDButton4", u"Заявление", w.Zayav, u"Zayav", w.applicationLegal,
         u"MenuItem5", w.applicationNatural, u"MenuItem6"},
    };
    for (const MenuButton &m : menuButtons) {
        m.button = named(new QToolButton, QString::fromUtf16(m.name));
        m.button->setText(QString::fromUtf16(m.caption));
        // InstantPopup makes a click open the menu at once; these buttons have no default action
        // of their own.
        m.button->setPopupMode(QToolButton::InstantPopup);
        m.button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m.button->setMinimumHeight(30);
        m.menu = named(new QMenu(m.button), QString::fromUtf16(m.menuName));
        // Each menu lists the legal-entity action first and the natural-person action second.
        m.legal = m.menu->addAction(u"Юридическое лицо"_s);
        m.legal->setObjectName(QString::fromUtf16(m.legalName));
        m.natural = m.menu->addAction(u"Физическое лицо"_s);
        m.natural->setObjectName(QString::fromUtf16(m.naturalName));
        m.button->setMenu(m.menu);
        layout->addWidget(m.button);
    }
    layout->addStretch(1);

    // Both badges start hidden. They are reparented into a holder of the same 34×22 size, so both
    // sit at its origin and overlap.
    w.englishIndicator = named(new QLabel, u"Image1"_s);
    w.russianIndicator = named(new QLabel, u"Image2"_s);
    w.englishIndicator->setPixmap(layoutBadge(u"EN"_s, QColor(40, 90, 170)));
    w.russianIndicator->setPixmap(layoutBadge(u"RU"_s, QColor(180, 40, 40)));
    w.englishIndicator->setToolTip(u"Раскладка клавиатуры: английская"_s);
    w.russianIndicator->setToolTip(u"Раскладка клавиатуры: русская"_s);
    w.englishIndicator->hide();
    w.russianIndicator->hide();
    // Both pictures share one place; the indicator shows one at a time.
    auto *indicator = new QWidget;
    indicator->setFixedSize(34, 22);
    w.englishIndicator->setParent(indicator);
    w.russianIndicator->setParent(indicator);
    layout->addWidget(indicator, 0, Qt::AlignHCenter);

    // The printer calibration sits with the print buttons, above "Закрыть".
    w.BitBtnOffsets = named(new QPushButton(u"Смещение печати..."_s), u"BitBtnOffsets"_s);
    layout->addWidget(w.BitBtnOffsets);
    w.closeButton = button(u"BitBtn3"_s, u"Закрыть"_s);
    layout->addSpacing(4);
    return panel;
}

// Russian gets the series box, six controls per party (eighteen) and five vehicle and PTS
// controls; English gets eight vehicle controls.
void TFInsertSchet::setUpKeyboard() {
    EditorWidgets &w = *w_;
    KeyboardLayoutService &keyboard = windows_.keyboard;
    std::vector<QWidget *> russian = {w.documentSeries};
    for (const PartyWidgets *p : {&w.seller, &w.representative, &w.buyer})
        russian.insert(russian.end(),
                       {p->surname, p->name, p->patronymic, p->address, p->addressButton, p->docIssuedBy});
    russian.insert(russian.end(), {w.Creator, w.ColorA, w.PTSSer, w.PTSVidan, w.GTD});
    const std::initializer_list<QWidget *> english = {w.Model,      w.NameModelDop, w.Kateg,  w.ModelDvig,
                                                      w.ModelKuzov, w.SaccyNo,      w.RamaNo, w.Vin};
    for (QWidget *widget : russian)
        keyboard.attach(widget, KeyboardLayoutService::Layout::Russian);
    for (QWidget *widget : english)
        keyboard.attach(widget, KeyboardLayoutService::Layout::English);
    // Every other box types in whichever layout is active, as it stays
    // when the user moves into it.
    QList<QWidget *> boxes;
    for (QLineEdit *box : w.textBoxes)
        boxes << box;
    for (TextChoiceBox *list : w.textLists)
        boxes << list;
    // The number box and the three document-kind lookups are outside textBoxes, so they are added
    // here by hand.
    boxes << w.documentNumber << w.seller.docKind << w.representative.docKind << w.buyer.docKind;
    // std::as_const keeps the range-for from detaching the QList. A box already given Russian or
    // English is skipped, so each box gets exactly one binding.
    for (QWidget *box : std::as_const(boxes)) {
        if (std::find(russian.begin(), russian.end(), box) == russian.end() &&
            std::find(english.begin(), english.end(), box) == english.end())
            keyboard.attachFollowing(box);
    }
}

} // namespace mv
