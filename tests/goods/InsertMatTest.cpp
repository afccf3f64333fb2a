/*
 * Drives the goods entry dialog TFInsertMat through its public widgets against a real data module
 * and checks what lands in the Mat table. Each test first builds a fresh OpenDataModule and seeds
 * the department, maker, group and unit registers. It refreshes their data sets so the dialog's
 * lists see the rows, then calls prepare with a mode, fills widgets and calls enterGoods. Messages
 * go through a ScriptedDialogService, which must have used every queued answer by teardown. The
 * main suite runs once per engine; the keyboard tests need a shown, active window and run on
 * SQLCipher alone.
 */
#include "goods/InsertMat.h"
#include "support/TestValues.h"

#include "database/DMAuto.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MoneyBox.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::money;

using test::Engine;

// Each TEST_P gets a new database and a new dialog, so no rows or widget state carry over between
// tests.
class GoodsDialog : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // GetParam is the engine from INSTANTIATE_TEST_SUITE_P, so every body below runs once per
        // listed engine.
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        const ResultSet department = db().insertRow(u"SprPodrazd"_s, {{u"NamePodrazd"_s, Value(u"Склад"_s)}});
        // The key is generated by the database, so it is read back from the inserted row by column
        // name rather than assumed.
        department_ = department.rows.at(0)
                          .at(static_cast<std::size_t>(department.columnIndex(u"IDPodrazd"_s)))
                          .toInt();
        // The insert goes straight to the database, so the data set must be refreshed before the
        // dialog can find this department.
        dm().ADOTSprPodrazd.refresh();
        for (const QString &maker : {u"Тойота"_s, u"Ниссан"_s})
            db().insertRow(u"SprCreator"_s, {{u"NameCreator"_s, Value(maker)}});
        // IDGroup is given explicitly as 7 so the receipt test can check that exact number in the
        // stored row.
        db().insertRow(u"SprGroup"_s, {{u"NameGroup"_s, Value(u"Кузов"_s)}, {u"IDGroup"_s, Value(7)}});
        // The insertion order matters: the receipt test expects the unit choices in this order,
        // with the first one preset.
        for (const QString &unit : {u"шт"_s, u"компл"_s})
            db().insertRow(u"SprEdIzm"_s, {{u"NameEdIzm"_s, Value(unit)}});
        for (DataSet *ds : {&dm().ADOTSprCreator, &dm().ADOTSprGroup, &dm().ADOTSprEdIzm})
            ds->refresh();
        // The lambda captures this and reads department_ on each call, so the dialog gets the key
        // SetUp stored just above.
        dialog_ = std::make_unique<TFInsertMat>(dm(), dialogs_, [this] { return department_; });
    }
    void TearDown() override {
        dialog_.reset();
        // Fails the test if a queued answer was never asked for, so a test cannot pass while the
        // dialog skipped an expected question.
        dialogs_.expectAllConsumed();
    }
    TDMA &dm() { return data_->dm(); }
    Database &db() { return data_->db(); }
    TFInsertMat &dialog() { return *dialog_; }
    // Inserts one SprUE row marked Tec, whose three rates the price boxes convert with; each
    // argument is a decimal string parsed by money().
    void addRate(const char *dollar, const char *euro, const char *yen) {
        db().insertRow(u"SprUE"_s, {{u"UEDate"_s, Value(QDate(2025, 1, 1))},
                                    {u"Dollar"_s, Value(money(dollar))},
                                    {u"EURO"_s, Value(money(euro))},
                                    {u"Yena"_s, Value(money(yen))},
                                    {u"Tec"_s, Value(true)}});
    }
    std::int64_t count() { return db().query(u"SELECT COUNT(*) FROM Mat"_s).rows.at(0).at(0).toInt(); }
    // Real key clicks only reach a visible, active window with focus in the edit; selectAll makes
    // the typed text replace what the box held instead of appending to it.
    void typeInto(MoneyBox *box, const QString &text) {
        dialog().show();
        QApplication::setActiveWindow(&dialog());
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), text);
    }

    std::unique_ptr<test::OpenDataModule> data_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<TFInsertMat> dialog_;
    std::int64_t department_ = 0;
};

// A receipt with nothing preset must start at the first unit, quantity 1 and today's date; after
// entering it, the next receipt reuses the choices.
TEST_P(GoodsDialog, ReceiptStoresARowAndKeepsQuantityAndDateForTheNext) {
    addRate("30", "40", "25");
    dialog().prepare(TFInsertMat::Mode::Receipt);
    EXPECT_EQ(dialog().windowTitle(), u"Приход товара"_s);
    EXPECT_EQ(dialog().ComboEdIzm->text(), u"шт"_s);
    EXPECT_EQ(dialog().ComboEdIzm->choices(), (QStringList{u"шт"_s, u"компл"_s}));
    EXPECT_EQ(dialog().EditKolVo->value(), Money::fromUnits(1));
    EXPECT_EQ(dialog().receiptDate->date(), QDate::currentDate());
    // The group register has a row, but nothing has been entered yet, so no group is chosen.
    EXPECT_EQ(dialog().groupBox->currentText(), QString()) << "an empty register presets nothing";

    showComboText(dialog().manufacturerBox, u"Тойота"_s);
    dialog().groupBox->setCurrentIndex(dialog().groupBox->findText(u"Кузов"_s));
    dialog().nameBox->setText(u"Дверь"_s);
    dialog().EditVIN->setText(u"JT123"_s);
    dialog().EditKolVo->setValue(money("3"));
    dialog().receiptDate->setDate(QDate(2025, 3, 4));
    dialog().PriceBoxes[0]->setValue(money("1000"));
    // enterGoods both writes the Mat row and accepts the dialog; the row's department comes from
    // the lambda given in SetUp.
    dialog().enterGoods();
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    ASSERT_EQ(count(), 1);
    const ResultSet row =
        db().query(u"SELECT IDPodrazd, IDGroup, Proizved, Name, VIN, KolVo, DateDoc, Price, "
                   u"EdIzm, IDPodrazdOutput FROM Mat"_s);
    const auto &r = row.rows.at(0);
    EXPECT_EQ(r[0].toInt(), department_);
    EXPECT_EQ(r[1].toInt(), 7);
    EXPECT_EQ(r[2].toString(), u"Тойота"_s);
    EXPECT_EQ(r[3].toString(), u"Дверь"_s);
    EXPECT_EQ(r[4].toString(), u"JT123"_s);
    EXPECT_EQ(r[5].toMoney(), money("3"));
    EXPECT_EQ(r[6].toDate(), QDate(2025, 3, 4));
    EXPECT_EQ(r[7].toMoney(), money("1000"));
    EXPECT_EQ(r[8].toString(), u"шт"_s);
    // A receipt has no source department, so IDPodrazdOutput is either null or zero depending on
    // the engine's default.
    EXPECT_TRUE(r[9].isNull() || r[9].toInt() == 0);

    // The next receipt starts from the current row's choices and keeps
    // the quantity and the date; the texts start empty.
    dialog().prepare(TFInsertMat::Mode::Receipt);
    // Maker and group come from the row just stored, now the current Mat row.
    EXPECT_EQ(dialog().manufacturerBox->currentText(), u"Тойота"_s);
    EXPECT_EQ(dialog().groupBox->currentText(), u"Кузов"_s);
    EXPECT_EQ(dialog().EditKolVo->value(), money("3"));
    EXPECT_EQ(dialog().receiptDate->date(), QDate(2025, 3, 4));
    EXPECT_TRUE(dialog().EditVIN->text().isEmpty());
    EXPECT_TRUE(dialog().nameBox->text().isEmpty());
    // The price box is cleared to an empty Money, not kept like the quantity.
    EXPECT_EQ(dialog().PriceBoxes[0]->value(), Money());
}

// Card mode edits the current Mat row in place instead of inserting one.
TEST_P(GoodsDialog, CardChangesTheCurrentRowButNotItsDepartment) {
    db().insertRow(u"Mat"_s, {{u"IDPodrazd"_s, Value(department_)},
                              {u"Name"_s, Value(u"Фара"_s)},
                              {u"KolVo"_s, Value(money("2"))},
                              {u"Price"_s, Value(money("150"))},
                              {u"PriceDol"_s, Value(money("5"))}});
    // The row was inserted directly, so the data set is refreshed and moved to it before prepare
    // reads the current row.
    dm().ADOTMat.refresh();
    dm().ADOTMat.first();
    dialog().prepare(TFInsertMat::Mode::Card);
    EXPECT_EQ(dialog().windowTitle(), u"Изменение данных о товаре"_s);
    EXPECT_EQ(dialog().nameBox->text(), u"Фара"_s);
    // Sums are quantity times price: 2 × 150 = 300 in the first box and 2 × 5 = 10 in the second.
    EXPECT_EQ(dialog().SumBoxes[0]->value(), money("300"));
    EXPECT_EQ(dialog().SumBoxes[1]->value(), money("10"));
    dialog().nameBox->setText(u"Фара левая"_s);
    dialog().enterGoods();
    const ResultSet row = db().query(u"SELECT Name, IDPodrazd, Price FROM Mat"_s);
    EXPECT_EQ(row.rows.at(0)[0].toString(), u"Фара левая"_s);
    // Saving keeps the row's own department even though the dialog was built with a department
    // lambda.
    EXPECT_EQ(row.rows.at(0)[1].toInt(), department_);
    // An untouched price stays 150; only the edited name changes.
    EXPECT_EQ(row.rows.at(0)[2].toMoney(), money("150"));
}

// Three attempts in a row: a too-long name, then a negative quantity, both refused with a message
// and no row, then a fractional quantity that is accepted.
TEST_P(GoodsDialog, OverLongTextIsRefusedNamingTheColumnAndNothingIsStored) {
    dialog().prepare(TFInsertMat::Mode::Receipt);
    // Fifty-one characters are one too many for the Name column; the refusal message has to name
    // that column.
    dialog().nameBox->setText(QString(51, u'Я'));
    // Single-button message boxes are acknowledged automatically, so the refusal needs no queued
    // answer.
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    dialog().enterGoods();
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages()[0].contains(u"Name"_s)) << dialogs_.messages()[0].toStdString();
    EXPECT_EQ(count(), 0);
    // After the refused insert, the data set is back in Browse rather than left in insert state,
    // so later edits start clean.
    EXPECT_EQ(dm().ADOTMat.state(), DataSetState::Browse);
    EXPECT_NE(dialog().result(), QDialog::Accepted);

    // clearCalls drops the first message so the next check sees only what the second attempt
    // produced.
    dialogs_.clearCalls();
    dialog().nameBox->setText(u"Фара"_s);
    dialog().EditKolVo->setValue(money("-2"));
    dialog().enterGoods();
    EXPECT_EQ(dialogs_.messages(), QStringList{u"Кол-во: количество не может быть отрицательным"_s});
    EXPECT_EQ(count(), 0);

    dialogs_.clearCalls();
    dialog().EditKolVo->setValue(money("1.5"));
    dialog().enterGoods();
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    // 1.5 is stored as typed, without rounding to a whole quantity.
    EXPECT_EQ(db().query(u"SELECT KolVo FROM Mat"_s).rows.at(0).at(0).toMoney(), money("1.5"));
}

// The department is deleted after prepare but before enterGoods, so the dialog still holds the old
// key when it tries to write.
TEST_P(GoodsDialog, DeletedDepartmentTakesNoReceipt) {
    dialog().prepare(TFInsertMat::Mode::Receipt);
    db().execute(u"DELETE FROM SprPodrazd"_s);
    dialogs_.setAcknowledgeSingleButtonBoxes(true);
    dialog().enterGoods();
    EXPECT_EQ(dialogs_.messages(), QStringList{u"Подразделение удалено: товар не записан"_s});
    EXPECT_EQ(count(), 0);
}

// The suite runs on both engines; engineLabel turns each engine into the test-name suffix.
INSTANTIATE_TEST_SUITE_P(Engines, GoodsDialog, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

// Same fixture under a separate suite name, so these tests can be instantiated for one engine
// only.
class GoodsDialogTyping : public GoodsDialog {};

TEST_P(GoodsDialogTyping, PricesFollowTheBoxBeingTyped) {
    addRate("30", "40", "25");
    dialog().prepare(TFInsertMat::Mode::Receipt);
    dialog().EditKolVo->setValue(money("2"));
    typeInto(dialog().PriceBoxes[0], u"1000"_s);
    // 1000 / 30 = 33.333…, shown rounded to 33.33.
    EXPECT_EQ(dialog().PriceBoxes[1]->value(), money("33.33"));
    // 1000 / 40 = 25.
    EXPECT_EQ(dialog().PriceBoxes[2]->value(), money("25"));
    // 1000 / 25 is 40; the third currency box expects a hundred times that quotient, 4000.
    EXPECT_EQ(dialog().PriceBoxes[3]->value(), money("4000"));
    // The rouble sum is price times the quantity set above: 1000 × 2 = 2000.
    EXPECT_EQ(dialog().SumBoxes[0]->value(), money("2000"));
    // A comma is accepted as the decimal separator.
    typeInto(dialog().PriceBoxes[1], u"33,33"_s);
    // Typing the dollar price converts back: 33.33 × 30 = 999.9, so the rouble price is derived
    // from the rounded dollar value, not the earlier 1000.
    EXPECT_EQ(dialog().PriceBoxes[0]->value(), money("999.9"));
    // 33.33 × quantity 2 = 66.66.
    EXPECT_EQ(dialog().SumBoxes[1]->value(), money("66.66"));
    // Letters do not get into a number box.
    typeInto(dialog().EditKolVo, u"abc"_s);
    EXPECT_EQ(dialog().EditKolVo->value(), money("2"));
    // With every rate nonzero, the rates label stays hidden.
    EXPECT_FALSE(dialog().LabelRates->isVisible());
    dialog().hide();
}

// The euro rate is 0 here: 600 / 30 = 20 in dollars, the euro box is left empty instead of
// dividing by zero, and the label names EUR.
TEST_P(GoodsDialogTyping, AZeroRateLeavesItsPriceEmptyAndSaysWhy) {
    addRate("30", "0", "25");
    dialog().prepare(TFInsertMat::Mode::Receipt);
    typeInto(dialog().PriceBoxes[0], u"600"_s);
    EXPECT_EQ(dialog().PriceBoxes[1]->value(), money("20"));
    EXPECT_TRUE(dialog().PriceBoxes[2]->text().isEmpty());
    EXPECT_TRUE(dialog().LabelRates->isVisible());
    EXPECT_TRUE(dialog().LabelRates->text().contains(u"EUR"_s));
    dialog().hide();
}

TEST_P(GoodsDialogTyping, TabOrderRunsAsDesigned) {
    dialog().prepare(TFInsertMat::Mode::Receipt);
    dialog().show();
    QApplication::setActiveWindow(&dialog());
    dialog().manufacturerBox->setFocus();
    QStringList visited;
    // Twenty-four presses, one per expected name, so the last recorded widget is the one Tab
    // reaches last.
    for (int i = 0; i < 24; ++i) {
        QWidget *w = QApplication::focusWidget();
        QWidget *named = w;
        // Focus can land on an unnamed inner widget, such as the line edit inside a box, so the
        // walk climbs to the nearest ancestor that has an object name.
        while (named && named->objectName().isEmpty())
            named = named->parentWidget();
        visited << (named ? named->objectName() : QString());
        // The key goes to the focused widget itself, as a real Tab press would.
        QTest::keyClick(w, Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (QStringList{u"DBLookupComboBox1"_s, u"DBLookupComboBox2"_s, u"DBLookupComboBox3"_s,
                                    u"ComboBox1"_s,         u"EditDvig"_s,          u"EditKuzov"_s,
                                    u"EditColor"_s,         u"EditVIN"_s,           u"EditShaccy"_s,
                                    u"EditRama"_s,          u"EditYear"_s,          u"ComboPosition"_s,
                                    u"DateEdit1"_s,         u"ComboEdIzm"_s,        u"EditKolVo"_s,
                                    u"EditPriceRub"_s,      u"EditSummaRub"_s,      u"EditPriceDol"_s,
                                    u"EditSummaDol"_s,      u"EditPriceEURO"_s,     u"EditSummaEURO"_s,
                                    u"EditPriceYena"_s,     u"EditSummaYena"_s,     u"BitBtn1"_s}));
    dialog().hide();
}

// The keyboard tests are instantiated for SQLCipher only.
INSTANTIATE_TEST_SUITE_P(File, GoodsDialogTyping, ::testing::Values(Engine::SQLCipher),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
