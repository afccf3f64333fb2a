/*
 * Holds the currency rules of the rate directory and the goods dialog: display text for the base
 * currency and rates, the starting rates of a new rate row, a bulk recalculation of stored prices
 * and the conversion between the dialog's price boxes. recalculatePrices first runs
 * checkPriceRecalculation. It then executes the statements of priceRecalculationStatements with
 * the rates bound as parameters and marks the chosen rate row current, all inside one transaction.
 * synchronisePrices converts through helpers that widen to 128 bits, divide once and round halves
 * to even at two decimals.
 */
#include "rules/CurrencyRules.h"

#include "platform/values/Error.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Ten-thousandths in one hundredth: a two-decimal value is a multiple of it.
constexpr std::int64_t Hundredth = Money::Scale / 100;

// Each two-decimal helper below first computes a count of hundredths and passes it here, so its
// result has no digits past the second decimal.
Money fromHundredths(std::int64_t hundredths) {
    return Money::fromRaw(hundredths * Hundredth);
}

// a ÷ b, kept to two decimals.
Money quotient2(Money a, Money b) {
    // A zero rate yields zero instead of dividing, so prices derived through a missing rate stay
    // at zero.
    if (b.raw() == 0)
        return Money{};
    // The raw scales of a and b cancel, and the factor 100 makes the quotient a count of
    // hundredths: 100 roubles at 75 per dollar gives 10000/75, so 13333 hundredths, or 133.33.
    return fromHundredths(divideRoundHalfEven(static_cast<__int128>(a.raw()) * 100, b.raw()));
}

// a × b, kept to two decimals.
Money product2(Money a, Money b) {
    // Widening to 128 bits keeps the product of two raw values from overflowing before the single
    // rounding step. For example, 12.50 dollars at 90.1234 gives 1126.5425, rounded to 1126.54.
    return fromHundredths(divideRoundHalfEven(static_cast<__int128>(a.raw()) * b.raw(),
                                              static_cast<__int128>(Money::Scale) * 100));
}

// a ÷ (y ÷ 100): a price in yen from a price in roubles and the rate per 100 yen.
Money perYen2(Money a, Money yenPer100) {
    if (yenPer100.raw() == 0)
        return Money{};
    // The second factor of 100 turns the per-100-yen rate into a per-yen one: 1000 roubles at 65
    // per 100 yen gives 1538.46 yen.
    return fromHundredths(divideRoundHalfEven(static_cast<__int128>(a.raw()) * 100 * 100, yenPer100.raw()));
}

// a × (y ÷ 100), kept to two decimals.
Money timesYen2(Money a, Money yenPer100) {
    // The extra 100 in the divisor turns the per-100-yen rate into a per-yen one: 1000 yen at 65
    // per 100 yen gives 650.00 roubles.
    return fromHundredths(divideRoundHalfEven(static_cast<__int128>(a.raw()) * yenPer100.raw(),
                                              static_cast<__int128>(Money::Scale) * 100 * 100));
}

// Zero and negative rates become 1, so a new row never starts with a rate that
// checkPriceRecalculation would refuse.
Money positiveOrOne(Money rate) {
    return rate > Money{} ? rate : Money::fromUnits(1);
}

} // namespace

bool isKnownValuta(int valuta) {
    return valuta >= ValutaRouble && valuta <= ValutaYen;
}

QString baseCurrencyHeading(int valuta) {
    switch (valuta) {
    case ValutaRouble:
        return u" Базовая валюта - Рубль"_s;
    case ValutaDollar:
        return u" Базовая валюта - $"_s;
    case ValutaEuro:
        return u" Базовая валюта - EUR"_s;
    case ValutaYen:
        return u" Базовая валюта - Y"_s;
    default:
        return {};
    }
}

QString baseCurrencyWord(int valuta) {
    switch (valuta) {
    case ValutaRouble:
        return u"Руб."_s;
    case ValutaDollar:
        return u"$"_s;
    case ValutaEuro:
        return u"EUR"_s;
    case ValutaYen:
        return u"Y"_s;
    default:
        return {};
    }
}

QString rateText(Money rate, QChar decimalPoint) {
    QString text = rate.toString(4, decimalPoint);
    // The text carries four decimals, so stripping zeros stops at the point, and the point itself
    // is then dropped: 75.5000 becomes 75.5 and 100.0000 becomes 100.
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(decimalPoint))
        text.chop(1);
    return text;
}

Money yenRatePerUnit(Money yenPer100) {
    // A rate of 65 per 100 yen gives 0.65. A rate of 0.004 per 100 yen gives 0.00004, which rounds
    // to zero and is then refused by the check.
    return yenPer100 / std::int64_t{100};
}

CurrencyRates newRateRowRates(const std::optional<CurrencyRates> &last) {
    if (!last)
        return {Money::fromUnits(1), Money::fromUnits(1), Money::fromUnits(1)};
    return {positiveOrOne(last->dollar), positiveOrOne(last->euro), positiveOrOne(last->yenPer100)};
}

QString recalculationQuestion(const CurrencyRates &rates, int valuta, QChar decimalPoint) {
    const QStringList lines = {
        u"Вы хотите установить курсы валют для всех товаров на складах?"_s,
        QString(),
        u"$="_s + rateText(rates.dollar, decimalPoint),
        u"EUR="_s + rateText(rates.euro, decimalPoint),
        u"Y(100)="_s + rateText(rates.yenPer100, decimalPoint),
        QString(),
        u"Базовая валюта "_s + baseCurrencyWord(valuta),
    };
    return lines.join(u"\n\r"_s);
}

std::vector<QString> priceRecalculationStatements(int valuta) {
    switch (valuta) {
    // With the rouble base, Price is already the base price, so one statement derives all three
    // foreign prices from it.
    case ValutaRouble:
        return {
            u"UPDATE Mat SET PriceDol=Price/:D, PriceEURO=Price/:E, PriceYena=Price/:Y1 WHERE IDPodrazd<>:PR"_s};
    // For a foreign base, the first statement rebuilds Price from the base-currency column, and
    // the second derives the other two columns from that new Price, so the two must stay in this
    // order.
    case ValutaDollar:
        return {u"UPDATE Mat SET Price=PriceDol*:D WHERE IDPodrazd<>:PR"_s,
                u"UPDATE Mat SET PriceEURO=Price/:E, PriceYena=Price/:Y1 WHERE IDPodrazd<>:PR"_s};
    case ValutaEuro:
        return {u"UPDATE Mat SET Price=PriceEURO*:E WHERE IDPodrazd<>:PR"_s,
                u"UPDATE Mat SET PriceDol=Price/:D, PriceYena=Price/:Y1 WHERE IDPodrazd<>:PR"_s};
    case ValutaYen:
        return {u"UPDATE Mat SET Price=PriceYena*:Y1 WHERE IDPodrazd<>:PR"_s,
                u"UPDATE Mat SET PriceDol=Price/:D, PriceEURO=Price/:E WHERE IDPodrazd<>:PR"_s};
    default:
        return {};
    }
}

void checkPriceRecalculation(const PriceRecalculation &r) {
    // This check runs before any statement, so a refused recalculation leaves the database
    // untouched.
    if (!isKnownValuta(r.valuta))
        throw Error(
            u"Базовая валюта задана неверно (код %1). Выберите её в настройках; цены не пересчитаны."_s.arg(
                r.valuta));
    const auto requirePositive = [](Money rate, const QString &name) {
        if (rate <= Money{})
            throw Error(
                u"Курс «%1» равен нулю или не задан. Введите курс больше нуля; цены не пересчитаны."_s.arg(
                    name));
    };
    requirePositive(r.rates.dollar, u"$"_s);
    requirePositive(r.rates.euro, u"EUR"_s);
    // The yen rate is checked after conversion to one yen, because that converted value is what
    // binds to :Y1 and divides the prices.
    requirePositive(yenRatePerUnit(r.rates.yenPer100), u"Y 100"_s);
}

void recalculatePrices(Database &db, const PriceRecalculation &r) {
    checkPriceRecalculation(r);
    const Params params = {
        {u"D"_s, Value(r.rates.dollar)},
        {u"E"_s, Value(r.rates.euro)},
        {u"Y1"_s, Value(yenRatePerUnit(r.rates.yenPer100))},
        {u"PR"_s, Value(r.salesDepartment)},
    };
    Transaction transaction(db);
    for (const QString &statement : priceRecalculationStatements(r.valuta))
        db.execute(statement, params);
    // Clearing Tec on every row before setting it on rateRowId leaves at most one row marked
    // current.
    db.execute(u"UPDATE SprUE SET Tec=False"_s);
    db.execute(u"UPDATE SprUE SET Tec=True WHERE IDUE=:ID"_s, {{u"ID"_s, Value(r.rateRowId)}});
    // Commit is reached only when every statement has run without throwing.
    transaction.commit();
}

Money twoDecimals(Money value) {
    return fromHundredths(divideRoundHalfEven(value.raw(), Hundredth));
}

PriceBoxes synchronisePrices(PriceBoxes b, PriceBox changed, PriceBox focused, const CurrencyRates &rates) {
    // Quantity and the four sum boxes fall to the default here and set off the rouble conversion.
    PriceBox rule = PriceBox::Rouble;
    switch (changed) {
    case PriceBox::Dollar:
    case PriceBox::Euro:
    case PriceBox::Yen:
        rule = changed;
        break;
    default:
        break;
    }
    // A change made while another box holds the focus comes back untouched; this is what keeps
    // values written by a conversion from starting another one.
    if (rule != focused)
        return b;

    // Every value is read back as its box shows it.
    b.quantity = twoDecimals(b.quantity);
    // For example, take a dollar price of 10.005 at 90 roubles, 98 per euro and 60 per 100 yen.
    // The dollar becomes 10.00 (half to even) and the rouble price 900.00. The euro then becomes
    // 9.18 and the yen 1500.00.
    switch (rule) {
    case PriceBox::Rouble:
        b.rouble = twoDecimals(b.rouble);
        break;
    case PriceBox::Dollar:
        b.dollar = twoDecimals(b.dollar);
        b.rouble = product2(b.dollar, rates.dollar);
        break;
    case PriceBox::Euro:
        b.euro = twoDecimals(b.euro);
        b.rouble = product2(b.euro, rates.euro);
        break;
    case PriceBox::Yen:
        b.yen = twoDecimals(b.yen);
        b.rouble = timesYen2(b.yen, rates.yenPer100);
        break;
    default:
        break;
    }
    // The box that set off the rule keeps its own value instead of being recomputed from the
    // rounded rouble price.
    if (rule != PriceBox::Dollar)
        b.dollar = quotient2(b.rouble, rates.dollar);
    if (rule != PriceBox::Euro)
        b.euro = quotient2(b.rouble, rates.euro);
    if (rule != PriceBox::Yen)
        b.yen = perYen2(b.rouble, rates.yenPer100);

    // Each sum is its price times the quantity, rounded on its own, so one sum need not equal
    // another sum times a rate.
    b.sums = {product2(b.rouble, b.quantity), product2(b.dollar, b.quantity), product2(b.euro, b.quantity),
              product2(b.yen, b.quantity)};
    return b;
}

} // namespace mv
