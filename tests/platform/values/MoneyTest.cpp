/*
 * Checks the fixed-point amount type and the free roundHalfEven function. An amount is held as an
 * integer count of ten-thousandths, so raw 120000 is 12. Parsing, formatting, arithmetic and
 * conversion from double are driven by case tables, and each of these paths rounds a fifth decimal
 * or beyond half to even rather than half up. Results outside the int64 range and division by zero
 * raise MoneyError instead of wrapping. One test holds roundHalfEven to the same answers that
 * fromDouble gives.
 */
#include "platform/values/Money.h"
#include "platform/values/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// One parse expectation: the text and the raw ten-thousandths it must yield, or nullopt when the
// text must be refused.
struct ParseCase {
    const char16_t *text;
    std::optional<std::int64_t> raw;
};

class MoneyParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(MoneyParse, ParsesOrRefuses) {
    const auto &c = GetParam();
    const auto m = Money::parse(QString::fromUtf16(c.text));
    // Presence is asserted first, so the dereference below runs only for texts that parsed, and a
    // mismatch ends the case there.
    ASSERT_EQ(m.has_value(), c.raw.has_value()) << QString::fromUtf16(c.text).toStdString();
    if (c.raw) {
        EXPECT_EQ(m->raw(), *c.raw) << QString::fromUtf16(c.text).toStdString();
    }
}

// Both a point and a comma are accepted as separators, surrounding spaces are trimmed, and a sign
// or a missing integer or fraction part is allowed. For rounding, 0.00015 is 1.5 ten-thousandths
// and goes to the even 2, and 0.00025 is 2.5 and also goes to 2. 0.000250001 is past the half and
// gives 3, and 1.99995 is 19999.5 and gives 20000. The int64 limits parse exactly, while one step
// past them, grouping spaces, exponents and letters are refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyParse,
    ::testing::Values(ParseCase{u"0", 0}, ParseCase{u"12", 120000}, ParseCase{u"12.5", 125000},
                      ParseCase{u"12,5", 125000}, ParseCase{u"  -3,25 ", -32500},
                      ParseCase{u"+1.0001", 10001}, ParseCase{u".5", 5000}, ParseCase{u"7.", 70000},
                      // fifth decimal rounds, halves to even
                      ParseCase{u"0.00005", 0}, ParseCase{u"0.00015", 2}, ParseCase{u"0.00025", 2},
                      ParseCase{u"0.000250001", 3}, ParseCase{u"0.00004999", 0}, ParseCase{u"-0.00015", -2},
                      ParseCase{u"1.99995", 20000}, ParseCase{u"922337203685477.5807", INT64_MAX},
                      ParseCase{u"-922337203685477.5808", INT64_MIN},
                      // refused
                      ParseCase{u"", std::nullopt}, ParseCase{u"-", std::nullopt},
                      ParseCase{u".", std::nullopt}, ParseCase{u"1.2.3", std::nullopt},
                      ParseCase{u"1 000", std::nullopt}, ParseCase{u"12a", std::nullopt},
                      ParseCase{u"1e3", std::nullopt}, ParseCase{u"922337203685477.5808", std::nullopt},
                      ParseCase{u"99999999999999999999999", std::nullopt}));

// A raw amount, the number of decimals to show, and the text expected with a comma separator.
struct MoneyFormatCase {
    std::int64_t raw;
    int decimals;
    const char16_t *text;
};

class MoneyFormat : public ::testing::TestWithParam<MoneyFormatCase> {};

TEST_P(MoneyFormat, FormatsRoundedHalvesToEven) {
    const auto &c = GetParam();
    EXPECT_EQ(Money::fromRaw(c.raw).toString(c.decimals, QLatin1Char(',')), QString::fromUtf16(c.text));
}

// The four stored decimals are rounded to the requested count half to even. Raw 12350 is 1.2350:
// the dropped 50 is an exact half and 123 is odd, so it shows 1,24, while raw 12250 shows 1,22.
// Raw -49 rounds to zero and prints with no minus sign, but -51 keeps it as -0,01. With no
// decimals, 2.5 becomes 2 and 3.5 becomes 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyFormat,
    ::testing::Values(MoneyFormatCase{0, 2, u"0,00"}, MoneyFormatCase{125000, 2, u"12,50"},
                      MoneyFormatCase{12345, 4, u"1,2345"}, MoneyFormatCase{12350, 2, u"1,24"},
                      MoneyFormatCase{12250, 2, u"1,22"}, MoneyFormatCase{12251, 2, u"1,23"},
                      MoneyFormatCase{-12250, 2, u"-1,22"}, MoneyFormatCase{-49, 2, u"0,00"},
                      MoneyFormatCase{-51, 2, u"-0,01"}, MoneyFormatCase{25000, 0, u"2"},
                      MoneyFormatCase{35000, 0, u"4"},
                      MoneyFormatCase{INT64_MIN, 4, u"-922337203685477,5808"},
                      MoneyFormatCase{INT64_MAX, 4, u"922337203685477,5807"}));

TEST(Money, DefaultSeparatorIsPointWithFourDecimals) {
    // Called without arguments, toString shows all four decimals with a point, so raw -5 keeps its
    // sign as -0.0005.
    EXPECT_EQ(Money::fromRaw(-5).toString(), u"-0.0005"_s);
}

// Two operand texts, an operator character and the expected result text; all three texts go
// through Money::parse.
struct ArithCase {
    const char16_t *a;
    char op;
    const char16_t *b;
    const char16_t *result;
};

class MoneyArithmetic : public ::testing::TestWithParam<ArithCase> {};

TEST_P(MoneyArithmetic, RoundsHalvesToEvenAtFourDecimals) {
    const auto &c = GetParam();
    const Money a = *Money::parse(QString::fromUtf16(c.a));
    const Money b = *Money::parse(QString::fromUtf16(c.b));
    // Any operator character other than '*', '/' or '+' is taken as subtraction.
    const Money r = c.op == '*' ? a * b : c.op == '/' ? a / b : c.op == '+' ? a + b : a - b;
    EXPECT_EQ(r, *Money::parse(QString::fromUtf16(c.result)))
        << QString::fromUtf16(c.a).toStdString() << c.op << QString::fromUtf16(c.b).toStdString() << " = "
        << r.toString().toStdString();
}

// Products and quotients round to four decimals half to even. 0.0005 × 0.5 is 2.5 ten-thousandths
// and gives 0.0002, and 0.0007 × 0.5 is 3.5 and gives 0.0004. -0.0003 × 0.5 is -1.5 and gives
// -0.0002, so the rule is symmetric about zero. 27.4567 / 100 is 0.274567 and rounds to 0.2746,
// and 2 / -3 gives -0.6667.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyArithmetic,
    ::testing::Values(ArithCase{u"3", '*', u"1.5", u"4.5"}, ArithCase{u"0.0001", '*', u"0.5", u"0"},
                      ArithCase{u"0.0003", '*', u"0.5", u"0.0002"},
                      ArithCase{u"0.0005", '*', u"0.5", u"0.0002"},
                      ArithCase{u"0.0007", '*', u"0.5", u"0.0004"},
                      ArithCase{u"-0.0003", '*', u"0.5", u"-0.0002"},
                      ArithCase{u"1.2345", '*', u"1.2345", u"1.524"}, // 1.52399025
                      ArithCase{u"1000", '/', u"30", u"33.3333"}, ArithCase{u"1000", '/', u"40", u"25"},
                      ArithCase{u"27.4567", '/', u"100", u"0.2746"}, ArithCase{u"0.0001", '/', u"2", u"0"},
                      ArithCase{u"0.0003", '/', u"2", u"0.0002"}, ArithCase{u"-1", '/', u"3", u"-0.3333"},
                      ArithCase{u"2", '/', u"-3", u"-0.6667"}, ArithCase{u"0.1", '+', u"0.2", u"0.3"},
                      ArithCase{u"0.1", '-', u"0.3", u"-0.2"},
                      // a large quantity × price still fits: the product is formed in 128 bits
                      ArithCase{u"900000000", '*', u"1000000", u"900000000000000"}));

TEST(Money, DivisionByZeroThrows) {
    // The default-constructed amount serves as the zero divisor here, beside a zero plain integer;
    // both must throw.
    EXPECT_THROW(Money::fromUnits(1) / Money(), MoneyError);
    EXPECT_THROW(Money::fromUnits(1) / std::int64_t{0}, MoneyError);
}

TEST(Money, OverflowThrowsInsteadOfWrapping) {
    const Money max = Money::fromRaw(INT64_MAX);
    EXPECT_THROW(max + Money::fromRaw(1), MoneyError);
    EXPECT_THROW(-max - Money::fromRaw(2), MoneyError);
    EXPECT_THROW(-Money::fromRaw(INT64_MIN), MoneyError);
    EXPECT_THROW(max * Money::fromUnits(2), MoneyError);
    EXPECT_THROW(max * std::int64_t{2}, MoneyError);
    // fromUnits scales by 10000, so INT64_MAX / 1000 units overflows during the scaling even
    // though the unit count itself fits.
    EXPECT_THROW(Money::fromUnits(INT64_MAX / 1000), MoneyError);
    EXPECT_THROW(Money::fromDouble(1e20), MoneyError);
    // Up to the end of the range a double converts; just beyond it, not.
    EXPECT_EQ(Money::fromDouble(922337203685477.0), Money::fromUnits(922337203685477));
    // The raw value -9223372036854775000 still lies inside the range. 922337203685477.625 would
    // need raw 9223372036854776250, which is past INT64_MAX, so it throws.
    EXPECT_EQ(Money::fromDouble(-922337203685477.5), Money::fromRaw(-9223372036854775000));
    EXPECT_THROW(Money::fromDouble(922337203685477.625), MoneyError);
    EXPECT_THROW(Money::fromDouble(std::numeric_limits<double>::quiet_NaN()), MoneyError);
}

// fromDouble rounds the shortest decimal form of the double, not its binary value. 1.23455 reads
// as 12345.5 ten-thousandths and goes to the even 12346, while 1.23445 reads as 12344.5 and goes
// to 12344. A tiny value such as 1e-300 becomes 0.
TEST(Money, FromDoubleRoundsTheDecimalFormHalvesToEven) {
    EXPECT_EQ(Money::fromDouble(1.23455).raw(), 12346); // not 1.234549999... in binary
    EXPECT_EQ(Money::fromDouble(1.23445).raw(), 12344);
    EXPECT_EQ(Money::fromDouble(-0.00015).raw(), -2);
    EXPECT_EQ(Money::fromDouble(33.333333).raw(), 333333);
    EXPECT_EQ(Money::fromDouble(1e-300).raw(), 0);
    EXPECT_EQ(Money::fromDouble(123456789012.5).raw(), 1234567890125000);
}

// The rule the storage engines apply to what a statement computes: the same
// as the amounts' own, including where the decimal form is an exact half.
TEST(Money, RoundHalfEvenAgreesWithTheAmounts) {
    // A value, the number of decimals and the expected double. The table includes edge counts:
    // 0.00005 at -3 decimals gives 0, 0.5 at 40 decimals stays 0.5, and 1e300 at four decimals
    // comes back unchanged.
    const struct {
        double value;
        int decimals;
        double expected;
    } cases[] = {
        {0.00005, 4, 0.0},       {0.00015, 4, 0.0002},  {-0.00025, 4, -0.0002},
        {0.00035, 4, 0.0004},    {1.23455, 4, 1.2346},  {1.23445, 4, 1.2344},
        {33.333333, 4, 33.3333}, {9.99995, 4, 10.0},    {-9.99995, 4, -10.0},
        {2.5, 0, 2.0},           {3.5, 0, 4.0},         {-2.5, 0, -2.0},
        {0.125, 2, 0.12},        {0.12500001, 2, 0.13}, {1156.25, 4, 1156.25},
        {7.0, 4, 7.0},           {1e-300, 4, 0.0},      {123456789012.5, 0, 123456789012.0},
        {1e300, 4, 1e300},       {0.00005, -3, 0.0},    {0.5, 40, 0.5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " to " + std::to_string(c.decimals));
        EXPECT_EQ(roundHalfEven(c.value, c.decimals), c.expected);
        // The cross-check with fromDouble is limited to four decimals, the precision an amount
        // holds, and to magnitudes below 1e14, which fromDouble accepts; 1e300 would throw there.
        if (c.decimals == 4 && std::fabs(c.value) < 1e14) {
            EXPECT_EQ(Money::fromDouble(roundHalfEven(c.value, 4)), Money::fromDouble(c.value));
        }
    }
    // roundHalfEven passes NaN through as NaN, whereas fromDouble throws on it.
    EXPECT_TRUE(std::isnan(roundHalfEven(std::numeric_limits<double>::quiet_NaN(), 4)));
}

TEST(Money, WholeUnitsTruncateTowardsZero) {
    // wholeUnits truncates, so raw -19999 (-1.9999) gives -1. Value::toInt instead rounds half to
    // even.
    EXPECT_EQ(Money::fromRaw(-19999).wholeUnits(), -1);
    EXPECT_EQ(Money::fromRaw(19999).wholeUnits(), 1);
}

} // namespace
} // namespace mv
