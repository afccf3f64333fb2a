#pragma once

#include "platform/storage/Database.h"
#include "platform/values/Money.h"
#include "platform/values/Value.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mv {

// The rates of one row of SprUE: roubles for one dollar, for one euro and
// for 100 yen.
struct CurrencyRates {
    Money dollar;
    Money euro;
    Money yenPer100;
};

// The base currency (Config.Valuta): 0 rouble, 1 dollar, 2 euro, 3 yen.
inline constexpr int ValutaRouble = 0;
inline constexpr int ValutaDollar = 1;
inline constexpr int ValutaEuro = 2;
inline constexpr int ValutaYen = 3;
bool isKnownValuta(int valuta);

// The bold heading of the rate directory; empty for an unknown code.
QString baseCurrencyHeading(int valuta);
// The word for the base currency in the recalculation question; empty for
// an unknown code.
QString baseCurrencyWord(int valuta);

// A stored rate as the user reads it: plain decimal notation with
// `decimalPoint`, no grouping, up to four decimals, no trailing zeros.
QString rateText(Money rate, QChar decimalPoint);

// The rate for one yen: the rate per 100 yen divided by 100, rounded to
// four decimals (halves to even).
Money yenRatePerUnit(Money yenPer100);

// The rates a new rate row starts with: those of the last row where they
// are greater than zero, 1 otherwise (and 1 each without a last row).
CurrencyRates newRateRowRates(const std::optional<CurrencyRates> &last);

// The confirmation asked before prices are recalculated; lines end in LF CR.
QString recalculationQuestion(const CurrencyRates &rates, int valuta, QChar decimalPoint);

// The price statements for a base currency, in order, in the program's
// dialect with the parameters :D, :E, :Y1 (dollar, euro and one-yen rates)
// and :PR (the sales department). Empty for an unknown code.
std::vector<QString> priceRecalculationStatements(int valuta);

// What a recalculation needs: the rate row (its key and rates), the base
// currency and the sales department, whose goods are never touched.
struct PriceRecalculation {
    std::int64_t rateRowId = 0;
    CurrencyRates rates;
    int valuta = ValutaRouble;
    std::int64_t salesDepartment = 0;
};

// Refuses (mv::Error, Russian message) a recalculation that cannot be done:
// an unknown base currency, or a rate that is not greater than zero (the
// message names it). A yen rate too small to give a one-yen rate counts as
// zero.
void checkPriceRecalculation(const PriceRecalculation &recalculation);

// Checks, then recalculates the prices of every goods row outside the sales
// department from the base-currency price and makes the rate row the
// current one, all in one transaction: either everything is stored or
// nothing is.
void recalculatePrices(Database &db, const PriceRecalculation &recalculation);

// --- The goods dialog's price boxes kept in step ---

// The boxes whose change sets off the rule; each holds a two-decimal value.
enum class PriceBox { Rouble, Dollar, Euro, Yen, Quantity, SumRouble, SumDollar, SumEuro, SumYen };

struct PriceBoxes {
    Money quantity;
    Money rouble, dollar, euro, yen; // prices
    std::array<Money, 4> sums{};     // rouble, dollar, euro, yen
};

// A value as a number box keeps it: two decimals, halves to even.
Money twoDecimals(Money value);

// The boxes after `changed` changed while `focused` has the keyboard focus.
// A price box sets off its own conversion; the quantity and the sum boxes
// set off the rouble one. A conversion runs only while its price box has
// the focus (so values it sets set off nothing more); it works on the
// two-decimal values the boxes show and ends by setting the four sums.
// A rate of zero (no rate row) leaves the prices derived through it at zero.
PriceBoxes synchronisePrices(PriceBoxes boxes, PriceBox changed, PriceBox focused,
                             const CurrencyRates &rates);

} // namespace mv
