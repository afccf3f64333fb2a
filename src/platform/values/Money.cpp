#include "platform/values/Money.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace mv {

namespace {

constexpr __int128 Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr __int128 Int64Min = std::numeric_limits<std::int64_t>::min();

std::int64_t checked(__int128 value) {
    if (value > Int64Max || value < Int64Min)
        throw MoneyError(MoneyError::Kind::OutOfRange);
    return static_cast<std::int64_t>(value);
}

// Digits as ASCII (sign, digits, one optional separator) to ten-thousandths;
// nullopt for anything malformed or out of range.
std::optional<Money> parseAscii(const char16_t *p, const char16_t *end) {
    bool negative = false;
    if (p != end && (*p == u'-' || *p == u'+')) {
        negative = *p == u'-';
        ++p;
    }
    __int128 units = 0;
    int intDigits = 0;
    while (p != end && *p >= u'0' && *p <= u'9') {
        units = units * 10 + (*p - u'0');
        if (units > Int64Max) // keeps the accumulator bounded; range is checked below
            return std::nullopt;
        ++p;
        ++intDigits;
    }
    std::int64_t fraction = 0;
    int fracDigits = 0;
    int firstDropped = -1;    // the fifth decimal, decides the rounding
    bool droppedTail = false; // any non-zero digit after it
    if (p != end && (*p == u'.' || *p == u',')) {
        ++p;
        while (p != end && *p >= u'0' && *p <= u'9') {
            const int digit = *p - u'0';
            if (fracDigits < 4)
                fraction = fraction * 10 + digit;
            else if (fracDigits == 4)
                firstDropped = digit;
            else if (digit != 0)
                droppedTail = true;
            ++fracDigits;
            ++p;
        }
    }
    if (p != end || intDigits + fracDigits == 0)
        return std::nullopt;
    for (int i = fracDigits; i < 4; ++i)
        fraction *= 10;
    __int128 raw = units * Money::Scale + fraction;
    if (firstDropped > 5 || (firstDropped == 5 && (droppedTail || (raw & 1) != 0)))
        ++raw;
    if (negative)
        raw = -raw;
    if (raw > Int64Max || raw < Int64Min)
        return std::nullopt;
    return Money::fromRaw(static_cast<std::int64_t>(raw));
}

} // namespace

std::int64_t divideRoundHalfEven(__int128 numerator, __int128 denominator) {
    if (denominator == 0)
        throw MoneyError(MoneyError::Kind::DivisionByZero);
    // The usual case, amounts times amounts of everyday size, in 64 bits:
    // 128-bit division is a library call and several times slower.
    if (numerator >= Int64Min && numerator <= Int64Max && denominator > 0 && denominator <= Int64Max) {
        const auto n = static_cast<std::int64_t>(numerator);
        const auto d = static_cast<std::int64_t>(denominator);
        std::int64_t q = n / d; // |q| <= |n|; when d >= 2 there is room for the step below
        const std::int64_t r = n % d;
        if (r != 0) {
            const std::uint64_t twiceR = 2 * static_cast<std::uint64_t>(r < 0 ? -r : r);
            const auto absD = static_cast<std::uint64_t>(d);
            if (twiceR > absD || (twiceR == absD && (q & 1) != 0))
                q += n < 0 ? -1 : 1;
        }
        return q;
    }
    __int128 q = numerator / denominator;
    const __int128 r = numerator % denominator;
    if (r != 0) {
        const __int128 twiceR = r < 0 ? -2 * r : 2 * r;
        const __int128 absD = denominator < 0 ? -denominator : denominator;
        const bool negative = (numerator < 0) != (denominator < 0);
        if (twiceR > absD || (twiceR == absD && (q & 1) != 0))
            q += negative ? -1 : 1;
    }
    return checked(q);
}

Money Money::fromDouble(double value) {
    // A coarse bound that keeps the text below short; the exact 64-bit range
    // is checked when the text is read.
    if (!std::isfinite(value) || std::fabs(value) > 9.3e14)
        throw MoneyError(MoneyError::Kind::OutOfRange);
    if (std::fabs(value) < 1e-5) // rounds to zero; keeps the text below short
        return Money();
    // value * Scale lies within a few units in its last place of the exact
    // product of the shortest decimal; unless that is close to a half, both
    // round to the same amount and the text is not needed.
    const double scaled = value * Scale;
    if (std::fabs(scaled) < 0x1p44) {
        const double nearest = std::round(scaled);
        const double margin = std::fabs(scaled) * 0x1p-48;
        if (std::fabs(std::fabs(scaled - nearest) - 0.5) > margin)
            return fromRaw(static_cast<std::int64_t>(nearest));
    }
    // The shortest decimal that reads back as `value` is what the user typed
    // or what a calculation meant; rounding that text avoids binary noise.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (res.ec != std::errc())
        throw MoneyError(MoneyError::Kind::OutOfRange);
    char16_t wide[64];
    int n = 0;
    for (const char *c = buf; c != res.ptr; ++c)
        wide[n++] = static_cast<char16_t>(*c);
    const auto parsed = parseAscii(wide, wide + n);
    if (!parsed)
        throw MoneyError(MoneyError::Kind::OutOfRange);
    return *parsed;
}

std::optional<Money> Money::parse(const QString &text) {
    const QString t = text.trimmed();
    const auto *p = reinterpret_cast<const char16_t *>(t.constData());
    return parseAscii(p, p + t.size());
}

QString Money::toString(int decimals, QChar decimalPoint) const {
    decimals = std::clamp(decimals, 0, 4);
    std::int64_t divisor = 1;
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    const std::int64_t scaled = divideRoundHalfEven(raw_, divisor);
    // Magnitude as unsigned so that the smallest amount formats too.
    const bool negative = scaled < 0;
    const unsigned __int128 magnitude = negative ? -static_cast<__int128>(scaled) : scaled;
    std::uint64_t fracScale = 1;
    for (int i = 0; i < decimals; ++i)
        fracScale *= 10;
    const auto whole = static_cast<std::uint64_t>(magnitude / fracScale);
    const auto frac = static_cast<std::uint64_t>(magnitude % fracScale);
    QString out;
    if (negative)
        out += QLatin1Char('-');
    out += QString::number(whole);
    if (decimals > 0) {
        out += decimalPoint;
        out += QStringLiteral("%1").arg(frac, decimals, 10, QLatin1Char('0'));
    }
    return out;
}

Money Money::operator-() const {
    return fromRaw(checked(-static_cast<__int128>(raw_)));
}

Money Money::operator+(Money o) const {
    return fromRaw(checked(static_cast<__int128>(raw_) + o.raw_));
}

Money Money::operator-(Money o) const {
    return fromRaw(checked(static_cast<__int128>(raw_) - o.raw_));
}

Money Money::operator*(Money o) const {
    return fromRaw(divideRoundHalfEven(static_cast<__int128>(raw_) * o.raw_, Scale));
}

Money Money::operator*(std::int64_t factor) const {
    return fromRaw(checked(static_cast<__int128>(raw_) * factor));
}

Money Money::operator/(Money o) const {
    return fromRaw(divideRoundHalfEven(static_cast<__int128>(raw_) * Scale, o.raw_));
}

Money Money::operator/(std::int64_t divisor) const {
    return fromRaw(divideRoundHalfEven(raw_, divisor));
}

} // namespace mv
