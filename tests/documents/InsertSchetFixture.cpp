/*
 * Builds the document editor with the windows it calls on top of a freshly opened data module, and
 * gives tests ways to fill and read a document. SetUp seeds the model, maker and text directories,
 * requeries the directory tables and sets the shop code before constructing the windows, which are
 * handed to the editor by reference; TearDown destroys them in reverse before the data module.
 * fillDocument walks the editor's field mapping and writes a value into each control by its type,
 * and documentSnapshot reads the same mapping back as text keyed by column. The query helpers read
 * Baza through SQL, so they also see rows the register's data set has not loaded.
 */
#include "InsertSchetFixture.h"

#include <variant>

using namespace Qt::StringLiterals;

namespace mv::test {

namespace {

// Realistic values of the mapped controls in the two variants, by the
// control's name; a control not listed gets a short value of its kind.
struct Sample {
    // Matched against DocumentField::controlName; first is used for variant 0, second for variant
    // 1.
    const char16_t *control;
    Value first, second;
};
// Scanned in order by sampleFor, so the first entry with a matching name wins; a name absent here
// falls back to a generated value.
const Sample samples[] = {
    {u"LabeledEdit1", u"АБ", u"ВГ"},
    {u"LabeledEdit2", u"000015", u"000016"},
    {u"DateDoc", QDate(2024, 3, 1), QDate(2024, 4, 2)},
    {u"FIOProd", u"Петров", u"Сидоренко"},
    {u"NameProd", u"Иван", u"Олег"},
    {u"Oprod", u"Сергеевич", u"Павлович"},
    {u"DateRProd", QDate(1970, 5, 17), QDate(1965, 1, 2)},
    {u"DocULProd", 21, 3},
    {u"ProdavecPasSer", u"45 03", u"46 11"},
    {u"ProdavecPasNo", u"123456", u"654321"},
    {u"ProdavecPasVid", u"ОВД Тверского р-на г. Москвы", u"УВД г. Твери"},
    {u"AdressProd", u"Москва, ул.Тверская, д.5", u"Тверь, ул.Советская, д.1"},
    {u"VListProd.KodREG", u"77", u"69"},
    {u"VListProd.NameREG", u"Москва", u"Тверская обл."},
    {u"VListProd.KodRaion", u"11", u""}, // a level left empty stores no code
    {u"VListProd.NameRaion", u"Тверской", u""},
    {u"FIODover", u"Кузнецов", u"Орлова"},
    {u"NameDover", u"Андрей", u"Мария"},
    {u"ODover", u"Петрович", u"Ильинична"},
    {u"DateRDover", QDate(1980, 11, 3), QDate(1991, 7, 30)},
    {u"DocULDover", 3, 21},
    {u"DoverPasSer", u"45 07", u"28 02"},
    {u"DoverPasNo", u"777888", u"111222"},
    {u"DoverPasVid", u"ОВД «Арбат» г. Москвы", u"ОВД Пресненского р-на"},
    {u"AdressDover", u"Москва, ул.Арбат, д.10, кв.4", u"Москва, ул.Пресня, д.3"},
    {u"FIOPokup", u"О'Коннор", u"Смирнов"},
    {u"NamePokup", u"Пётр", u"Алексей"},
    {u"OPokup", u"Иванович", u"Николаевич"},
    {u"DateRPokup", QDate(1985, 2, 28), QDate(1977, 9, 9)},
    {u"DocULPokup", 21, 3},
    {u"PassportSer", u"45 09", u"40 01"},
    {u"PassportNo", u"987654", u"246810"},
    {u"PassportVid", u"ОВД \"Хамовники\" г. Москвы", u"ТП УФМС России в г. Клин"},
    {u"AdressPokup", u"Московская обл., г. Клин, ул.Мира, д.7", u"Москва, ул.Ленина, д.1, кв.2"},
    {u"Model", 1, 2},
    {u"NameModelDop", u"универсал", u"седан"},
    {u"Creator", 1, 2},
    {u"Kateg", 2, 3},
    {u"ModelDvig", u"21067", u"VAZ-2106"},
    {u"DvigNo", u"6543210", u"0011223"},
    {u"ModelKuzov", u"2104", u"2107"},
    {u"KuzovNo", u"XTA21040045012345", u"XTA21070065054321"},
    {u"SaccyNo", u"ОТСУТСТВУЕТ", u"Н/У"},
    {u"RamaNo", u"Н/У", u"ОТСУТСТВУЕТ"},
    {u"ColorA", 1, 4},
    {u"YearCreate", u"2004", u"2006"},
    {u"Vin", u"XTA21040045012345", u"XTA21070065054321"},
    {u"Price", Money::fromRaw(1'850'005'000), Money::fromUnits(200'000)},
    {u"SumKass", Money::fromUnits(180'000), Money::fromRaw(1'999'999'900)},
    {u"PTSSer", u"63 КО", u"77 ТУ"},
    {u"PTSNo", u"123456", u"654987"},
    {u"PTSDate", QDate(2004, 6, 15), QDate(2006, 8, 1)},
    {u"PTSVidan", u"МОТОТРЭР ГИБДД ГУВД г. Москвы", u"Тверская таможня"},
    {u"GTD", u"10130010/010304/0001234", u"10130020/020405/0005678"},
    {u"TranzitSer", u"АА", u"ВВ"},
    {u"TranzitNo", u"1234 77", u"5678 50"},
    {u"DateTranzit", QDate(2024, 3, 1), QDate(2024, 4, 2)},
    {u"DateTranzitOver", QDate(2024, 3, 20), QDate(2024, 4, 21)},
    {u"Sila", u"75", u"80"},
    {u"Massa", u"1020", u"1060"},
    {u"MaxMassa", u"1445", u"1460"},
    {u"Otmetki", u"нет", u"без отметок"},
    {u"FirmCreate", u"ОАО \"АвтоВАЗ\"", u"ЗАО «Рено Россия»"},
    {u"NameDocVladel", u"Справка-счет", u"Договор купли-продажи"},
    {u"SerDocVladel", u"АБ", u"ВГ"},
    {u"NoDocVladel", u"000015", u"000016"},
    {u"DateDocVladel", QDate(2024, 2, 20), QDate(2024, 3, 25)},
    {u"VidanDocVladel", u"ООО \"Автосалон «Лорвена»\"", u"ИП Петров П.П."},
    {u"TSGoTo", u"г. Тверь", u"г. Клин"},
    {u"Otv", u"Иванов И.И.", u"О'Брайен П.П."},
    {u"OsobOtmet", u"Т/С продано по справке-счет АБ №000015 от 01.03.2024", u"особых отметок нет"},
    {u"Svid", u"Свидетельство о регистрации ТС", u"Свидетельство"},
    {u"SvidSer", u"77 ТА", u"69 ОВ"},
    {u"SvidNo", u"123456", u"789012"},
    {u"RegZnak", u"А123ВС77", u"К456ОР69"},
    {u"DateReg", QDate(2004, 6, 20), QDate(2006, 8, 10)},
    {u"VidanGBDD", u"МРЭО ГИБДД №1", u"МРЭО ГИБДД №2"},
    {u"SnatSUcheta", u"снят с учета 01.02.2024", u"снят с учета 02.03.2024"},
    {u"DateSnatSUcheta", QDate(2024, 2, 1), QDate(2024, 3, 2)},
};

// Combines lambdas into one visitor for std::visit; the generic auto-pointer lambda in each visit
// only takes control types that no lambda with a named parameter type matches exactly.
template <typename... F> struct Overloaded : F... { using F::operator()...; };
template <typename... F> Overloaded(F...) -> Overloaded<F...>;

// The value for the field at `index` of the mapping: its sample, or a value
// of its kind that fits every column and differs between the variants.
Value sampleFor(const DocumentField &f, int index, int variant) {
    // A listed sample takes precedence over any value derived from the field's kind.
    for (const Sample &s : samples) {
        if (f.controlName == QStringView(s.control))
            return variant == 0 ? s.first : s.second;
    }
    // n lies in 0..99 for variant 0 and 100..199 for variant 1, so the two variants never generate
    // the same value for one field; e.g. index 205, variant 1 gives n = 105, a date 105 days after
    // 1 Jan 2020, 106 money units, or the code "106".
    const int n = index % 100 + 100 * variant;
    switch (f.kind) {
    case DocumentFieldKind::Date:
        return QDate(2020, 1, 1).addDays(n);
    case DocumentFieldKind::Key:
        // Gives key 1 or 2, both of which the seeded model and maker directories contain.
        return variant + 1;
    case DocumentFieldKind::Money:
        return Money::fromUnits(n + 1);
    case DocumentFieldKind::Code:
        return QString::number(n + 1);
    case DocumentFieldKind::Text:
    case DocumentFieldKind::ShownText:
        break;
    }
    // Text and ShownText fields land here; n + 1000 is 1000..1199, always four digits.
    return QString::number(n + 1000); // four characters fit the shortest text column
}

} // namespace

// The data module opens the engine chosen by the subclass's engine() override.
void EditorFixture::SetUp() {
    data_ = std::make_unique<OpenDataModule>(engine());
    dma_ = &data_->dm();

    // The directories a document is filled from; a fresh database brings
    // the document kinds, categories (1 "A", 2 "B"...) and colours.
    const char16_t *const seed[] = {
        u"INSERT INTO SprModel (KodModel, NameModel) VALUES (1, 'ВАЗ 21043')",
        u"INSERT INTO SprModel (KodModel, NameModel) VALUES (2, 'LADA 2107')",
        u"INSERT INTO SprCreator (KodCreator, NameCreator, EngNameCreator) VALUES (1, 'ОАО АвтоВАЗ', 'ВАЗ')",
        (u"INSERT INTO SprCreator (KodCreator, NameCreator, EngNameCreator) VALUES (2, 'АвтоВАЗ (экспорт)', "
         u"'LADA')"),
        u"INSERT INTO SprCreator (KodCreator, NameCreator, EngNameCreator) VALUES (3, 'Без марки', '')",
        u"INSERT INTO SprText (Name) VALUES ('МРЭО ГИБДД №1')",
        u"INSERT INTO SprText (Name) VALUES ('Справка-счет')",
    };
    // Rows go in through the data module's command, not through the cached tables.
    for (const char16_t *statement : seed)
        exec(QString::fromUtf16(statement));
    // Requeried so the cached directory tables hold the seeded rows; lookups set by key would
    // otherwise find nothing.
    for (DataSet *t : {&dma_->ADOTSprModel, &dma_->ADOTSprCreator, &dma_->ADOTSprKateg, &dma_->ADOTSprColor,
                       &dma_->ADOTSprDocUL, &dma_->ADOTSprText})
        t->requery();
    // Replaces any Firm rows with exactly one, for the shop code the stored documents take.
    setShopCode(u"0042"_s);

    keyboard_ = std::make_unique<KeyboardLayoutService>();
    entry_ = std::make_unique<TFInsertSpravWithKod>();
    // Order matters: entry_ must exist before the model and address windows that take it, and
    // addresses_ before clients_, which takes the address window.
    models_ = std::make_unique<TFSprMat>(dialogs_, *dma_, *entry_);
    addresses_ = std::make_unique<TFSprAdress>(dialogs_, *dma_, *entry_);
    clients_ = std::make_unique<TFSprKlient>(dialogs_, *dma_, *addresses_);
    sellerCard_ = std::make_unique<TFProdCard>();
    representativeCard_ = std::make_unique<TFDoverCard>();
    buyerCard_ = std::make_unique<TFPokupCard>();
    TFInsertSchet::Windows windows{*models_,    *clients_,   *sellerCard_, *representativeCard_,
                                   *buyerCard_, *addresses_, *keyboard_};
    // The editor keeps references to all the windows above, so they must outlive it.
    editor_ = std::make_unique<TFInsertSchet>(dialogs_, *dma_, windows);
}

void EditorFixture::TearDown() {
    // Reverse of construction: the editor goes first because it refers to the windows, and the
    // data module last because every window refers to it.
    editor_.reset();
    buyerCard_.reset();
    representativeCard_.reset();
    sellerCard_.reset();
    clients_.reset();
    addresses_.reset();
    models_.reset();
    entry_.reset();
    keyboard_.reset();
    dma_ = nullptr;
    data_.reset();
}

// Counts every Baza row, including those inserted by SQL that the register's data set has not
// read.
int EditorFixture::storedCount() {
    return static_cast<int>(db().query(u"SELECT COUNT(*) AS N FROM Baza"_s).rows.at(0).at(0).toInt());
}

// Taken as the highest IDBaza, which tests treat as the row stored last.
std::int64_t EditorFixture::lastId() {
    const ResultSet r = db().query(u"SELECT MAX(IDBaza) AS M FROM Baza"_s);
    return r.rows.at(0).at(0).toInt();
}

// A negative id stands for lastId(). field is spliced into the SQL text, so it must be a column
// name.
Value EditorFixture::stored(const QString &field, std::int64_t id) {
    const ResultSet r = db().query(u"SELECT "_s + field + u" FROM Baza WHERE IDBaza=:I"_s,
                                   {{u"I"_s, Value(id < 0 ? lastId() : id)}});
    // No row records a test failure and returns an empty Value, so the calling test continues.
    if (r.rows.empty()) {
        ADD_FAILURE() << "no stored document";
        return {};
    }
    return r.rows.at(0).at(0);
}

void EditorFixture::setShopCode(const QString &code) {
    // Deleting first keeps a single Firm row whatever SetUp or an earlier call left.
    exec(u"DELETE FROM Firm"_s);
    exec(u"INSERT INTO Firm (Name, KodShop) VALUES ('ООО \"Лорвена\"', :K)"_s, {{u"K"_s, Value(code)}});
    // Requeried so the data module reads the new code.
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
    // The new client's id is taken as the highest IDKlient right after the insert.
    const ResultSet r = db().query(u"SELECT MAX(IDKlient) AS M FROM SprKlient"_s);
    // All three client tables, for seller, representative and buyer, are refreshed so each can
    // find the new client.
    for (DataSet *t : {&dma_->ADOTSprKlientProd, &dma_->ADOTSprKlientDover, &dma_->ADOTSprKlientPokup})
        t->refresh();
    return r.rows.at(0).at(0).toInt();
}

void EditorFixture::onNextModal(std::function<void(QDialog &)> action) {
    // Polls every 5 ms for up to 1000 ticks, about five seconds, so a dialog opened later by the
    // code under test is still caught.
    auto *timer = new QTimer(qApp); // owned by the application should the event loop never delete it
    timer->setInterval(5);
    // Shared counter lets the lambda, which is not mutable, count ticks across timer calls.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Stopped before the action runs so it fires once even if the action opens a nested
            // event loop.
            timer->stop();
            timer->deleteLater();
            action(*dialog);
        } else if (++*tries > 1000) {
            timer->stop();
            timer->deleteLater();
            // Reports but does not throw, so the test continues without the dialog being handled.
            ADD_FAILURE() << "no modal dialog was shown";
        }
    });
    timer->start();
}

// Each control becomes text: a plain string part as it is, a lookup as "key name" so both the key
// and the shown name are compared, any other control by its text().
QMap<QString, QString> documentSnapshot(const TFInsertSchet &editor) {
    QMap<QString, QString> out;
    for (const DocumentField &f : editor.fields()) {
        const QString shown =
            std::visit(Overloaded{[](const QString *part) { return *part; },
                                  [](const LookupBox *box) {
                                      return QString::number(box->key()) + u" "_s + box->text();
                                  },
                                  [](const auto *control) {
                                      return control->text();
                                  }},
                       f.control);
        // Keyed by column; a second field on the same column would replace the first.
        out.insert(f.column, shown);
    }
    // The face type is no mapped field, so it is added under its own key.
    out.insert(u"FaceType"_s, editor.widgets().UrFace->isChecked() ? u"Юрид."_s : u"Физ."_s);
    return out;
}

// The field's position in the mapping is what varies the generated values between fields.
void fillDocument(TFInsertSchet &editor, int variant) {
    const std::vector<DocumentField> &fields = editor.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const DocumentField &f = fields[i];
        const Value v = sampleFor(f, static_cast<int>(i), variant);
        // A lookup is set only for Key fields; lookups of other kinds show names derived from
        // their key and are left alone.
        std::visit(Overloaded{[&v](QString *part) { *part = v.toString(); },
                              [&v](DateBox *box) { box->setDate(v.toDate()); },
                              [&v](MoneyBox *box) { box->setValue(v.toMoney()); },
                              [&v, &f](LookupBox *box) {
                                  // The name a lookup shows follows its key.
                                  if (f.kind == DocumentFieldKind::Key)
                                      box->setKey(static_cast<int>(v.toInt()));
                              },
                              [&v](auto *box) {
                                  box->setText(v.toString());
                              }},
                   f.control);
    }
    // Variant 0 chooses the individual face and variant 1 the legal one, so the two documents
    // differ there too.
    const EditorWidgets &w = editor.widgets();
    (variant == 0 ? w.FizFace : w.UrFace)->setChecked(true);
}

} // namespace mv::test
