#include "InsertSchetFixture.h"

using namespace Qt::StringLiterals;

namespace mv::test {

namespace {

QString testPassword() {
    return QString::fromUtf16(TestPassword);
}

// The plain text boxes and their values in the two variants.
struct TextFill {
    const char16_t *box;
    const char16_t *first;
    const char16_t *second;
};
const TextFill textFills[] = {
    {u"LabeledEdit1", u"АБ", u"ВГ"},
    {u"LabeledEdit2", u"000015", u"000016"},
    {u"FIOProd", u"Петров", u"Сидоренко"},
    {u"NameProd", u"Иван", u"Олег"},
    {u"Oprod", u"Сергеевич", u"Павлович"},
    {u"ProdavecPasSer", u"45 03", u"46 11"},
    {u"ProdavecPasNo", u"123456", u"654321"},
    {u"ProdavecPasVid", u"ОВД Тверского р-на г. Москвы", u"УВД г. Твери"},
    {u"AdressProd", u"Москва, ул.Тверская, д.5", u"Тверь, ул.Советская, д.1"},
    {u"FIODover", u"Кузнецов", u"Орлова"},
    {u"NameDover", u"Андрей", u"Мария"},
    {u"ODover", u"Петрович", u"Ильинична"},
    {u"DoverPasSer", u"45 07", u"28 02"},
    {u"DoverPasNo", u"777888", u"111222"},
    {u"DoverPasVid", u"ОВД «Арбат» г. Москвы", u"ОВД Пресненского р-на"},
    {u"AdressDover", u"Москва, ул.Арбат, д.10, кв.4", u"Москва, ул.Пресня, д.3"},
    {u"FIOPokup", u"О'Коннор", u"Смирнов"},
    {u"NamePokup", u"Пётр", u"Алексей"},
    {u"OPokup", u"Иванович", u"Николаевич"},
    {u"PassportSer", u"45 09", u"40 01"},
    {u"PassportNo", u"987654", u"246810"},
    {u"PassportVid", u"ОВД \"Хамовники\" г. Москвы", u"ТП УФМС России в г. Клин"},
    {u"AdressPokup", u"Московская обл., г. Клин, ул.Мира, д.7", u"Москва, ул.Ленина, д.1, кв.2"},
    {u"NameModelDop", u"универсал", u"седан"},
    {u"ModelDvig", u"21067", u"VAZ-2106"},
    {u"DvigNo", u"6543210", u"0011223"},
    {u"ModelKuzov", u"2104", u"2107"},
    {u"KuzovNo", u"XTA21040045012345", u"XTA21070065054321"},
    {u"SaccyNo", u"ОТСУТСТВУЕТ", u"Н/У"},
    {u"RamaNo", u"Н/У", u"ОТСУТСТВУЕТ"},
    {u"YearCreate", u"2004", u"2006"},
    {u"Vin", u"XTA21040045012345", u"XTA21070065054321"},
    {u"PTSSer", u"63 КО", u"77 ТУ"},
    {u"PTSNo", u"123456", u"654987"},
    {u"GTD", u"10130010/010304/0001234", u"10130020/020405/0005678"},
    {u"TranzitSer", u"АА", u"ВВ"},
    {u"TranzitNo", u"1234 77", u"5678 50"},
    {u"Sila", u"75", u"80"},
    {u"Massa", u"1020", u"1060"},
    {u"MaxMassa", u"1445", u"1460"},
    {u"Otmetki", u"нет", u"без отметок"},
    {u"FirmCreate", u"ОАО \"АвтоВАЗ\"", u"ЗАО «Рено Россия»"},
    {u"SerDocVladel", u"АБ", u"ВГ"},
    {u"NoDocVladel", u"000015", u"000016"},
    {u"TSGoTo", u"г. Тверь", u"г. Клин"},
    {u"OsobOtmet", u"Т/С продано по справке-счет АБ №000015 от 01.03.2024", u"особых отметок нет"},
    {u"Svid", u"Свидетельство о регистрации ТС", u"Свидетельство"},
    {u"SvidSer", u"77 ТА", u"69 ОВ"},
    {u"SvidNo", u"123456", u"789012"},
    {u"RegZnak", u"А123ВС77", u"К456ОР69"},
};

struct ListFill {
    const char16_t *box;
    const char16_t *first;
    const char16_t *second;
};
const ListFill listFills[] = {
    {u"PTSVidan", u"МОТОТРЭР ГИБДД ГУВД г. Москвы", u"Тверская таможня"},
    {u"NameDocVladel", u"Справка-счет", u"Договор купли-продажи"},
    {u"VidanDocVladel", u"ООО \"Автосалон «Лорвена»\"", u"ИП Петров П.П."},
    {u"Otv", u"Иванов И.И.", u"О'Брайен П.П."},
    {u"VidanGBDD", u"МРЭО ГИБДД №1", u"МРЭО ГИБДД №2"},
    {u"SnatSUcheta", u"снят с учета 01.02.2024", u"снят с учета 02.03.2024"},
};

struct DateFill {
    const char16_t *box;
    QDate first, second;
};
const DateFill dateFills[] = {
    {u"DateDoc", QDate(2024, 3, 1), QDate(2024, 4, 2)},
    {u"DateRProd", QDate(1970, 5, 17), QDate(1965, 1, 2)},
    {u"DateRDover", QDate(1980, 11, 3), QDate(1991, 7, 30)},
    {u"DateRPokup", QDate(1985, 2, 28), QDate(1977, 9, 9)},
    {u"PTSDate", QDate(2004, 6, 15), QDate(2006, 8, 1)},
    {u"DateTranzit", QDate(2024, 3, 1), QDate(2024, 4, 2)},
    {u"DateTranzitOver", QDate(2024, 3, 20), QDate(2024, 4, 21)},
    {u"DateDocVladel", QDate(2024, 2, 20), QDate(2024, 3, 25)},
    {u"DateReg", QDate(2004, 6, 20), QDate(2006, 8, 10)},
    {u"DateSnatSUcheta", QDate(2024, 2, 1), QDate(2024, 3, 2)},
};

struct KeyFill {
    const char16_t *box;
    int first, second;
};
const KeyFill keyFills[] = {
    {u"DocULProd", 21, 3}, {u"DocULDover", 3, 21}, {u"DocULPokup", 21, 3}, {u"Model", 1, 2},
    {u"Creator", 1, 2},    {u"Kateg", 2, 3},       {u"ColorA", 1, 4},
};

AddressParts partsFor(int variant, int party) {
    const QString n = QString::number(variant * 10 + party + 1);
    if (variant == 0)
        return {u"77"_s,     u"Москва"_s,   u"1"_s + n, u"Тверской"_s, u"5"_s + n, u"Москва"_s,
                u"12"_s + n, u"Тверская"_s, u"5"_s,     u"2"_s,        u"1"_s + n};
    return {u"69"_s,    u"Тверская обл."_s, {},      {}, u"8"_s + n, u"Тверь"_s,
            u"3"_s + n, u"Советская"_s,     u"1а"_s, {}, {}};
}

template <typename W> W *child(const TFInsertSchet &editor, const char16_t *name) {
    W *w = editor.findChild<W *>(QString::fromUtf16(name));
    if (!w)
        ADD_FAILURE() << "no control " << QString::fromUtf16(name).toStdString();
    return w;
}

} // namespace

void EditorFixture::SetUp() {
    TDMA::Ui ui;
    ui.setStatusText = [](const QString &) {
    };
    ui.askYesNo = [](const QString &) {
        return false;
    };
    ui.showDatabaseSettings = [] {
    };
    dma_ = std::make_unique<TDMA>(folder_.path(), ui, &testPassword);
    dma_->DataModuleCreate();
    ASSERT_TRUE(dma_->isConnected());

    // The directories a document is filled from; a fresh database brings
    // the document kinds, categories (1 "A", 2 "B"...) and colours.
    const char16_t *const seed[] = {
        u"INSERT INTO SprModel (KodModel, NameModel) VALUES (1, 'ВАЗ 21043')",
        u"INSERT INTO SprModel (KodModel, NameModel) VALUES (2, 'LADA 2107')",
        u"INSERT INTO SprCreator (KodCreator, NameCreator, EngNameCreator) VALUES (1, 'ОАО АвтоВАЗ', 'ВАЗ')",
        u"INSERT INTO SprCreator (KodCreator, NameCreator, EngNameCreator) VALUES (2, 'АвтоВАЗ (экспорт)', "
        u"'LADA')",
        u"INSERT INTO SprCreator (KodCreator, NameCreator, EngNameCreator) VALUES (3, 'Без марки', '')",
        u"INSERT INTO SprText (Name) VALUES ('МРЭО ГИБДД №1')",
        u"INSERT INTO SprText (Name) VALUES ('Справка-счет')",
    };
    for (const char16_t *statement : seed)
        exec(QString::fromUtf16(statement));
    for (DataSet *t : {&dma_->ADOTSprModel, &dma_->ADOTSprCreator, &dma_->ADOTSprKateg, &dma_->ADOTSprColor,
                       &dma_->ADOTSprDocUL, &dma_->ADOTSprText})
        t->requery();
    setShopCode(u"0042"_s);

    keyboard_ = std::make_unique<KeyboardLayoutService>();
    entry_ = std::make_unique<TFInsertSpravWithKod>();
    models_ = std::make_unique<TFSprMat>(dialogs_, *dma_, *entry_);
    addresses_ = std::make_unique<TFSprAdress>(dialogs_, *dma_, *entry_);
    clients_ = std::make_unique<TFSprKlient>(dialogs_, *dma_, *addresses_);
    sellerCard_ = std::make_unique<TFProdCard>();
    representativeCard_ = std::make_unique<TFDoverCard>();
    buyerCard_ = std::make_unique<TFPokupCard>();
    TFInsertSchet::Windows windows{*models_,    *clients_,   *sellerCard_, *representativeCard_,
                                   *buyerCard_, *addresses_, *keyboard_};
    editor_ = std::make_unique<TFInsertSchet>(dialogs_, *dma_, windows);
}

void EditorFixture::TearDown() {
    editor_.reset();
    buyerCard_.reset();
    representativeCard_.reset();
    sellerCard_.reset();
    clients_.reset();
    addresses_.reset();
    models_.reset();
    entry_.reset();
    keyboard_.reset();
    dma_.reset();
}

int EditorFixture::storedCount() {
    return static_cast<int>(db().query(u"SELECT COUNT(*) AS N FROM Baza"_s).rows.at(0).at(0).toInt());
}

std::int64_t EditorFixture::lastId() {
    const ResultSet r = db().query(u"SELECT MAX(IDBaza) AS M FROM Baza"_s);
    return r.rows.at(0).at(0).toInt();
}

Value EditorFixture::stored(const QString &field, std::int64_t id) {
    const ResultSet r = db().query(u"SELECT "_s + field + u" FROM Baza WHERE IDBaza=:I"_s,
                                   {{u"I"_s, Value(id < 0 ? lastId() : id)}});
    if (r.rows.empty()) {
        ADD_FAILURE() << "no stored document";
        return {};
    }
    return r.rows.at(0).at(0);
}

void EditorFixture::setShopCode(const QString &code) {
    exec(u"DELETE FROM Firm"_s);
    exec(u"INSERT INTO Firm (Name, KodShop) VALUES ('ООО \"Лорвена\"', :K)"_s, {{u"K"_s, Value(code)}});
    dma_->ADOTFirm.requery();
}

std::int64_t EditorFixture::addClient(const QString &surname, const QString &name, const QString &inn,
                                      const QString &region, int regionCode) {
    exec(u"INSERT INTO SprKlient (NameKlient, NNameKlient, ONameKlient, INNKlient, KPPKlient, RSKlient, "
         u"BankKlient, KSKlient, BikKlient, TelKlient, RukDolgKlient, RukNameKlient, RukUstavKlient, "
         u"KodReg, NameREG, KodRaion, NameRaion, Home, Korpus, KV, KodDocUL, PassportSer, PassportNom, "
         u"PassportVidan, DateR) VALUES (:S, :N, 'Иванович', :INN, '770101001', '40702810000000000001', "
         u"'ПАО Сбербанк', '30101810400000000225', '044525225', '+7 495 123-45-67', 'директор', "
         u"'Сомов А.А.', 'Устава', :RC, :R, 3, 'Тверской', '12', '', '5', 21, '45 01', '112233', "
         u"'ОВД Арбат', :D)"_s,
         {{u"S"_s, Value(surname)},
          {u"N"_s, Value(name)},
          {u"INN"_s, Value(inn)},
          {u"RC"_s, Value(regionCode)},
          {u"R"_s, Value(region)},
          {u"D"_s, Value(QDate(1975, 4, 12))}});
    const ResultSet r = db().query(u"SELECT MAX(IDKlient) AS M FROM SprKlient"_s);
    for (DataSet *t : {&dma_->ADOTSprKlientProd, &dma_->ADOTSprKlientDover, &dma_->ADOTSprKlientPokup})
        t->refresh();
    return r.rows.at(0).at(0).toInt();
}

void EditorFixture::onNextModal(std::function<void(QDialog &)> action) {
    auto *timer = new QTimer(qApp); // owned by the application should the event loop never delete it
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            action(*dialog);
        } else if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal dialog was shown";
        }
    });
    timer->start();
}

QMap<QString, QString> documentSnapshot(const TFInsertSchet &editor) {
    QMap<QString, QString> out;
    for (const TextFill &f : textFills)
        if (auto *box = child<QLineEdit>(editor, f.box))
            out.insert(QString::fromUtf16(f.box), box->text());
    for (const ListFill &f : listFills)
        if (auto *box = child<TextChoiceBox>(editor, f.box))
            out.insert(QString::fromUtf16(f.box), box->text());
    for (const DateFill &f : dateFills)
        if (auto *box = child<DateBox>(editor, f.box))
            out.insert(QString::fromUtf16(f.box), box->text());
    for (const KeyFill &f : keyFills)
        if (auto *box = child<LookupBox>(editor, f.box))
            out.insert(QString::fromUtf16(f.box), QString::number(box->key()) + u" "_s + box->text());
    out.insert(u"Price"_s, editor.Price->text());
    out.insert(u"SumKass"_s, editor.SumKass->text());
    out.insert(u"FaceType"_s, editor.UrFace->isChecked() ? u"Юрид."_s : u"Физ."_s);
    const std::pair<const char16_t *, const AddressParts *> lists[] = {{u"VListProd", &editor.VListProd},
                                                                       {u"VListDover", &editor.VListDover},
                                                                       {u"VListPokup", &editor.VListPokup}};
    for (const auto &[name, p] : lists)
        out.insert(QString::fromUtf16(name),
                   QStringList{p->KodREG, p->NameREG, p->KodRaion, p->NameRaion, p->KodNasel, p->NameNasel,
                               p->KodStreet, p->NameStreet, p->Home, p->Korpus, p->Kv}
                       .join(u'|'));
    return out;
}

void fillDocument(TFInsertSchet &editor, int variant) {
    for (const TextFill &f : textFills)
        if (auto *box = child<QLineEdit>(editor, f.box))
            box->setText(QString::fromUtf16(variant == 0 ? f.first : f.second));
    for (const ListFill &f : listFills)
        if (auto *box = child<TextChoiceBox>(editor, f.box))
            box->setText(QString::fromUtf16(variant == 0 ? f.first : f.second));
    for (const DateFill &f : dateFills)
        if (auto *box = child<DateBox>(editor, f.box))
            box->setDate(variant == 0 ? f.first : f.second);
    for (const KeyFill &f : keyFills)
        if (auto *box = child<LookupBox>(editor, f.box))
            box->setKey(variant == 0 ? f.first : f.second);
    editor.Price->setValue(variant == 0 ? Money::fromRaw(1'850'005'000) : Money::fromUnits(200'000));
    editor.SumKass->setValue(variant == 0 ? Money::fromUnits(180'000) : Money::fromRaw(1'999'999'900));
    (variant == 0 ? editor.FizFace : editor.UrFace)->setChecked(true);
    editor.VListProd = partsFor(variant, 0);
    editor.VListDover = partsFor(variant, 1);
    editor.VListPokup = partsFor(variant, 2);
}

} // namespace mv::test
