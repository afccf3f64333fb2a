#include "documents/InsertSchet.h"

#include "database/DMAuto.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DateBox.h"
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

namespace {

template <typename W> W *named(W *widget, const QString &name) {
    widget->setObjectName(name);
    return widget;
}

QLabel *label(const QString &text, QWidget *buddy = nullptr) {
    auto *l = new QLabel(text);
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

// A row of widgets, labels and stretches given in order.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets) {
    auto *layout = new QHBoxLayout;
    layout->setSpacing(4);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return layout;
}

// The keyboard layout indicator: a small badge with the layout's letters.
QPixmap layoutBadge(const QString &letters, const QColor &colour) {
    QPixmap pixmap(34, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(140));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 33, 21), 4, 4);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 34, 22), Qt::AlignCenter, letters);
    return pixmap;
}

// The two pages of the vehicle passport, over which the print-area options sit.
class PtsPagesFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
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

void TFInsertSchet::buildWidgets() {
    setObjectName(u"FInsertSchet"_s);
    setWindowTitle(u"Ввод документов"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);

    PageControl1 = named(new QTabWidget, u"PageControl1"_s);
    TabSheet1 = named(buildFirstTab(), u"TabSheet1"_s);
    TabSheet2 = named(buildSecondTab(), u"TabSheet2"_s);
    TabSheet3 = named(buildThirdTab(), u"TabSheet3"_s);
    PageControl1->addTab(TabSheet1, u"Справка-счет"_s);
    PageControl1->addTab(TabSheet2, u"Для \"Транзитов\""_s);
    PageControl1->addTab(TabSheet3, u"ПТС"_s);
    textLists_ = {NameDocVladel, VidanDocVladel, PTSVidan, VidanGBDD, SnatSUcheta, Otv};

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(buildRightPanel());

    Contexts = named(new QMenu(this), u"Contexts"_s);
    N3 = Contexts->addAction(u"ОТСУТСТВУЕТ"_s);
    N3->setObjectName(u"N3"_s);
    N4 = Contexts->addAction(u"Н/У"_s);
    N4->setObjectName(u"N4"_s);
    contextBoxes_ = {SaccyNo, RamaNo,       YearCreate, DvigNo,     KuzovNo,
                     Vin,     NameModelDop, ModelDvig,  ModelKuzov, GTD};
    for (QLineEdit *box : contextBoxes_)
        box->setContextMenuPolicy(Qt::CustomContextMenu);

    TimerCheckKeyBoardLang = new QTimer(this);
    TimerCheckKeyBoardLang->setObjectName(u"TimerCheckKeyBoardLang"_s);
    TimerCheckKeyBoardLang->setInterval(500);

    // The lookups list their directories live, so an entry added in a
    // directory can be chosen at once.
    const auto listOf = [this](DataSet &table, const QString &keyField, const QString &textField) {
        auto *model = new DataSetModel(new DataSource(&table, this), dialogs_, this);
        model->setColumns({keyField, textField});
        return model;
    };
    DataSetModel *docKinds = listOf(dma_.ADOTSprDocUL, u"KodDocUL"_s, u"NameDocUL"_s);
    for (LookupBox *box : {DocULProd, DocULDover, DocULPokup}) {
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
        view->setColumnWidth(0, 40);
    }
    Model->setListModel(listOf(dma_.ADOTSprModel, u"KodModel"_s, u"NameModel"_s), 0, 1);
    Creator->setListModel(listOf(dma_.ADOTSprCreator, u"KodCreator"_s, u"NameCreator"_s), 0, 1);
    Kateg->setListModel(listOf(dma_.ADOTSprKateg, u"KodKateg"_s, u"NameKateg"_s), 0, 1);
    ColorA->setListModel(listOf(dma_.ADOTSprColor, u"KodColor"_s, u"NameColor"_s), 0, 1);
    for (LookupBox *box : {DocULProd, DocULDover, DocULPokup, Model, Creator, Kateg, ColorA}) {
        // A long entry shows from its beginning, not from where the cursor was left.
        connect(box, &LookupBox::keyChanged, box, [box] {
            if (!box->hasFocus())
                box->lineEdit()->setCursorPosition(0);
        });
    }
    Model->setEllipsisButtonVisible(true);
    Model->setMinusButtonVisible(true);
    Creator->setMinusButtonVisible(true);

    resize(1180, 570);
}

// Text and date boxes join the groups the clearing of a new document goes through.
QLineEdit *TFInsertSchet::newTextBox(const QString &name) {
    auto *box = named(new QLineEdit, name);
    textBoxes_.push_back(box);
    return box;
}

DateBox *TFInsertSchet::newDateBox(const QString &name, int width) {
    auto *box = named(new DateBox, name);
    if (width > 0)
        box->setFixedWidth(width);
    dateBoxes_.push_back(box);
    return box;
}

QWidget *TFInsertSchet::buildFirstTab() {
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    FizFace = named(new QRadioButton(u"Физ."_s), u"FizFace"_s);
    UrFace = named(new QRadioButton(u"Юрид."_s), u"UrFace"_s);
    FizFace->setChecked(true);
    LabeledEdit1 = named(new QLineEdit, u"LabeledEdit1"_s);
    LabeledEdit2 = named(new QLineEdit, u"LabeledEdit2"_s);
    DateDoc = named(new DateBox, u"DateDoc"_s);
    LabeledEdit1->setFixedWidth(70);
    LabeledEdit2->setFixedWidth(100);
    DateDoc->setFixedWidth(120);
    auto *header = new QHBoxLayout;
    header->addWidget(label(u"Лицо -"_s));
    header->addWidget(FizFace);
    header->addWidget(UrFace);
    header->addSpacing(24);
    header->addWidget(label(u"Серия"_s, LabeledEdit1));
    header->addWidget(LabeledEdit1);
    header->addSpacing(8);
    header->addWidget(label(u"№"_s, LabeledEdit2));
    header->addWidget(LabeledEdit2);
    header->addSpacing(8);
    header->addWidget(label(u"Дата"_s, DateDoc));
    header->addWidget(DateDoc);
    header->addStretch(1);
    layout->addLayout(header);

    auto *columns = new QHBoxLayout;
    auto *parties = new QVBoxLayout;
    parties->addWidget(buildPartyGroup(Party::Seller, u"Продавец"_s));
    parties->addWidget(buildPartyGroup(Party::Representative, u"Доверенное лицо"_s));
    parties->addWidget(buildPartyGroup(Party::Buyer, u"Покупатель (Собственник)"_s));
    parties->addStretch(1);
    columns->addLayout(parties, 11);
    columns->addWidget(buildVehicleGroup(), 9);
    layout->addLayout(columns, 1);
    return tab;
}

QWidget *TFInsertSchet::buildPartyGroup(Party which, const QString &title) {
    struct Names {
        const char16_t *surname, *name, *patronymic, *birth, *kind, *series, *number, *issued, *address,
            *button, *picker;
    };
    static const Names names[] = {
        {u"FIOProd", u"NameProd", u"Oprod", u"DateRProd", u"DocULProd", u"ProdavecPasSer", u"ProdavecPasNo",
         u"ProdavecPasVid", u"AdressProd", u"BitBtnAdressProd", u"SpeedButton7"},
        {u"FIODover", u"NameDover", u"ODover", u"DateRDover", u"DocULDover", u"DoverPasSer", u"DoverPasNo",
         u"DoverPasVid", u"AdressDover", u"BitBtnAdressDover", u"SpeedButton8"},
        {u"FIOPokup", u"NamePokup", u"OPokup", u"DateRPokup", u"DocULPokup", u"PassportSer", u"PassportNo",
         u"PassportVid", u"AdressPokup", u"BitBtnAdressPokup", u"SpeedButton9"},
    };
    const Names &n = names[static_cast<int>(which)];
    const auto edit = [this](const char16_t *name) {
        return newTextBox(QString::fromUtf16(name));
    };
    QLineEdit *surname = edit(n.surname), *name = edit(n.name), *patronymic = edit(n.patronymic);
    DateBox *birth = newDateBox(QString::fromUtf16(n.birth));
    auto *kind = named(new LookupBox, QString::fromUtf16(n.kind));
    QLineEdit *series = edit(n.series), *number = edit(n.number), *issued = edit(n.issued);
    QLineEdit *address = edit(n.address);
    auto *addressButton = named(new QPushButton(u"Адрес..."_s), QString::fromUtf16(n.button));
    auto *picker = named(new QToolButton, QString::fromUtf16(n.picker));
    picker->setText(u"..."_s);
    picker->setToolTip(u"Выбрать из справочника клиентов"_s);
    surname->setPlaceholderText(u"фамилия"_s);
    name->setPlaceholderText(u"имя"_s);
    patronymic->setPlaceholderText(u"отчество"_s);
    birth->setFixedWidth(120);
    series->setFixedWidth(70);
    number->setFixedWidth(90);

    switch (which) {
    case Party::Seller:
        FIOProd = surname, NameProd = name, Oprod = patronymic, DateRProd = birth, DocULProd = kind;
        ProdavecPasSer = series, ProdavecPasNo = number, ProdavecPasVid = issued, AdressProd = address;
        BitBtnAdressProd = addressButton, SpeedButton7 = picker;
        break;
    case Party::Representative:
        FIODover = surname, NameDover = name, ODover = patronymic, DateRDover = birth, DocULDover = kind;
        DoverPasSer = series, DoverPasNo = number, DoverPasVid = issued, AdressDover = address;
        BitBtnAdressDover = addressButton, SpeedButton8 = picker;
        break;
    case Party::Buyer:
        FIOPokup = surname, NamePokup = name, OPokup = patronymic, DateRPokup = birth, DocULPokup = kind;
        PassportSer = series, PassportNo = number, PassportVid = issued, AdressPokup = address;
        BitBtnAdressPokup = addressButton, SpeedButton9 = picker;
        break;
    }

    auto *group = new QGroupBox(title);
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    grid->addWidget(label(u"ФИО"_s, surname), 0, 0);
    grid->addLayout(row({surname, name, patronymic, picker}), 0, 1);
    grid->addWidget(label(u"Дата рожд."_s, birth), 1, 0);
    auto *second = row({birth});
    second->addSpacing(8);
    second->addWidget(kind, 1);
    grid->addLayout(second, 1, 1);
    grid->addWidget(label(u"Предъявлен"_s, series), 2, 0);
    auto *third = row({series, label(u"№"_s, number), number, label(u"выдан"_s, issued)});
    third->addWidget(issued, 1);
    grid->addLayout(third, 2, 1);
    grid->addWidget(label(u"Адрес"_s, address), 3, 0);
    auto *fourth = row({});
    fourth->addWidget(address, 1);
    fourth->addWidget(addressButton);
    grid->addLayout(fourth, 3, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget *TFInsertSchet::buildVehicleGroup() {
    const auto edit = [this](const QString &name) {
        return newTextBox(name);
    };
    Model = named(new LookupBox, u"Model"_s);
    NameModelDop = edit(u"NameModelDop"_s);
    Creator = named(new LookupBox, u"Creator"_s);
    Kateg = named(new LookupBox, u"Kateg"_s);
    ModelDvig = edit(u"ModelDvig"_s);
    DvigNo = edit(u"DvigNo"_s);
    ModelKuzov = edit(u"ModelKuzov"_s);
    KuzovNo = edit(u"KuzovNo"_s);
    SaccyNo = edit(u"SaccyNo"_s);
    RamaNo = edit(u"RamaNo"_s);
    ColorA = named(new LookupBox, u"ColorA"_s);
    YearCreate = edit(u"YearCreate"_s);
    Vin = edit(u"Vin"_s);
    ModelDvig->setPlaceholderText(u"модель"_s);
    ModelKuzov->setPlaceholderText(u"модель"_s);
    ModelDvig->setFixedWidth(90);
    ModelKuzov->setFixedWidth(90);
    YearCreate->setFixedWidth(60);
    Kateg->setFixedWidth(90);

    auto *vehicle = new QGroupBox(u"Характеристики"_s);
    auto *grid = new QGridLayout(vehicle);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setVerticalSpacing(4);
    int r = 0;
    const auto add = [&](const QString &caption, QWidget *first, QWidget *second = nullptr) {
        grid->addWidget(label(caption, first), r, 0);
        if (second)
            grid->addLayout(row({first, second}), r, 1);
        else
            grid->addWidget(first, r, 1, Qt::AlignLeft);
        ++r;
    };
    grid->addWidget(label(u"Марка, модель"_s, Model), r, 0);
    grid->addWidget(Model, r++, 1);
    grid->addWidget(label(u"доп. наименование"_s, NameModelDop), r, 0);
    grid->addWidget(NameModelDop, r++, 1);
    grid->addWidget(label(u"Изготовитель"_s, Creator), r, 0);
    grid->addWidget(Creator, r++, 1);
    add(u"категегория ТС"_s, Kateg);
    add(u"двиг. №"_s, ModelDvig, DvigNo);
    add(u"кузов №"_s, ModelKuzov, KuzovNo);
    grid->addWidget(label(u"шасси №"_s, SaccyNo), r, 0);
    grid->addWidget(SaccyNo, r++, 1);
    grid->addWidget(label(u"рама №"_s, RamaNo), r, 0);
    grid->addWidget(RamaNo, r++, 1);
    grid->addWidget(label(u"цвет"_s, ColorA), r, 0);
    grid->addWidget(ColorA, r++, 1);
    add(u"год выпуска"_s, YearCreate);
    auto *vinLabel = label(u"идентификационный номер (VIN)"_s, Vin);
    vinLabel->setWordWrap(true);
    grid->addWidget(vinLabel, r, 0);
    grid->addWidget(Vin, r++, 1);
    grid->setColumnStretch(1, 1);

    Price = named(new MoneyBox, u"Price"_s);
    SumKass = named(new MoneyBox, u"SumKass"_s);
    moneyBoxes_ = {Price, SumKass};
    PTSSer = edit(u"PTSSer"_s);
    PTSNo = edit(u"PTSNo"_s);
    PTSDate = named(new DateBox, u"PTSDate"_s);
    dateBoxes_.push_back(PTSDate);
    PTSVidan = named(new TextChoiceBox, u"PTSVidan"_s);
    SpeedButton1 = named(new QToolButton, u"SpeedButton1"_s);
    GTD = edit(u"GTD"_s);
    Price->setFixedWidth(130);
    SumKass->setFixedWidth(130);
    PTSSer->setFixedWidth(60);
    PTSNo->setFixedWidth(90);
    PTSDate->setFixedWidth(120);

    auto *sale = new QWidget;
    auto *saleGrid = new QGridLayout(sale);
    saleGrid->setContentsMargins(0, 4, 0, 0);
    saleGrid->setVerticalSpacing(4);
    saleGrid->addWidget(label(u"Стоимость ТС"_s, Price), 0, 0);
    saleGrid->addWidget(Price, 0, 1, Qt::AlignLeft);
    saleGrid->addWidget(label(u"ПТС серия, номер, дата"_s, PTSSer), 1, 0);
    auto *pts = row({PTSSer, PTSNo, PTSDate});
    pts->addStretch(1);
    saleGrid->addLayout(pts, 1, 1);
    saleGrid->addWidget(label(u"Кем выдан ПТС"_s, PTSVidan), 2, 0);
    auto *vidan = row({});
    vidan->addWidget(PTSVidan, 1);
    vidan->addWidget(SpeedButton1);
    saleGrid->addLayout(vidan, 2, 1);
    saleGrid->addWidget(label(u"ГТД"_s, GTD), 3, 0);
    saleGrid->addWidget(GTD, 3, 1);
    saleGrid->addWidget(label(u"Деньги получены кассой"_s, SumKass), 4, 0);
    saleGrid->addWidget(SumKass, 4, 1, Qt::AlignLeft);
    saleGrid->setColumnStretch(1, 1);

    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vehicle);
    layout->addWidget(sale);
    layout->addStretch(1);
    return column;
}

QWidget *TFInsertSchet::buildSecondTab() {
    const auto edit = [this](const QString &name) {
        return newTextBox(name);
    };
    const auto date = [this](const QString &name) {
        return newDateBox(name, 120);
    };
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    TranzitSer = edit(u"TranzitSer"_s);
    TranzitNo = edit(u"TranzitNo"_s);
    DateTranzit = date(u"DateTranzit"_s);
    DateTranzitOver = date(u"DateTranzitOver"_s);
    TranzitSer->setFixedWidth(80);
    TranzitNo->setFixedWidth(110);
    auto *transit = new QGroupBox(u"Транзит"_s);
    auto *transitRow = row({label(u"Серия"_s, TranzitSer), TranzitSer, label(u"№"_s, TranzitNo), TranzitNo,
                            label(u"Выдан с"_s, DateTranzit), DateTranzit, label(u"по"_s, DateTranzitOver),
                            DateTranzitOver});
    transitRow->addStretch(1);
    transit->setLayout(transitRow);
    layout->addWidget(transit);

    Kategor = named(new QLabel, u"Kategor"_s);
    Kategor->setMinimumWidth(60);
    Kategor->setFrameShape(QFrame::StyledPanel);
    Sila = edit(u"Sila"_s);
    Massa = edit(u"Massa"_s);
    MaxMassa = edit(u"MaxMassa"_s);
    Otmetki = edit(u"Otmetki"_s);
    FirmCreate = edit(u"FirmCreate"_s);
    for (QLineEdit *box : {Sila, Massa, MaxMassa})
        box->setFixedWidth(100);
    auto *vehicle = new QGroupBox(u"Характеристики ТС"_s);
    auto *grid = new QGridLayout(vehicle);
    grid->setVerticalSpacing(4);
    grid->addWidget(label(u"Категория ТС (ABCDE)"_s), 0, 0);
    grid->addWidget(Kategor, 0, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Мощность ТС (л.с.)"_s, Sila), 1, 0);
    grid->addWidget(Sila, 1, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Масса ТС без нагрузки (кг)"_s, Massa), 2, 0);
    grid->addWidget(Massa, 2, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Разрешенная максимальная масса ТС (кг)"_s, MaxMassa), 3, 0);
    grid->addWidget(MaxMassa, 3, 1, Qt::AlignLeft);
    grid->addWidget(label(u"Особые отметки"_s, Otmetki), 4, 0);
    grid->addWidget(Otmetki, 4, 1);
    grid->addWidget(label(u"Предприятие изготовитель"_s, FirmCreate), 5, 0);
    grid->addWidget(FirmCreate, 5, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(vehicle);

    NameDocVladel = named(new TextChoiceBox, u"NameDocVladel"_s);
    SpeedButton2 = named(new QToolButton, u"SpeedButton2"_s);
    SerDocVladel = edit(u"SerDocVladel"_s);
    NoDocVladel = edit(u"NoDocVladel"_s);
    DateDocVladel = date(u"DateDocVladel"_s);
    VidanDocVladel = named(new TextChoiceBox, u"VidanDocVladel"_s);
    SpeedButton3 = named(new QToolButton, u"SpeedButton3"_s);
    TSGoTo = edit(u"TSGoTo"_s);
    Otv = named(new TextChoiceBox, u"Otv"_s);
    SpeedButton5 = named(new QToolButton, u"SpeedButton5"_s);
    SerDocVladel->setFixedWidth(70);
    NoDocVladel->setFixedWidth(100);

    auto *ownership = new QWidget;
    auto *form = new QGridLayout(ownership);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(4);
    auto *heading =
        label(u"Наименование документа, подтверждающего право собственности на ТС"_s, NameDocVladel);
    form->addWidget(heading, 0, 0, 1, 2);
    auto *document = row({});
    document->addWidget(NameDocVladel, 1);
    for (QWidget *w :
         {static_cast<QWidget *>(SpeedButton2), static_cast<QWidget *>(label(u"серия"_s, SerDocVladel)),
          static_cast<QWidget *>(SerDocVladel), static_cast<QWidget *>(label(u"№"_s, NoDocVladel)),
          static_cast<QWidget *>(NoDocVladel), static_cast<QWidget *>(label(u"от "_s, DateDocVladel)),
          static_cast<QWidget *>(DateDocVladel)})
        document->addWidget(w);
    form->addLayout(document, 1, 0, 1, 2);
    form->addWidget(label(u"выдан"_s, VidanDocVladel), 2, 0);
    auto *issued = row({});
    issued->addWidget(VidanDocVladel, 1);
    issued->addWidget(SpeedButton3);
    form->addLayout(issued, 2, 1);
    form->addWidget(label(u"ТС следует своим ходом до"_s, TSGoTo), 3, 0);
    form->addWidget(TSGoTo, 3, 1);
    form->addWidget(label(u"Фамалия, инициалы должностного лица"_s, Otv), 4, 0);
    auto *official = row({});
    official->addWidget(Otv, 1);
    official->addWidget(SpeedButton5);
    form->addLayout(official, 4, 1);
    form->setColumnStretch(1, 1);
    layout->addWidget(ownership);
    layout->addStretch(1);
    return tab;
}

QWidget *TFInsertSchet::buildThirdTab() {
    const auto edit = [this](const QString &name) {
        return newTextBox(name);
    };
    const auto date = [this](const QString &name) {
        return newDateBox(name, 120);
    };
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);

    OsobOtmet = edit(u"OsobOtmet"_s);
    Svid = edit(u"Svid"_s);
    SvidSer = edit(u"SvidSer"_s);
    SvidNo = edit(u"SvidNo"_s);
    RegZnak = edit(u"RegZnak"_s);
    DateReg = date(u"DateReg"_s);
    VidanGBDD = named(new TextChoiceBox, u"VidanGBDD"_s);
    SpeedButton4 = named(new QToolButton, u"SpeedButton4"_s);
    SnatSUcheta = named(new TextChoiceBox, u"SnatSUcheta"_s);
    SpeedButton6 = named(new QToolButton, u"SpeedButton6"_s);
    DateSnatSUcheta = date(u"DateSnatSUcheta"_s);
    SvidSer->setFixedWidth(70);
    SvidNo->setFixedWidth(110);
    RegZnak->setFixedWidth(130);

    auto *form = new QGridLayout;
    form->setVerticalSpacing(6);
    int r = 0;
    form->addWidget(label(u"Особые отметки"_s, OsobOtmet), r, 0);
    form->addWidget(OsobOtmet, r++, 1);
    form->addWidget(label(u"Свидетельство  реистрации ТС"_s, Svid), r, 0);
    auto *certificate = row({});
    certificate->addWidget(Svid, 1);
    for (QWidget *w : {static_cast<QWidget *>(label(u"Серия"_s, SvidSer)), static_cast<QWidget *>(SvidSer),
                       static_cast<QWidget *>(label(u"№"_s, SvidNo)), static_cast<QWidget *>(SvidNo)})
        certificate->addWidget(w);
    form->addLayout(certificate, r++, 1);
    form->addWidget(label(u"Регистрационный знак"_s, RegZnak), r, 0);
    form->addWidget(RegZnak, r++, 1, Qt::AlignLeft);
    form->addWidget(label(u"Дата регистрации"_s, DateReg), r, 0);
    form->addWidget(DateReg, r++, 1, Qt::AlignLeft);
    form->addWidget(label(u"Выдано ГИБДД"_s, VidanGBDD), r, 0);
    auto *gibdd = row({});
    gibdd->addWidget(VidanGBDD, 1);
    gibdd->addWidget(SpeedButton4);
    form->addLayout(gibdd, r++, 1);
    form->addWidget(label(u"Отметка о снятии с учета"_s, SnatSUcheta), r, 0);
    auto *removal = row({});
    removal->addWidget(SnatSUcheta, 1);
    removal->addWidget(SpeedButton6);
    form->addLayout(removal, r++, 1);
    form->addWidget(label(u"Дата снятия с учета"_s, DateSnatSUcheta), r, 0);
    form->addWidget(DateSnatSUcheta, r++, 1, Qt::AlignLeft);
    form->setColumnStretch(1, 1);
    layout->addLayout(form);

    RadioButton1 = named(new QRadioButton(u"  1-5"_s), u"RadioButton1"_s);
    RadioButton2 = named(new QRadioButton(u"  2-6"_s), u"RadioButton2"_s);
    RadioButton3 = named(new QRadioButton(u"  3"_s), u"RadioButton3"_s);
    RadioButton4 = named(new QRadioButton(u"  4"_s), u"RadioButton4"_s);
    auto *area = new QGroupBox(u"Выбор области печати ПТС"_s);
    auto *areaLayout = new QHBoxLayout(area);
    auto *pages = new PtsPagesFrame;
    pages->setFixedSize(300, 150);
    auto *options = new QGridLayout(pages);
    options->setContentsMargins(22, 14, 22, 14);
    options->setHorizontalSpacing(40);
    // One opened spread of the passport: the left page holds sections 1 (5)
    // above 2 (6), the right page 3 above 4.
    options->addWidget(RadioButton1, 0, 0, Qt::AlignCenter);
    options->addWidget(RadioButton3, 0, 1, Qt::AlignCenter);
    options->addWidget(RadioButton2, 1, 0, Qt::AlignCenter);
    options->addWidget(RadioButton4, 1, 1, Qt::AlignCenter);
    areaLayout->addWidget(pages);
    areaLayout->addStretch(1);
    layout->addWidget(area);
    layout->addStretch(1);
    return tab;
}

QWidget *TFInsertSchet::buildRightPanel() {
    auto *panel = new QWidget;
    panel->setObjectName(u"Panel1"_s);
    panel->setFixedWidth(190);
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

    const auto button = [layout](const QString &name, const QString &caption) {
        auto *b = named(new QPushButton(caption), name);
        b->setMinimumHeight(30);
        layout->addWidget(b);
        return b;
    };
    BitBtn2 = button(u"BitBtn2"_s, u"Справка-счёт"_s);
    BitBtn1 = button(u"BitBtn1"_s, u"Транзит"_s);
    BitBtn12 = button(u"BitBtn12"_s, u"ПТС"_s);
    BitBtn11 = button(u"BitBtn11"_s, u"Квитанция"_s);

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
        {LMDButton1, u"LMDButton1", u"Доверенность", Dover, u"Dover", N1, u"N1", N2, u"N2"},
        {LMDButton2, u"LMDButton2", u"Договор купли-прод.", DogovorProd, u"DogovorProd", MenuItem1,
         u"MenuItem1", MenuItem2, u"MenuItem2"},
        {LMDButton3, u"LMDButton3", u"Договор-поручение", DogovorPoruch, u"DogovorPoruch", MenuItem3,
         u"MenuItem3", MenuItem4, u"MenuItem4"},
        {LMDButton4, u"LMDButton4", u"Заявление", Zayav, u"Zayav", MenuItem5, u"MenuItem5", MenuItem6,
         u"MenuItem6"},
    };
    for (const MenuButton &m : menuButtons) {
        m.button = named(new QToolButton, QString::fromUtf16(m.name));
        m.button->setText(QString::fromUtf16(m.caption));
        m.button->setPopupMode(QToolButton::InstantPopup);
        m.button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        m.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m.button->setMinimumHeight(30);
        m.menu = named(new QMenu(m.button), QString::fromUtf16(m.menuName));
        m.legal = m.menu->addAction(u"Юридическое лицо"_s);
        m.legal->setObjectName(QString::fromUtf16(m.legalName));
        m.natural = m.menu->addAction(u"Физическое лицо"_s);
        m.natural->setObjectName(QString::fromUtf16(m.naturalName));
        m.button->setMenu(m.menu);
        layout->addWidget(m.button);
    }
    layout->addStretch(1);

    Image1 = named(new QLabel, u"Image1"_s);
    Image2 = named(new QLabel, u"Image2"_s);
    Image1->setPixmap(layoutBadge(u"EN"_s, QColor(40, 90, 170)));
    Image2->setPixmap(layoutBadge(u"RU"_s, QColor(180, 40, 40)));
    Image1->setToolTip(u"Раскладка клавиатуры: английская"_s);
    Image2->setToolTip(u"Раскладка клавиатуры: русская"_s);
    Image1->hide();
    Image2->hide();
    // Both pictures share one place; the indicator shows one at a time.
    auto *indicator = new QWidget;
    indicator->setFixedSize(34, 22);
    Image1->setParent(indicator);
    Image2->setParent(indicator);
    layout->addWidget(indicator, 0, Qt::AlignHCenter);

    BitBtn3 = button(u"BitBtn3"_s, u"Закрыть"_s);
    layout->addSpacing(4);
    return panel;
}

void TFInsertSchet::setUpKeyboard() {
    KeyboardLayoutService &keyboard = windows_.keyboard;
    const std::initializer_list<QWidget *> russian = {
        LabeledEdit1,   FIOProd,  NameProd,  Oprod,  AdressProd,  BitBtnAdressProd,
        ProdavecPasVid, FIODover, NameDover, ODover, AdressDover, BitBtnAdressDover,
        DoverPasVid,    FIOPokup, NamePokup, OPokup, AdressPokup, BitBtnAdressPokup,
        PassportVid,    Creator,  ColorA,    PTSSer, PTSVidan,    GTD};
    const std::initializer_list<QWidget *> english = {Model,      NameModelDop, Kateg,  ModelDvig,
                                                      ModelKuzov, SaccyNo,      RamaNo, Vin};
    for (QWidget *w : russian)
        keyboard.attach(w, KeyboardLayoutService::Layout::Russian);
    for (QWidget *w : english)
        keyboard.attach(w, KeyboardLayoutService::Layout::English);
    // Every other box types in whichever layout is active, as it stays
    // when the user moves into it.
    QList<QWidget *> boxes;
    for (QLineEdit *box : textBoxes_)
        boxes << box;
    for (TextChoiceBox *list : textLists_)
        boxes << list;
    boxes << LabeledEdit2 << DocULProd << DocULDover << DocULPokup;
    for (QWidget *box : std::as_const(boxes)) {
        if (std::find(russian.begin(), russian.end(), box) == russian.end() &&
            std::find(english.begin(), english.end(), box) == english.end())
            keyboard.attachFollowing(box);
    }
}

} // namespace mv
