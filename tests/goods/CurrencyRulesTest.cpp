/*
 * Checks the currency rules: rate text, the per-yen rate, the recalculation prompt, default rates
 * for a new rate row, validation of a recalculation, and the price boxes of the goods dialog kept
 * in step. The pure functions take values built by test::money. An engine fixture seeds two rate
 * rows in SprUE, the older one current, plus goods rows in a store and a sales department, runs
 * recalculatePrices, and then checks the stored prices and which rate row is current.
 */
#include "rules/CurrencyRules.h"
#include "support/OpenDataModule.h"
#include "support/TestValues.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::money;

using test::Engine;

// Trailing zeros are dropped and the given character replaces the decimal point: 27.5000 prints as
// 27,5 and zero as 0.
TEST(CurrencyRules, RateTextIsPlainWithTheGivenSeparator) {
    EXPECT_EQ(rateText(money("30"), u','), u"30"_s);
    EXPECT_EQ(rateText(money("27.4567"), u','), u"27,4567"_s);
    EXPECT_EQ(rateText(money("27.5"), u','), u"27,5"_s);
    EXPECT_EQ(rateText(money("12345.1"), u'.'), u"12345.1"_s);
    EXPECT_EQ(rateText(money("0"), u','), u"0"_s);
}

// The rate is per 100 yen, so one yen costs rate/100 rounded to four places: 27.4567 gives
// 0.274567, then 0.2746; 25 gives 0.25.
TEST(CurrencyRules, YenRatePerUnitIsRoundedToFourDecimals) {
    EXPECT_EQ(yenRatePerUnit(money("27.4567")), money("0.2746"));
    EXPECT_EQ(yenRatePerUnit(money("25")), money("0.25"));
    EXPECT_EQ(yenRatePerUnit(money("0.005")), money("0")); // halves to even
}

// The prompt lists the dollar, euro and per-100-yen rates in rateText with the given separator,
// lines joined by \n\r, and ends with the word for the base currency chosen by valuta 0 to 3.
TEST(CurrencyRules, QuestionNamesTheStoredRatesAndTheBaseCurrency) {
    const CurrencyRates rates{money("30.5"), money("40"), money("27.4567")};
    EXPECT_EQ(recalculationQuestion(rates, ValutaDollar, u','),
              u"Вы хотите установить курсы валют для всех товаров на складах?\n\r\n\r"
              u"$=30,5\n\rEUR=40\n\rY(100)=27,4567\n\r\n\rБазовая валюта $"_s);
    const QString words[] = {u"Руб."_s, u"$"_s, u"EUR"_s, u"Y"_s};
    for (int valuta = 0; valuta < 4; ++valuta)
        EXPECT_TRUE(
            recalculationQuestion(rates, valuta, u',').endsWith(u"\n\r\n\rБазовая валюта "_s + words[valuta]))
            << valuta;
    EXPECT_EQ(baseCurrencyHeading(ValutaRouble), u" Базовая валюта - Рубль"_s);
    EXPECT_EQ(baseCurrencyHeading(ValutaYen), u" Базовая валюта - Y"_s);
}

// Without a previous row every rate is 1; with one, each rate is copied only when above zero, so 0
// and -2 both become 1 independently.
TEST(CurrencyRules, NewRateRowCopiesPositiveRatesAndOtherwiseTakesOne) {
    const CurrencyRates none = newRateRowRates(std::nullopt);
    EXPECT_EQ(none.dollar, money("1"));
    EXPECT_EQ(none.euro, money("1"));
    EXPECT_EQ(none.yenPer100, money("1"));
    const CurrencyRates copied = newRateRowRates(CurrencyRates{money("30.1234"), money("0"), money("-2")});
    EXPECT_EQ(copied.dollar, money("30.1234"));
    EXPECT_EQ(copied.euro, money("1"));
    EXPECT_EQ(copied.yenPer100, money("1"));
}

// Each case must throw Error, and the user message must name the faulty part: the code of a base
// currency outside 0..3, or the currency whose rate is not above zero.
TEST(CurrencyRules, RecalculationIsRefusedForAnUnknownBaseOrARateNotAboveZero) {
    struct Case {
        int valuta;
        CurrencyRates rates;
        const char16_t *named;
    };
    const Case cases[] = {
        {4, {money("30"), money("40"), money("25")}, u"(код 4)"},
        {-1, {money("30"), money("40"), money("25")}, u"(код -1)"},
        {0, {money("0"), money("40"), money("25")}, u"Курс «$»"},
        {1, {money("30"), money("-1"), money("25")}, u"Курс «EUR»"},
        {2, {money("30"), money("40"), money("0")}, u"Курс «Y 100»"},
        {3, {money("30"), money("40"), money("0.004")}, u"Курс «Y 100»"}, // one yen would cost 0.0000
    };
    for (const Case &c : cases) {
        PriceRecalculation r;
        r.valuta = c.valuta;
        r.rates = c.rates;
        try {
            checkPriceRecalculation(r);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << "accepted: " << QString::fromUtf16(c.named).toStdString();
        } catch (const Error &e) {
            EXPECT_TRUE(e.userMessage().contains(QString::fromUtf16(c.named)))
                << e.userMessage().toStdString();
        }
    }
}

// The goods dialog's boxes: the cases of a user typing in them.
TEST(CurrencyRules, PricesFollowTheBoxBeingTyped) {
    // Dollar 30, euro 40, and 25 per 100 yen, which is 0.25 per yen; quantity 2 doubles every sum.
    const CurrencyRates rates{money("30"), money("40"), money("25")};
    PriceBoxes b;
    b.quantity = money("2");

    // From 1000 roubles: 1000/30 = 33.333 shows as 33.33 and 1000/0.25 = 4000 yen; the dollar sum
    // 66.66 is 2 times the rounded price.
    b.rouble = money("1000");
    b = synchronisePrices(b, PriceBox::Rouble, PriceBox::Rouble, rates);
    EXPECT_EQ(b.dollar, money("33.33"));
    EXPECT_EQ(b.euro, money("25"));
    EXPECT_EQ(b.yen, money("4000")); // 25 roubles per 100 yen
    EXPECT_EQ(b.sums[0], money("2000"));
    EXPECT_EQ(b.sums[1], money("66.66"));

    // The dollar price typed back gives the rouble price of what it shows.
    b = synchronisePrices(b, PriceBox::Dollar, PriceBox::Dollar, rates);
    EXPECT_EQ(b.rouble, money("999.9"));
    EXPECT_EQ(b.euro, money("25"));    // 999.9 / 40 = 24.9975
    EXPECT_EQ(b.yen, money("3999.6")); // from the rounded rouble price
    EXPECT_EQ(b.sums[0], money("1999.8"));

    // The typed euro is first rounded to two places, 10.005 becoming 10, and the rouble price 10
    // times 40 = 400 follows from the rounded value.
    b.euro = money("10.005");
    b = synchronisePrices(b, PriceBox::Euro, PriceBox::Euro, rates);
    EXPECT_EQ(b.euro, money("10"));
    EXPECT_EQ(b.rouble, money("400"));
    EXPECT_EQ(b.dollar, money("13.33"));

    // 1000 yen times 0.25 gives 250 roubles, then 8.33 dollars and 6.25 euros; the yen sum is 2
    // times 1000.
    b.yen = money("1000");
    b = synchronisePrices(b, PriceBox::Yen, PriceBox::Yen, rates);
    EXPECT_EQ(b.rouble, money("250"));
    EXPECT_EQ(b.dollar, money("8.33"));
    EXPECT_EQ(b.euro, money("6.25"));
    EXPECT_EQ(b.sums[3], money("2000"));
}

// The second argument names the box that changed and the third the box holding focus; a change
// acts only when the two agree, or when the quantity changes while the rouble box is focused.
TEST(CurrencyRules, OnlyTheFocusedBoxSetsOffItsRule) {
    const CurrencyRates rates{money("30"), money("40"), money("25")};
    PriceBoxes b;
    b.quantity = money("1");
    b.rouble = money("1000");
    b = synchronisePrices(b, PriceBox::Rouble, PriceBox::Rouble, rates);

    // Quantity alone: the sums keep the old quantity.
    b.quantity = money("3");
    // Quantity focused alone recomputes nothing, so the sums still reflect quantity 1.
    const PriceBoxes after = synchronisePrices(b, PriceBox::Quantity, PriceBox::Quantity, rates);
    EXPECT_EQ(after.sums[0], money("1000"));
    EXPECT_EQ(after.sums[1], money("33.33"));
    // A value set by the rule in another box sets off nothing.
    EXPECT_EQ(synchronisePrices(b, PriceBox::Dollar, PriceBox::Rouble, rates).rouble, money("1000"));
    // With the rouble box focused the quantity does count.
    EXPECT_EQ(synchronisePrices(b, PriceBox::Quantity, PriceBox::Rouble, rates).sums[0], money("3000"));
}

// With all rates zero the derived prices stay zero rather than failing on division, and the rouble
// sum is still computed.
TEST(CurrencyRules, ZeroRatesLeaveDerivedPricesAtZero) {
    PriceBoxes b;
    b.quantity = money("1");
    b.rouble = money("1000");
    b = synchronisePrices(b, PriceBox::Rouble, PriceBox::Rouble, CurrencyRates{});
    EXPECT_EQ(b.dollar, Money{});
    EXPECT_EQ(b.euro, Money{});
    EXPECT_EQ(b.yen, Money{});
    EXPECT_EQ(b.sums[0], money("1000"));
}

// Recalculation on a real database of each engine.
class PriceRecalculationOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    // Sales is passed as the sales department, whose goods must be left unchanged; Store is an
    // ordinary department.
    static constexpr std::int64_t Sales = 9;
    static constexpr std::int64_t Store = 1;

    // The older rate row starts as the current one, so making the latest row current shows as a
    // change.
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(GetParam());
        older_ = addRate(QDate(2026, 1, 10), "28", "35", "22", true);
        latest_ = addRate(QDate(2026, 3, 1), "30", "40", "25", false);
    }
    Database &db() { return data_->db(); }

    // Inserts a rate row and returns its generated IDUE.
    std::int64_t addRate(QDate date, const char *dollar, const char *euro, const char *yen, bool current) {
        const ResultSet row = db().insertRow(u"SprUE"_s, {{u"UEDate"_s, Value(date)},
                                                          {u"Dollar"_s, Value(money(dollar))},
                                                          {u"EURO"_s, Value(money(euro))},
                                                          {u"Yena"_s, Value(money(yen))},
                                                          {u"Tec"_s, Value(current)}});
        return row.rows.at(0).at(static_cast<std::size_t>(row.columnIndex(u"IDUE"_s))).toInt();
    }
    // Inserts one unit of goods with all four prices and returns its generated ID.
    std::int64_t addGoods(std::int64_t department, const char *rouble, const char *dollar, const char *euro,
                          const char *yen) {
        const ResultSet row = db().insertRow(u"Mat"_s, {{u"IDPodrazd"_s, Value(department)},
                                                        {u"Name"_s, Value(u"Фара"_s)},
                                                        {u"KolVo"_s, Value(money("1"))},
                                                        {u"Price"_s, Value(money(rouble))},
                                                        {u"PriceDol"_s, Value(money(dollar))},
                                                        {u"PriceEURO"_s, Value(money(euro))},
                                                        {u"PriceYena"_s, Value(money(yen))}});
        return row.rows.at(0).at(static_cast<std::size_t>(row.columnIndex(u"ID"_s))).toInt();
    }
    // Price, PriceDol, PriceEURO, PriceYena of a goods row.
    std::array<Money, 4> prices(std::int64_t id) {
        const ResultSet r = db().query(
            u"SELECT Price, PriceDol, PriceEURO, PriceYena FROM Mat WHERE ID=:ID"_s, {{u"ID"_s, Value(id)}});
        return {r.rows.at(0)[0].toMoney(), r.rows.at(0)[1].toMoney(), r.rows.at(0)[2].toMoney(),
                r.rows.at(0)[3].toMoney()};
    }
    // Returns -1 unless exactly one row is current, so a recalculation that left two current rows
    // fails the comparison.
    std::int64_t currentRow() {
        const ResultSet r = db().query(u"SELECT IDUE FROM SprUE WHERE Tec=True"_s);
        return r.rows.size() == 1 ? r.rows[0][0].toInt() : -1;
    }
    // Builds a request against the given rate row, always naming Sales as the department to skip.
    PriceRecalculation at(std::int64_t rateRow, int valuta, const char *dollar, const char *euro,
                          const char *yen) {
        PriceRecalculation r;
        r.rateRowId = rateRow;
        r.rates = {money(dollar), money(euro), money(yen)};
        r.valuta = valuta;
        r.salesDepartment = Sales;
        return r;
    }

    std::unique_ptr<test::OpenDataModule> data_;
    std::int64_t older_ = 0;
    std::int64_t latest_ = 0;
};

// The base-currency price is kept and the others are derived to four places: from 1000 roubles,
// 1000/30 = 33.3333 and 1000/0.25 = 4000 yen; with the dollar base, 10 dollars give 300 roubles,
// 7.5 euros and 1200 yen.
TEST_P(PriceRecalculationOnEngine, EachBaseCurrencyKeepsItsPriceAndDerivesTheOthers) {
    struct Case {
        int valuta;
        const char *yen;
        std::array<const char *, 4> before;
        std::array<const char *, 4> after;
    };
    const Case cases[] = {
        {ValutaRouble, "25", {"1000", "1", "1", "1"}, {"1000", "33.3333", "25", "4000"}},
        {ValutaRouble,
         "27.4567",
         {"1000", "1", "1", "1"},
         {"1000", "33.3333", "25", "3641.6606"}}, // at 0.2746
        {ValutaDollar, "25", {"1", "10", "1", "1"}, {"300", "10", "7.5", "1200"}},
        {ValutaEuro, "25", {"1", "1", "10", "1"}, {"400", "13.3333", "10", "1600"}},
        {ValutaYen, "25", {"1", "1", "1", "1000"}, {"250", "8.3333", "6.25", "1000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "valuta " << c.valuta << " yen " << c.yen);
        const std::int64_t goods = addGoods(Store, c.before[0], c.before[1], c.before[2], c.before[3]);
        const std::int64_t sold = addGoods(Sales, c.before[0], c.before[1], c.before[2], c.before[3]);
        recalculatePrices(db(), at(latest_, c.valuta, "30", "40", c.yen));
        const std::array<Money, 4> got = prices(goods);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(got[i], money(c.after[i])) << "price " << i;
        const std::array<Money, 4> untouched = prices(sold);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(untouched[i], money(c.before[i])) << "sales department, price " << i;
        EXPECT_EQ(currentRow(), latest_);
        // Goods rows are cleared between cases, so each case checks only its own two rows.
        db().execute(u"DELETE FROM Mat"_s);
    }
}

// The chosen row becomes current even when it is older than another row.
TEST_P(PriceRecalculationOnEngine, AnOlderRowBecomesCurrent) {
    recalculatePrices(db(), at(older_, ValutaRouble, "28", "35", "22"));
    EXPECT_EQ(currentRow(), older_);
}

// Both requests are refused, one for an unknown base currency and one for a zero euro rate; the
// current row and the stored prices are unchanged, so the refusal happens before anything is
// written.
TEST_P(PriceRecalculationOnEngine, ARefusedRecalculationChangesNothing) {
    const std::int64_t goods = addGoods(Store, "1000", "1", "1", "1");
    EXPECT_THROW(recalculatePrices(db(), at(latest_, 7, "30", "40", "25")), Error);
    EXPECT_THROW(recalculatePrices(db(), at(latest_, ValutaRouble, "30", "0", "25")), Error);
    EXPECT_EQ(currentRow(), older_);
    EXPECT_EQ(prices(goods)[1], money("1"));
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceRecalculationOnEngine,
                         ::testing::Values(Engine::SQLCipher, Engine::PostgreSQL),
                         [](const auto &info) { return test::engineLabel(info.param); });

} // namespace
} // namespace mv
