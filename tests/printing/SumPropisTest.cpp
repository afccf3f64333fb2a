/*
 * Checks SumToWords, which turns a Money amount into Russian words for the roubles, followed by
 * two kopeck digits and the kopeck noun that agrees with them. Each SumCase pairs a raw amount in
 * ten-thousandths of a rouble with the full text expected back. The parameterised suites cover the
 * number groups, the kopeck endings, milliards up to the last amount below a trillion, and
 * negative sums. A separate test checks that an amount of a trillion roubles or more, of either
 * sign, throws Error.
 */
#include "rules/SumPropis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// One expected result: the amount as Money::fromRaw takes it, and the exact text SumToWords must
// return for it.
struct SumCase {
    std::int64_t raw; // ten-thousandths of a rouble
    const char16_t *text;
};

// Lets gtest name a failing case by the amount as Money prints it, rather than by the raw bytes of
// the struct.
void PrintTo(const SumCase &c, std::ostream *os) {
    *os << Money::fromRaw(c.raw).toString().toStdString();
}

class SumToWordsTest : public ::testing::TestWithParam<SumCase> {};

// Both sides are compared as std::string so that gtest can print both texts when they differ.
TEST_P(SumToWordsTest, WritesAmount) {
    EXPECT_EQ(SumToWords(Money::fromRaw(GetParam().raw)).toStdString(),
              QString::fromUtf16(GetParam().text).toStdString());
}

// Whole roubles are written as multiples of R, and the raw remainder below R holds the kopecks, of
// which only the first two decimals count. For example, 12345600 raw is 1234 roubles and 5600
// ten-thousandths, written as 56 kopecks. 99 raw is below one kopeck, so it prints as 00, and when
// negative it prints without a sign.
constexpr std::int64_t R = Money::Scale; // one rouble

// clang-format off
INSTANTIATE_TEST_SUITE_P(Groups, SumToWordsTest, ::testing::Values(
    SumCase{0, u"Ноль рублей 00 копеек"},
    SumCase{1 * R, u"Один рубль 00 копеек"},
    SumCase{15 * R, u"Пятнадцать рублей 00 копеек"},
    SumCase{111 * R, u"Сто одиннадцать рублей 00 копеек"},
    SumCase{222 * R, u"Двести двадцать два рубля 00 копеек"},
    SumCase{12345600, u"Одна тысяча двести тридцать четыре рубля 56 копеек"},
    SumCase{3004 * R, u"Три тысячи четыре рубля 00 копеек"},
    SumCase{11000 * R, u"Одиннадцать тысяч рублей 00 копеек"},
    SumCase{21000 * R, u"Двадцать одна тысяча рублей 00 копеек"},
    SumCase{40000 * R, u"Сорок тысяч рублей 00 копеек"},
    SumCase{100000 * R, u"Сто тысяч рублей 00 копеек"},
    SumCase{1001001 * R + 100, u"Один миллион одна тысяча один рубль 01 копейка"},
    SumCase{2002002 * R, u"Два миллиона две тысячи два рубля 00 копеек"},
    SumCase{5000112 * R, u"Пять миллионов сто двенадцать рублей 00 копеек"},
    SumCase{10000000 * R, u"Десять миллионов рублей 00 копеек"},
    SumCase{12345678 * R + 9000, u"Двенадцать миллионов триста сорок пять тысяч шестьсот семьдесят восемь рублей 90 копеек"},
    SumCase{100000000 * R, u"Сто миллионов рублей 00 копеек"},
    SumCase{999999999 * R + 9999, u"Девятьсот девяносто девять миллионов девятьсот девяносто девять "
            u"тысяч девятьсот девяносто девять рублей 99 копеек"}));
// clang-format on

// Kopecks are cut after the second decimal and take the noun of their last digits.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Kopecks, SumToWordsTest, ::testing::Values(
    SumCase{5000, u"Ноль рублей 50 копеек"},
    SumCase{100, u"Ноль рублей 01 копейка"},
    SumCase{300, u"Ноль рублей 03 копейки"},
    SumCase{400, u"Ноль рублей 04 копейки"},
    SumCase{500, u"Ноль рублей 05 копеек"},
    SumCase{1000, u"Ноль рублей 10 копеек"},
    SumCase{1100, u"Ноль рублей 11 копеек"},
    SumCase{1200, u"Ноль рублей 12 копеек"},
    SumCase{1400, u"Ноль рублей 14 копеек"},
    SumCase{2100, u"Ноль рублей 21 копейка"},
    SumCase{2200, u"Ноль рублей 22 копейки"},
    SumCase{9100, u"Ноль рублей 91 копейка"},
    SumCase{9400, u"Ноль рублей 94 копейки"},
    SumCase{9500, u"Ноль рублей 95 копеек"},
    SumCase{99, u"Ноль рублей 00 копеек"},
    SumCase{10 * R + 9990, u"Десять рублей 99 копеек"},
    SumCase{2 * R + 1999, u"Два рубля 19 копеек"}));
// clang-format on

// Milliards are written like millions, up to the last amount below a trillion.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Milliards, SumToWordsTest, ::testing::Values(
    SumCase{1000000000 * R, u"Один миллиард рублей 00 копеек"},
    SumCase{2000000000 * R, u"Два миллиарда рублей 00 копеек"},
    SumCase{5000000001 * R, u"Пять миллиардов один рубль 00 копеек"},
    SumCase{11000000000 * R, u"Одиннадцать миллиардов рублей 00 копеек"},
    SumCase{21001002003 * R, u"Двадцать один миллиард один миллион две тысячи три рубля 00 копеек"},
    SumCase{999999999999 * R + 9999, u"Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
            u"девятьсот девяносто девять тысяч девятьсот девяносто девять рублей 99 копеек"}));
// clang-format on

// A negative amount is "Минус" and the words of its size; one that shows as
// zero after the cut has no sign.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Negative, SumToWordsTest, ::testing::Values(
    SumCase{-1 * R, u"Минус один рубль 00 копеек"},
    SumCase{-5000, u"Минус ноль рублей 50 копеек"},
    SumCase{-21000 * R, u"Минус двадцать одна тысяча рублей 00 копеек"},
    SumCase{-99, u"Ноль рублей 00 копеек"},
    SumCase{-(999999999999 * R + 9999), u"Минус девятьсот девяносто девять миллиардов девятьсот девяносто девять "
            u"миллионов девятьсот девяносто девять тысяч девятьсот девяносто девять "
            u"рублей 99 копеек"}));
// clang-format on

TEST(SumToWords, RefusesAmountsFromATrillion) {
    // A trillion roubles in raw units is the first amount refused. The int64 limits are checked
    // alongside it, so the largest magnitudes of both signs must also end in Error rather than in
    // text.
    constexpr std::int64_t trillion = 1000000000000 * R;
    for (const std::int64_t raw : {trillion, -trillion, std::numeric_limits<std::int64_t>::max(),
                                   std::numeric_limits<std::int64_t>::min()}) {
        // SumToWords must throw Error for each amount; the raw value is streamed so that a failure
        // names it.
        EXPECT_THROW(SumToWords(Money::fromRaw(raw)), Error) << raw;
    }
}

} // namespace
} // namespace mv
