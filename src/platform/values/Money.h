#pragma once

#include "platform/values/Error.h"

#include <QString>

#include <compare>
#include <cstdint>
#include <optional>

namespace mv {

// Exact fixed-point amount with four decimal places, stored as a 64-bit
// count of ten-thousandths. Used for prices, sums and goods quantities.
// Every operation that has to drop digits rounds to the nearest value,
// halves to the even neighbour.
class Money {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Money() = default;

    static constexpr Money fromRaw(std::int64_t tenThousandths) {
        Money m;
        m.raw_ = tenThousandths;
        return m;
    }
    // Throws MoneyError (out of range) when `whole` does not fit.
    static constexpr Money fromUnits(std::int64_t whole) {
        if (whole > INT64_MAX / Scale || whole < INT64_MIN / Scale)
            throw MoneyError(MoneyError::Kind::OutOfRange);
        return fromRaw(whole * Scale);
    }
    // Nearest representable amount, halves to even, judged on the shortest
    // decimal form of `value` (so 0.00005 rounds like the text "0.00005").
    // Non-finite or out-of-range values throw MoneyError (out of range).
    static Money fromDouble(double value);
    // Accepts an optional sign, digits and "." or "," as the decimal separator;
    // digits beyond the fourth decimal are rounded (halves to even).
    // Blanks around the number are ignored; anything else gives nullopt.
    static std::optional<Money> parse(const QString &text);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / Scale; }
    // Whole units, truncated towards zero.
    constexpr std::int64_t wholeUnits() const { return raw_ / Scale; }

    // Fixed notation with the given number of decimals (0..4), rounded halves
    // to even, using `decimalPoint` between the parts.
    QString toString(int decimals = 4, QChar decimalPoint = QLatin1Char('.')) const;

    // Results outside the 64-bit range throw MoneyError rather than
    // wrapping round into a wrong amount.
    Money operator-() const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    // Product of two amounts (quantity × price), rounded halves to even.
    Money operator*(Money o) const;
    Money operator*(std::int64_t factor) const;
    // Quotient rounded halves to even; division by zero throws MoneyError.
    Money operator/(Money o) const;
    Money operator/(std::int64_t divisor) const;

    // NOLINTNEXTLINE(modernize-use-nullptr): the checker misreads the defaulted comparison
    constexpr auto operator<=>(const Money &) const = default;

private:
    std::int64_t raw_ = 0;
};

// Rounds numerator/denominator to the nearest integer, halves to even.
// Throws MoneyError for a zero denominator and when the result does not
// fit in 64 bits.
std::int64_t divideRoundHalfEven(__int128 numerator, __int128 denominator);

} // namespace mv
