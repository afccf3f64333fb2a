/*
 * Checks the document editor's rules and its saving and loading. The pure helper functions are
 * tested first. The column mapping is then checked against the Baza table, and a save-and-reload
 * round trip runs on both database engines. Other tests cover numbering, clearing, change mode
 * with empty or unchosen values, saves that store everything or nothing, and client requisites in
 * new mode. Most tests open a document with openNewDocument or openForChange, fill it with
 * test::fillDocument, call SaveSprSchet and read the row back with stored(), so each case depends
 * on that order.
 */
#include "InsertSchetFixture.h"

#include "documents/InsertSchetRecord.h"

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Answer = DialogService::Answer;
using test::EditorFixture;
using test::EditorOnEngine;
using test::Engine;

// --- Rules without widgets ---

TEST(InsertSchetRules, NextNumberFollowsTheNumberBoxAsAWholeNumber) {
    // Each pair holds the number box's text and the expected next number. Leading zeros are
    // dropped ("007" gives "8"), a letter in the text gives an empty result, and "2147483647"
    // still steps to "2147483648". So the accepted range is wider than a 32-bit int but does not
    // reach 99999999999.
    const std::pair<QString, QString> cases[] = {
        {u""_s, u""_s},
        {u"15"_s, u"16"_s},
        {u"007"_s, u"8"_s},
        {u"0"_s, u"1"_s},
        {u"12А"_s, u""_s},
        {u"-3"_s, u"-2"_s},
        {u"2147483647"_s, u"2147483648"_s},
        {u"99999999999"_s, u""_s}, // beyond a whole number of the box
    };
    for (const auto &[shown, next] : cases)
        EXPECT_EQ(NextDocumentNumber(shown), next) << shown.toStdString();
}

TEST(InsertSchetRules, ManufacturerIsLookedUpByTheWordBeforeTheFirstBlank) {
    // The lookup part is the text before the first blank: no blank at all, or a blank in front,
    // gives an empty part, and an apostrophe counts as an ordinary character.
    const std::pair<QString, QString> cases[] = {
        {u"LADA 2107"_s, u"LADA"_s}, {u"ВАЗ 21043 универсал"_s, u"ВАЗ"_s},
        {u"Москвич"_s, u""_s}, // one word: an empty English name
        {u" 2107"_s, u""_s},         {u"Д'Артаньян X"_s, u"Д'Артаньян"_s},
    };
    for (const auto &[model, part] : cases)
        EXPECT_EQ(ManufacturerLookupPart(model), part) << model.toStdString();
}

TEST(InsertSchetRules, PtsMarksNameTheTransitOnlyWhenSeriesAndNumberAreGiven) {
    const QDate d(2024, 3, 1);
    const QString base = u"Т/С продано по справке-счет АБ №000015 от 01.03.2024"_s;
    // The transit mention is appended only when both the transit series and its number are given;
    // the two calls below leave out one of them and get just the base text.
    EXPECT_EQ(PtsSpecialMarks(u"АБ"_s, u"000015"_s, d, u"АА"_s, u"1234"_s),
              base + u" выдан транзит АА 1234"_s);
    EXPECT_EQ(PtsSpecialMarks(u"АБ"_s, u"000015"_s, d, u"АА"_s, {}), base);
    EXPECT_EQ(PtsSpecialMarks(u"АБ"_s, u"000015"_s, d, {}, u"1234"_s), base);
    // With every input empty, the fixed wording still appears, with nothing in the gaps, so two
    // blanks stand before the number sign.
    EXPECT_EQ(PtsSpecialMarks({}, {}, QDate(), {}, {}), u"Т/С продано по справке-счет  № от "_s);
}

TEST(InsertSchetRules, TransitRunsNineteenDays) {
    // The expiry is the start date plus 19 days: 1 March 2024 gives 20 March, 20 December 2023
    // crosses the year to 8 January 2024, and an invalid date stays invalid.
    EXPECT_EQ(TransitExpiry(QDate(2024, 3, 1)), QDate(2024, 3, 20));
    EXPECT_EQ(TransitExpiry(QDate(2023, 12, 20)), QDate(2024, 1, 8));
    EXPECT_EQ(TransitExpiry(QDate()), QDate());
}

TEST(InsertSchetRules, CodeTextsAndTheShopCodeConvertOrSayWhy) {
    // An empty code text gives a null value rather than an error, while "77" converts to the
    // integer 77.
    EXPECT_TRUE(CodeTextValue({}, u"KodRegProd"_s).isNull());
    EXPECT_EQ(CodeTextValue(u"77"_s, u"KodRegProd"_s).toInt(), 77);
    // A try/catch is used instead of EXPECT_THROW so that the error text can be checked for the
    // column name.
    try {
        CodeTextValue(u"7а"_s, u"KodRegProd"_s);
        ADD_FAILURE() << "a code with a letter was taken";
    } catch (const DocumentValueError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"KodRegProd"_s));
    }
    EXPECT_EQ(CodeText(Value()), QString());
    EXPECT_EQ(CodeText(Value(12)), u"12"_s);

    // The shop code loses its leading zeros ("0042" gives "42"); a null, empty or non-numeric
    // value throws instead of storing nothing.
    EXPECT_EQ(ShopCodeText(Value(u"0042"_s)), u"42"_s);
    for (const Value &bad : {Value(), Value(u""_s), Value(u"Тверь"_s)})
        EXPECT_THROW(ShopCodeText(bad), DocumentValueError) << bad.toString().toStdString();
}

// --- Record mapping ---

TEST_F(EditorFixture, TheMappingWritesEveryColumnOnceButTheRegistersOwn) {
    // Written apart from the mapping: the shop code, the person type and
    // the requisites of the seller and the buyer.
    QStringList apart = {u"KodShop"_s, u"FaceType"_s};
    // Each stem yields a seller column and a buyer column, for example "INN" gives INNProd and
    // INNPokup.
    for (const char16_t *stem :
         {u"INN", u"KPP", u"Tel", u"RS", u"KS", u"Bank", u"Bik", u"RukDolg", u"RukName", u"RukUstav"})
        apart << QString::fromUtf16(stem) + u"Prod"_s << QString::fromUtf16(stem) + u"Pokup"_s;
    // Columns the editor never writes: the key, the annulment flag and date, and NoTehPasGTD.
    const QStringList untouched = {u"IDBaza"_s, u"PrAnulir"_s, u"DateAnulir"_s, u"NoTehPasGTD"_s};

    QStringList mapped;
    // Each mapped field must name a column only once and must not be one of the columns written
    // apart or left untouched.
    for (const DocumentField &f : editor().fields()) {
        EXPECT_FALSE(mapped.contains(f.column)) << "mapped twice: " << f.column.toStdString();
        mapped << f.column;
        EXPECT_FALSE(apart.contains(f.column) || untouched.contains(f.column)) << f.column.toStdString();
        // Controls keep the names the tests and the print-outs know them by.
        if (!std::holds_alternative<QString *>(f.control)) {
            EXPECT_NE(editor().findChild<QWidget *>(f.controlName), nullptr) << f.controlName.toStdString();
        }
    }
    // Every Baza column is counted across the three lists and must occur exactly once, so a column
    // added to the table fails here until it is mapped or listed.
    for (const FieldDef &column : baza().fields()) {
        const int times = mapped.count(column.name) + apart.count(column.name) + untouched.count(column.name);
        EXPECT_EQ(times, 1) << column.name.toStdString();
    }
}

TEST_P(EditorOnEngine, EveryControlSurvivesANewSaveAndReload) {
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    // The snapshot taken before the save is compared key by key with the one taken after
    // reloading.
    const auto before = test::documentSnapshot(editor());
    editor().SaveSprSchet();
    ASSERT_EQ(storedCount(), 1);
    EXPECT_EQ(baza().state(), DataSetState::Browse);
    EXPECT_EQ(stored(u"KodShop"_s).toString(), u"42"_s);
    EXPECT_EQ(stored(u"FaceType"_s).toInt(), 1);
    EXPECT_EQ(stored(u"MarkaAuto"_s).toString(), u"ВАЗ 21043"_s);
    EXPECT_EQ(stored(u"Creator"_s).toString(), u"ОАО АвтоВАЗ"_s);
    EXPECT_EQ(stored(u"Kateg"_s).toString(), u"B"_s);
    EXPECT_EQ(stored(u"Color"_s).toString(), u"Белый"_s);
    EXPECT_EQ(stored(u"KodRegProd"_s).toInt(), 77);
    EXPECT_EQ(stored(u"Price"_s).toMoney(), Money::fromRaw(1'850'005'000));

    // The saved row is the current one; the editor is cleared and reloads it.
    editor().ClearFormFInsertSchet();
    // Clearing has to change the snapshot, otherwise the comparison after OpenSprSchet would prove
    // nothing.
    EXPECT_NE(test::documentSnapshot(editor()), before);
    editor().OpenSprSchet();
    const auto after = test::documentSnapshot(editor());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
}

TEST_P(EditorOnEngine, ChangeModeRewritesTheLoadedRowWithEveryControlAndTheCards) {
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    editor().SaveSprSchet();
    const std::int64_t id = lastId();
    // Requery and locate put the register's cursor on the saved row, because openForChange loads
    // the current row.
    baza().requery();
    ASSERT_TRUE(baza().locate(u"IDBaza"_s, {Value(id)}));

    editor().openForChange();
    EXPECT_EQ(editor().modeMarker(), 1);
    test::fillDocument(editor(), 1);
    // Values typed into the seller and buyer cards go to the requisite columns with the Prod and
    // Pokup endings, as the checks below show.
    sellerCard_->INN->setText(u"7701234567"_s);
    sellerCard_->RukFIO->setText(u"Сомов А.А."_s);
    buyerCard_->Bank->setText(u"ПАО «Банк \"Тверь\"»"_s);
    buyerCard_->Bik->setText(u"042809679"_s);
    const auto before = test::documentSnapshot(editor());
    editor().SaveSprSchet();
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(stored(u"FaceType"_s).toInt(), 2);
    EXPECT_EQ(stored(u"INNProd"_s).toString(), u"7701234567"_s);
    EXPECT_EQ(stored(u"RukNameProd"_s).toString(), u"Сомов А.А."_s);
    EXPECT_EQ(stored(u"BankPokup"_s).toString(), u"ПАО «Банк \"Тверь\"»"_s);

    // Levels left empty in the list store no code.
    EXPECT_TRUE(stored(u"KodRaionProd"_s).isNull());
    // Both cards are emptied before reopening, so the checks after openForChange prove that the
    // cards are refilled from the stored row.
    sellerCard_->clearAll();
    buyerCard_->clearAll();
    editor().openForChange();
    const auto after = test::documentSnapshot(editor());
    for (auto it = before.begin(); it != before.end(); ++it)
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_EQ(sellerCard_->INN->text(), u"7701234567"_s);
    EXPECT_EQ(sellerCard_->Name->text(), u"Сидоренко"_s);
    EXPECT_EQ(buyerCard_->Bik->text(), u"042809679"_s);
    EXPECT_EQ(buyerCard_->PassportVidan->text(), u"ТП УФМС России в г. Клин"_s);
    EXPECT_EQ(buyerCard_->NName->text(), QString()); // the cards keep no given names
}

// Every EditorOnEngine test runs once on SQLCipher and once on PostgreSQL, each named by
// test::engineLabel.
INSTANTIATE_TEST_SUITE_P(Engines, EditorOnEngine, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

TEST_F(EditorFixture, NumberingFollowsTheNumberBoxAndTheLastBlankBatch) {
    // No blank batch: the series box keeps what it showed.
    ui().documentSeries->setText(u"ЯЯ"_s);
    // With no row in InputSchet, only the number steps on, using the NextDocumentNumber rule, and
    // the series box keeps "ЯЯ".
    const std::pair<QString, QString> numbers[] = {{u""_s, u""_s}, {u"15"_s, u"16"_s}, {u"007"_s, u"8"_s}};
    for (const auto &[shown, next] : numbers) {
        ui().documentNumber->setText(shown);
        editor().openNewDocument();
        EXPECT_EQ(ui().documentNumber->text(), next) << shown.toStdString();
        EXPECT_EQ(ui().documentSeries->text(), u"ЯЯ"_s);
    }

    // With two blank batches, the series comes from the one added last, "ВГ".
    exec(u"INSERT INTO InputSchet (NoS, NoPo, Ser) VALUES ('000001', '000100', 'АБ')"_s);
    exec(u"INSERT INTO InputSchet (NoS, NoPo, Ser) VALUES ('000101', '000200', 'ВГ')"_s);
    dma_->ADOTInputSchet.requery();
    editor().openNewDocument();
    EXPECT_EQ(ui().documentSeries->text(), u"ВГ"_s);

    // Opening document 40 for change: the next new document is 41.
    ui().documentNumber->setText(u"40"_s);
    // Document 40 is saved and reopened; the next new document then follows the number that was
    // loaded, giving 41. It also selects the natural person again and returns to the first tab.
    editor().SaveSprSchet();
    editor().openForChange();
    EXPECT_EQ(ui().documentNumber->text(), u"40"_s);
    editor().openNewDocument();
    EXPECT_EQ(ui().documentNumber->text(), u"41"_s);
    EXPECT_TRUE(ui().FizFace->isChecked());
    EXPECT_EQ(ui().pages->currentIndex(), 0);
}

TEST_F(EditorFixture, ClearingEmptiesBoxesListsPartsAndPicksButKeepsLookupsAndDate) {
    test::fillDocument(editor(), 1);
    // A section option is checked here so that the loop at the end proves that clearing unchecks
    // it.
    ui().ptsSections2And6->setChecked(true);
    editor().openNewDocument();
    EXPECT_EQ(ui().seller.surname->text(), QString());
    EXPECT_EQ(ui().PTSVidan->text(), QString());
    // The text lists are emptied of their current text but keep their two choices, and Otv offers
    // the same choices as PTSVidan.
    EXPECT_EQ(ui().PTSVidan->choices(), (QStringList{u"МРЭО ГИБДД №1"_s, u"Справка-счет"_s}));
    EXPECT_EQ(ui().Otv->choices(), ui().PTSVidan->choices());
    EXPECT_TRUE(ui().seller.birthDate->isEmpty());
    // The document date filled in by fillDocument and the Model and document-kind keys survive the
    // clearing; the address parts of both parties are reset.
    EXPECT_EQ(ui().DateDoc->date(), QDate(2024, 4, 2));
    EXPECT_EQ(ui().Price->value(), Money());
    EXPECT_EQ(ui().Model->key(), 2);
    EXPECT_EQ(ui().buyer.docKind->key(), 3);
    EXPECT_EQ(ui().seller.parts, AddressParts{});
    EXPECT_EQ(ui().buyer.parts, AddressParts{});
    for (QRadioButton *option :
         {ui().ptsSections1And5, ui().ptsSections2And6, ui().ptsSection3, ui().ptsSection4})
        EXPECT_FALSE(option->isChecked());
}

TEST_F(EditorFixture, ANewDocumentForAVehicleIsClearedAndFilledButForTheColour) {
    test::fillDocument(editor(), 1);
    // The colour key is set to 4 before the call; VehicleDetails has no colour, so the key must
    // still be 4 afterwards.
    ui().ColorA->setKey(4);
    VehicleDetails d;
    d.date = QDate(2025, 4, 5);
    d.make = u"ВАЗ 2107"_s;
    d.engineNo = u"Д-1"_s;
    d.chassisNo = u"Ш-2"_s;
    d.bodyNo = u"К-3"_s;
    d.frameNo = u"Р-4"_s;
    d.year = u"2010"_s;
    d.vin = u"XTA21099012345678"_s;
    d.price = Money::fromUnits(440'000);
    d.maker = u"ОАО АвтоВАЗ"_s;
    editor().openNewDocument(d);
    EXPECT_EQ(editor().modeMarker(), 0);
    EXPECT_EQ(ui().seller.surname->text(), QString()) << "cleared first";
    EXPECT_EQ(ui().DateDoc->date(), d.date);
    EXPECT_EQ(ui().Model->text(), d.make);
    EXPECT_EQ(ui().DvigNo->text(), d.engineNo);
    EXPECT_EQ(ui().SaccyNo->text(), d.chassisNo);
    EXPECT_EQ(ui().KuzovNo->text(), d.bodyNo);
    EXPECT_EQ(ui().RamaNo->text(), d.frameNo);
    EXPECT_EQ(ui().YearCreate->text(), d.year);
    EXPECT_EQ(ui().Vin->text(), d.vin);
    EXPECT_EQ(ui().Price->value(), d.price);
    EXPECT_EQ(ui().Creator->text(), d.maker);
    // The maker text "ОАО АвтоВАЗ" is resolved to lookup key 1 as well as shown.
    EXPECT_EQ(ui().Creator->key(), 1);
    EXPECT_EQ(ui().ColorA->key(), 4) << "the colour is not passed";
    editor().hide();
}

TEST_F(EditorFixture, EmptyDatesAndUnchosenLookupsLeaveTheStoredValuesInChangeMode) {
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    editor().SaveSprSchet();
    editor().openForChange();
    // In change mode, cleared dates and lookups set to key 0 must leave the stored values in
    // place. The exception is the model's clear button: the stored MarkaAuto becomes empty while
    // KodModel stays 1.
    ui().PTSDate->clear();
    ui().buyer.birthDate->clear();
    ui().DateDoc->clear();
    editor().ModelMinusClick(); // the model's clear button
    ui().ColorA->setKey(0);
    ui().seller.docKind->setKey(0);
    editor().SaveSprSchet();
    EXPECT_EQ(stored(u"PTSDate"_s).toDate(), QDate(2004, 6, 15));
    EXPECT_EQ(stored(u"DateRPokup"_s).toDate(), QDate(1985, 2, 28));
    EXPECT_EQ(stored(u"DateDoc"_s).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(stored(u"KodModel"_s).toInt(), 1);
    EXPECT_EQ(stored(u"MarkaAuto"_s).toString(), QString());
    EXPECT_EQ(stored(u"KodColor"_s).toInt(), 1);
    EXPECT_EQ(stored(u"KodDocULProd"_s).toInt(), 21);

    // A new document stores no value for them at all.
    editor().openNewDocument();
    editor().SaveSprSchet();
    EXPECT_TRUE(stored(u"PTSDate"_s).isNull());
    EXPECT_TRUE(stored(u"KodModel"_s).isNull());
    EXPECT_TRUE(stored(u"KodDocULProd"_s).isNull());
}

TEST_F(EditorFixture, ReloadingKeepsTheStoredModelKeyUntilTheUserChoosesAnother) {
    // The stored text may be another make's name (typed before the make was
    // renamed, or two makes share a name): the stored key decides.
    exec(
        u"INSERT INTO Baza (SerSprav, NoSprav, KodModel, MarkaAuto) VALUES ('АБ', '000001', 1, 'LADA 2107')"_s);
    baza().requery();
    editor().openForChange();
    EXPECT_EQ(ui().Model->key(), 1);
    EXPECT_EQ(ui().Model->text(), u"LADA 2107"_s);
    editor().SaveSprSchet();
    EXPECT_EQ(stored(u"KodModel"_s).toInt(), 1);
    EXPECT_EQ(stored(u"MarkaAuto"_s).toString(), u"LADA 2107"_s);

    // Saved again after another reload, still the same.
    baza().requery();
    editor().openForChange();
    editor().SaveSprSchet();
    EXPECT_EQ(stored(u"KodModel"_s).toInt(), 1);

    // A text the user types chooses the entry it names.
    baza().requery();
    editor().openForChange();
    // A typed text differing only in letter case still selects key 2, so the match ignores case.
    ui().Model->setText(u"lada 2107"_s); // as typed
    EXPECT_EQ(ui().Model->key(), 2);
    editor().SaveSprSchet();
    EXPECT_EQ(stored(u"KodModel"_s).toInt(), 2);
}

TEST_F(EditorFixture, LoadingARowWithoutValuesLeavesLookupsUnchosenAndTheFaceTypeAsItWas) {
    // The row has no values except its series, its number and FaceType 5, which matches neither
    // person option.
    exec(u"INSERT INTO Baza (SerSprav, NoSprav, FaceType) VALUES ('АБ', '000007', 5)"_s);
    baza().requery();
    // The legal person is checked before loading; the clearing done by openForChange selects the
    // natural person again, and the save stores 1.
    ui().UrFace->setChecked(true);
    editor().openForChange();
    EXPECT_EQ(ui().seller.docKind->key(), 0);
    EXPECT_EQ(ui().Model->key(), 0);
    EXPECT_TRUE(ui().DateDoc->isEmpty());
    EXPECT_EQ(ui().Price->value(), Money());
    // The clearing selected the natural person, and 5 leaves it.
    EXPECT_TRUE(ui().FizFace->isChecked());
    editor().SaveSprSchet();
    EXPECT_EQ(stored(u"FaceType"_s).toInt(), 1);
    EXPECT_TRUE(stored(u"KodDocULProd"_s).isNull());
}

// --- A save stores everything or nothing ---

TEST_F(EditorFixture, AnOverlongTextInAnyBoxStoresNothingAndNamesTheField) {
    struct Case {
        // Pairs a box's object name with the Baza column it fills; the two can differ, for example
        // Sila fills Power and Vin fills VIN.
        const char16_t *box;
        const char16_t *field;
    };
    const Case cases[] = {
        {u"LabeledEdit1", u"SerSprav"},
        {u"FIOProd", u"FIOProd"},
        {u"Oprod", u"OProd"},
        {u"ProdavecPasSer", u"PassportSerProd"},
        {u"AdressDover", u"AdressDover"},
        {u"PassportNo", u"PassportNomPokup"},
        {u"NameModelDop", u"NameModelDop"},
        {u"YearCreate", u"YearCreate"},
        {u"Vin", u"VIN"},
        {u"DvigNo", u"NoDvig"},
        {u"PTSSer", u"PTSSer"},
        {u"GTD", u"GTD"},
        {u"Sila", u"Power"},
        {u"Otmetki", u"OsobOtmetTranzit"},
        {u"SerDocVladel", u"SerDocSobstv"},
        {u"TSGoTo", u"TSGoTo"},
        {u"OsobOtmet", u"OsobOtmetPTS"},
        {u"SvidSer", u"SvidRegSer"},
        {u"RegZnak", u"RegZnak"},
    };
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    editor().SaveSprSchet();
    const std::int64_t id = lastId();
    editor().openForChange();
    // Mode 1 rewrites the loaded row and mode 0 inserts a new one; both must fail without touching
    // the stored row.
    for (const int mode : {1, 0}) {
        // A new document of its own number: the stored one's would ask first.
        if (mode == 0)
            ui().documentNumber->setText(u"000016"_s);
        for (const Case &c : cases) {
            const QString field = QString::fromUtf16(c.field);
            auto *box = editor().findChild<QLineEdit *>(QString::fromUtf16(c.box));
            ASSERT_NE(box, nullptr);
            const QString kept = box->text();
            // The text is one character longer than the column's size. The save must throw, the
            // data set must return to Browse, and the stored value must stay as it was. The box is
            // restored afterwards so that the next case starts valid.
            const int size = baza().fieldByName(field).size;
            box->setText(QString(size + 1, u'Ж'));
            editor().setModeMarker(mode);
            EXPECT_THROW(editor().SaveSprSchet(), std::exception) << field.toStdString();
            EXPECT_EQ(baza().state(), DataSetState::Browse);
            EXPECT_EQ(storedCount(), 1) << field.toStdString();
            EXPECT_EQ(stored(field, id).toString(), kept) << field.toStdString();
            box->setText(kept);
        }
    }
    // The text lists too, and through the close question the message is shown
    // and the editor stays open with its content.
    editor().setModeMarker(0);
    // PTSVidan holds 201 characters. A Yes to the close question starts the save, the failure
    // becomes the second message after the question, and the editor stays open with the text
    // intact.
    ui().PTSVidan->setText(QString(201, u'Ж'));
    dialogs_.queueAnswer(Answer::Yes, u"Записать данные в журнал?"_s);
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    editor().close();
    EXPECT_TRUE(editor().isVisible());
    ASSERT_EQ(dialogs_.messages().size(), 2);
    EXPECT_TRUE(dialogs_.messages().at(1).contains(u"PTSVidan"_s)) << dialogs_.messages().at(1).toStdString();
    EXPECT_EQ(ui().PTSVidan->text().size(), 201);
    EXPECT_EQ(storedCount(), 1);
}

TEST_F(EditorFixture, ABadShopCodeOrAddressCodeStoresNothing) {
    struct Case {
        QString shopCode;
        QString regionCode;
        QString expected; // part of the message
    };
    // Two cases have an empty or non-numeric shop code; the third has a region code with a letter.
    // Each expected text must appear in the error message.
    const Case cases[] = {
        {u""_s, u"77"_s, u"Код магазина"_s},
        {u"Тверь"_s, u"77"_s, u"Код магазина"_s},
        {u"12"_s, u"77а"_s, u"KodRegPokup"_s},
    };
    editor().openNewDocument();
    test::fillDocument(editor(), 0);
    editor().SaveSprSchet();
    const std::int64_t id = lastId();
    editor().openForChange();
    test::fillDocument(editor(), 1);
    // Each failed save, in both modes, must leave the single row with the first save's seller
    // surname and the data set in Browse.
    for (const int mode : {0, 1}) {
        for (const Case &c : cases) {
            setShopCode(c.shopCode);
            ui().buyer.parts.KodREG = c.regionCode;
            editor().setModeMarker(mode);
            try {
                editor().SaveSprSchet();
                ADD_FAILURE() << "saved with " << c.shopCode.toStdString() << " "
                              << c.regionCode.toStdString();
            } catch (const std::exception &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.expected)) << e.what();
            }
            EXPECT_EQ(storedCount(), 1);
            EXPECT_EQ(stored(u"FIOProd"_s, id).toString(), u"Петров"_s);
            EXPECT_EQ(baza().state(), DataSetState::Browse);
        }
    }
}

TEST_F(EditorFixture, ChangeModeWritesTheLoadedDocumentEvenWhenTheRegisterMovedOn) {
    for (const QString &no : {u"000001"_s, u"000002"_s}) {
        editor().openNewDocument();
        ui().documentNumber->setText(no);
        ui().seller.surname->setText(u"Продавец "_s + no);
        editor().SaveSprSchet();
    }
    // The register's cursor is put on document 000001 before openForChange, so that is the
    // document loaded.
    baza().requery();
    ASSERT_TRUE(baza().locate(u"NoSprav"_s, {Value(u"000001"_s)}));
    editor().openForChange();
    ui().seller.surname->setText(u"Исправлено"_s);
    // Meanwhile the register's cursor moves to the other document.
    ASSERT_TRUE(baza().locate(u"NoSprav"_s, {Value(u"000002"_s)}));
    // The save writes the document that was loaded, not the row where the register's cursor now
    // stands.
    editor().SaveSprSchet();
    EXPECT_EQ(db().query(u"SELECT FIOProd FROM Baza WHERE NoSprav='000001'"_s).rows.at(0).at(0).toString(),
              u"Исправлено"_s);
    EXPECT_EQ(db().query(u"SELECT FIOProd FROM Baza WHERE NoSprav='000002'"_s).rows.at(0).at(0).toString(),
              u"Продавец 000002"_s);

    // A document deleted in the register is not written anywhere else.
    baza().locate(u"NoSprav"_s, {Value(u"000001"_s)});
    // With the loaded row deleted, the save throws DocumentValueError, and the remaining document
    // keeps its seller.
    baza().deleteRecord();
    EXPECT_THROW(editor().SaveSprSchet(), DocumentValueError);
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(db().query(u"SELECT FIOProd FROM Baza"_s).rows.at(0).at(0).toString(), u"Продавец 000002"_s);
}

// --- Requisites in new mode ---

TEST_F(EditorFixture, NewModeStoresRequisitesOnlyOfTheClientPickedForTheParty) {
    addClient(u"Абрамов"_s, u"Пётр"_s, u"111111111111"_s);
    // Only Борисов has a city and region 77; he is the one picked for the seller.
    const std::int64_t borisov = addClient(u"Борисов"_s, u"Иван"_s, u"222222222222"_s, u"Москва"_s, 77);
    editor().openNewDocument();

    // The seller is picked, the buyer is typed by hand.
    onNextModal([this, borisov](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), u"Выбор продавца"_s);
        // Inside the seller picker the cursor is moved to Борисов and chooseCurrent takes him.
        dma_->ADOTSprKlientProd.locate(u"IDKlient"_s, {Value(borisov)});
        clients_->chooseCurrent();
    });
    editor().PartyPickerClick(Party::Seller);
    EXPECT_EQ(editor().pickedClientId(Party::Seller), borisov);
    EXPECT_FALSE(editor().pickedClientId(Party::Buyer).has_value());
    const auto picked = editor().pickedClient(Party::Seller);
    ASSERT_TRUE(picked.has_value());
    // The buyer's surname is only typed, which sets no pick, so no buyer requisites are stored
    // even though a client with that surname exists.
    ui().buyer.surname->setText(u"Абрамов"_s);
    editor().SaveSprSchet();
    EXPECT_EQ(stored(u"INNProd"_s).toString(), u"222222222222"_s);
    EXPECT_EQ(stored(u"BankProd"_s).toString(), u"ПАО Сбербанк"_s);
    EXPECT_EQ(stored(u"RukUstavProd"_s).toString(), u"Устава"_s);
    // Not the first client of the buyer's table: nobody was picked for it.
    EXPECT_EQ(stored(u"INNPokup"_s).toString(), QString());
    EXPECT_EQ(stored(u"TelPokup"_s).toString(), QString());

    // A new document forgets the pick.
    editor().openNewDocument();
    // openNewDocument drops the pick, and the next save stores an empty seller INN.
    EXPECT_FALSE(editor().pickedClientId(Party::Seller).has_value());
    editor().SaveSprSchet();
    EXPECT_EQ(stored(u"INNProd"_s).toString(), QString());
}

} // namespace
} // namespace mv
