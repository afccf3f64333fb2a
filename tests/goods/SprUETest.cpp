/*
 * Drives the currency-rate window against a real database opened for each parameterised engine,
 * reading results back with direct SQL rather than through the window. The fixture builds the data
 * module first and then the window on top of it and a scripted dialog service, and every question
 * the window asks must have been queued in advance. Helpers seed the Config, SprUE and Mat tables,
 * then refresh the matching data sets so the window sees the rows. The tests cover the layout,
 * adding a rate row, recalculating stored foreign prices with a question, and refusing to
 * recalculate on bad settings.
 */
#include "goods/SprUE.h"
#include "platform/data/DataSet.h"
#include "platform/ui/DataGrid.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"
#include "support/TestValues.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::money;

using test::Engine;
using Answer = DialogService::Answer;

// Opening of the recalculation question; the tests append the rates of the row under the cursor
// and the base-currency line to it.
const QString QuestionStart = u"Вы хотите установить курсы валют для всех товаров на складах?\n\r\n\r"_s;

// Parameterised over the database engine, so each test runs once per engine listed at the end of
// the file.
class CurrencyDirectory : public ::testing::TestWithParam<Engine> {
protected:
    // Id used as the sales department; goods stored under it are expected to keep their zero
    // foreign prices after a recalculation.
    static constexpr std::int64_t Sales = 5;

    // A fresh data module per test, so rows inserted by one test never reach another.
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        window_ = std::make_unique<TFSprUE>(dialogs_, dm());
    }
    // The window is destroyed first, and only then is it checked that every queued answer was used
    // up.
    void TearDown() override {
        window_.reset();
        dialogs_.expectAllConsumed();
    }
    TDMA &dm() { return data_->dm(); }
    Database &db() { return data_->db(); }

    // The UPDATE has no WHERE, so every Config row gets these values; a null `sales` leaves the
    // sales department unset, which one refusal case relies on.
    void setConfig(int valuta, const Value &sales) {
        db().execute(u"UPDATE Config SET Valuta=:V, PodrazdReal=:P"_s,
                     {{u"V"_s, Value(valuta)}, {u"P"_s, sales}});
        // Without this refresh the data set keeps the old Config values and the window would read
        // them.
        dm().ADOTConfig.refresh();
    }
    // Returns the IDUE of the new row, looked up by column name in the result set that insertRow
    // hands back.
    std::int64_t addRate(QDate date, const char *dollar, const char *euro, const char *yen, bool current) {
        const ResultSet row = db().insertRow(u"SprUE"_s, {{u"UEDate"_s, Value(date)},
                                                          {u"Dollar"_s, Value(money(dollar))},
                                                          {u"EURO"_s, Value(money(euro))},
                                                          {u"Yena"_s, Value(money(yen))},
                                                          {u"Tec"_s, Value(current)}});
        return row.rows.at(0).at(static_cast<std::size_t>(row.columnIndex(u"IDUE"_s))).toInt();
    }
    // Each line holds two units at the given rouble price, with all three foreign prices at zero
    // so that a recalculation is visible.
    void addGoods(std::int64_t department, const char *rouble) {
        db().insertRow(u"Mat"_s, {{u"IDPodrazd"_s, Value(department)},
                                  {u"Name"_s, Value(u"Бампер"_s)},
                                  {u"KolVo"_s, Value(money("2"))},
                                  {u"Price"_s, Value(money(rouble))},
                                  {u"PriceDol"_s, Value(Money{})},
                                  {u"PriceEURO"_s, Value(Money{})},
                                  {u"PriceYena"_s, Value(Money{})}});
    }
    // Reads the first Mat row of the department; the column name is spliced into the SQL, so only
    // the tests' own column names go here.
    Money priceOf(const QString &column, std::int64_t department) {
        return db()
            .query(u"SELECT %1 FROM Mat WHERE IDPodrazd=:D"_s.arg(column), {{u"D"_s, Value(department)}})
            .rows.at(0)
            .at(0)
            .toMoney();
    }
    // Returns -1 unless exactly one row is marked current, so a lost or duplicated mark also fails
    // the comparison.
    std::int64_t currentRow() {
        const ResultSet r = db().query(u"SELECT IDUE FROM SprUE WHERE Tec=True"_s);
        return r.rows.size() == 1 ? r.rows[0][0].toInt() : -1;
    }
    void reread() {
        dm().ADOTSprUE.refresh();
        dm().ADOTMat.refresh();
    }

    // Declared before the dialog service and the window, so both outlive the window during
    // destruction.
    std::unique_ptr<test::OpenDataModule> data_;
    ScriptedDialogService dialogs_;
    std::unique_ptr<TFSprUE> window_;
};

TEST_P(CurrencyDirectory, ShowsTheBaseCurrencyTheRateColumnsAndItsMenu) {
    EXPECT_EQ(window_->windowTitle(), u"Справочник курсов валют"_s);
    const QString headings[] = {u" Базовая валюта - Рубль"_s, u" Базовая валюта - $"_s,
                                u" Базовая валюта - EUR"_s, u" Базовая валюта - Y"_s};
    // Codes 0 to 3 give the rouble, dollar, euro and yen headings, in the order of `headings`.
    for (int valuta = 0; valuta < 4; ++valuta) {
        setConfig(valuta, Value(Sales));
        window_->FormShow();
        EXPECT_EQ(window_->heading()->text(), headings[valuta]);
        EXPECT_TRUE(window_->heading()->font().bold());
    }
    DataGrid *grid = window_->grid();
    ASSERT_EQ(grid->gridColumnCount(), 4);
    EXPECT_EQ(grid->columns()[0].title, u"Дата"_s);
    EXPECT_EQ(grid->columns()[1].title, u"КУРС|$"_s);
    EXPECT_EQ(grid->columns()[2].title, u"КУРС|EUR"_s);
    EXPECT_EQ(grid->columns()[3].title, u"КУРС|Y 100"_s);
    EXPECT_EQ(window_->statusLine()->currentMessage(), u"Enter - изменить"_s);
    QStringList menu;
    for (QAction *a : window_->menuBar()->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{u"Добавить"_s, u"Удалить"_s, u"Пересчитать"_s, u"Закрыть"_s}));

    // Rates are shown with a decimal comma and four places, so 25.5 reads "25,5000".
    addRate(QDate(2026, 2, 1), "27.4567", "40", "25.5", true);
    dm().ADOTSprUE.refresh();
    EXPECT_EQ(dm().ADOTSprUE.displayText(u"Dollar"_s), u"27,4567"_s);
    EXPECT_EQ(dm().ADOTSprUE.displayText(u"Yena"_s), u"25,5000"_s);
}

TEST_P(CurrencyDirectory, AddingCopiesTheLastRatesOrStartsAtOne) {
    // On an empty table the new row gets today's date and a rate of 1 in every column.
    window_->AddClick();
    DataSet &ds = dm().ADOTSprUE;
    ASSERT_EQ(ds.recordCount(), 1);
    EXPECT_EQ(ds.value(u"UEDate"_s).toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(ds.value(u"Dollar"_s).toMoney(), money("1"));
    EXPECT_EQ(ds.value(u"Yena"_s).toMoney(), money("1"));

    // The last row in date order is copied, not the one under the cursor;
    // a zero rate becomes 1. The current row stays where it was.
    db().execute(u"DELETE FROM SprUE"_s);
    // The current row carries the older date, and the 2099 row is the last in date order, with a
    // zero euro rate.
    const std::int64_t current = addRate(QDate(2000, 1, 1), "10", "11", "12", true);
    addRate(QDate(2099, 1, 1), "30.5", "0", "27.4567", false);
    ds.refresh();
    ds.first();
    window_->AddClick();
    // After adding, the cursor is on the last record, which holds the new row.
    EXPECT_EQ(ds.recNo(), ds.recordCount());
    EXPECT_EQ(ds.recordCount(), 3);
    const ResultSet added = db().query(u"SELECT Dollar, EURO, Yena, Tec FROM SprUE WHERE UEDate=:T"_s,
                                       {{u"T"_s, Value(QDate::currentDate())}});
    ASSERT_EQ(added.rows.size(), 1u);
    EXPECT_EQ(added.rows[0][0].toMoney(), money("30.5"));
    EXPECT_EQ(added.rows[0][1].toMoney(), money("1"));
    EXPECT_EQ(added.rows[0][2].toMoney(), money("27.4567"));
    // The copy is not marked current, and the mark stays on the 2000 row.
    EXPECT_FALSE(added.rows[0][3].toBool());
    EXPECT_EQ(currentRow(), current);
}

TEST_P(CurrencyDirectory, RecalculationAsksThenStoresPricesAndMovesTheCurrentRow) {
    // Base currency rouble; the rates are foreign units per rouble, and the yen rate is per 100.
    setConfig(0, Value(Sales));
    const std::int64_t older = addRate(QDate(2026, 1, 1), "29", "40", "27.4567", false);
    const std::int64_t latest = addRate(QDate(2026, 3, 1), "31", "41", "26", true);
    addGoods(1, "1000");
    addGoods(Sales, "500");
    reread();
    DataSet &ds = dm().ADOTSprUE;
    // The non-current row goes under the cursor; the question quotes its rates, and a Yes makes it
    // the current row.
    ASSERT_TRUE(ds.locate(u"IDUE"_s, {Value(older)}));

    // No: nothing but the pending edit is stored.
    ds.edit();
    // A pending edit: the question text below already shows the edited dollar rate of 30.
    ds.setValue(u"Dollar"_s, Value(money("30")));
    dialogs_.queueAnswer(Answer::No,
                         QuestionStart + u"$=30\n\rEUR=40\n\rY(100)=27,4567\n\r\n\rБазовая валюта Руб."_s);
    // Answering No returns false, yet the edit has been posted and the data set is back in Browse.
    EXPECT_FALSE(window_->RecalculateClick());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(db().query(u"SELECT Dollar FROM SprUE WHERE IDUE=:ID"_s, {{u"ID"_s, Value(older)}})
                  .rows[0][0]
                  .toMoney(),
              money("30"));
    EXPECT_EQ(priceOf(u"PriceDol"_s, 1), Money{});
    EXPECT_EQ(currentRow(), latest);

    dialogs_.queueAnswer(Answer::Yes);
    // With Yes, department 1 is priced from the 30 dollar rate: 1000 / 30 = 33.3333, and 1000 / 40
    // = 25 for the euro.
    EXPECT_TRUE(window_->RecalculateClick());
    EXPECT_EQ(priceOf(u"PriceDol"_s, 1), money("33.3333"));
    EXPECT_EQ(priceOf(u"PriceEURO"_s, 1), money("25"));
    EXPECT_EQ(priceOf(u"PriceYena"_s, 1), money("3641.6606")); // 1000 / 0.2746
    // Goods in the sales department are left at zero.
    EXPECT_EQ(priceOf(u"PriceDol"_s, Sales), Money{});
    EXPECT_EQ(currentRow(), older);
    // The goods table shows the new prices and their sums.
    ASSERT_TRUE(dm().ADOTMat.locate(u"IDPodrazd"_s, {Value(std::int64_t{1})}));
    // SummaDol is the two-unit quantity times the stored price: 2 × 33.3333 = 66.6666.
    EXPECT_EQ(dm().ADOTMat.value(u"SummaDol"_s).toMoney(), money("66.6666"));

    // Closing re-reads the current rate row.
    window_->reject();
    ASSERT_EQ(dm().ADOQTecUE.recordCount(), 1);
    EXPECT_EQ(dm().ADOQTecUE.value(u"IDUE"_s).toInt(), older);
}

// Each refusal shows one message, returns false, and changes neither the current mark nor any
// price.
TEST_P(CurrencyDirectory, RecalculationIsRefusedBeforeTheQuestion) {
    struct Case {
        int valuta;
        Value sales;
        const char *dollar;
        const char16_t *message;
    };
    // A zero dollar rate, an unknown base-currency code, and a missing sales department, with the
    // message each one must start with.
    const Case cases[] = {
        {0, Value(Sales), "0", u"Курс «$» равен нулю или не задан"},
        {9, Value(Sales), "30", u"Базовая валюта задана неверно (код 9)"},
        {1, Value(), "30", u"Не задано подразделение для реализации"},
    };
    const std::int64_t current = addRate(QDate(2026, 1, 1), "30", "40", "25", true);
    const std::int64_t other = addRate(QDate(2026, 2, 1), "30", "40", "25", false);
    addGoods(1, "1000");
    for (const Case &c : cases) {
        setConfig(c.valuta, c.sales);
        // Only the non-current row gets the case's dollar rate, and it is the row the cursor is
        // put on.
        db().execute(u"UPDATE SprUE SET Dollar=:D WHERE IDUE=:ID"_s,
                     {{u"D"_s, Value(money(c.dollar))}, {u"ID"_s, Value(other)}});
        reread();
        ASSERT_TRUE(dm().ADOTSprUE.locate(u"IDUE"_s, {Value(other)}));
        // Clears the messages of the previous case, so the size check counts only this one; the
        // queued Ok acknowledges it.
        dialogs_.clearCalls();
        dialogs_.queueAnswer(Answer::Ok);
        EXPECT_FALSE(window_->RecalculateClick());
        ASSERT_EQ(dialogs_.messages().size(), 1);
        EXPECT_TRUE(dialogs_.messages()[0].startsWith(QString::fromUtf16(c.message)))
            << dialogs_.messages()[0].toStdString();
        EXPECT_EQ(currentRow(), current);
        EXPECT_EQ(priceOf(u"PriceDol"_s, 1), Money{});
    }
}

// Each engine's label names its instance of the suite.
INSTANTIATE_TEST_SUITE_P(Engines, CurrencyDirectory, ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
