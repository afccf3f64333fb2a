/*
 * Checks the date-time type and the variant Value built on it. DateTime parses ISO text given
 * either as a byte pointer with a length or as a QString, and the two entry points must agree on
 * every case. It also parses the Russian day.month.year form and formats back in both styles.
 * Value conversions among text, integers, amounts, doubles, booleans and dates are spot-checked.
 * compareValues is run in both argument orders against a Russian ordering that ignores case unless
 * told otherwise.
 */
#include "platform/values/Value.h"

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// An ISO text and its seconds since 1970-01-01 00:00:00, or nullopt when the text must be refused.
struct IsoCase {
    std::string text;
    std::optional<std::int64_t> secs;
};

class DateTimeIso : public ::testing::TestWithParam<IsoCase> {};

TEST_P(DateTimeIso, ParsesFromBytesAndText) {
    const auto &c = GetParam();
    // The byte overload is given an explicit length, so the text needs no terminator.
    const auto fromBytes = DateTime::fromIso(c.text.data(), static_cast<int>(c.text.size()));
    const auto fromText = DateTime::fromIso(QString::fromStdString(c.text));
    ASSERT_EQ(fromBytes.has_value(), c.secs.has_value()) << c.text;
    ASSERT_EQ(fromText.has_value(), c.secs.has_value()) << c.text;
    if (c.secs) {
        EXPECT_EQ(fromBytes->secondsSinceEpoch(), *c.secs) << c.text;
        EXPECT_EQ(fromText->secondsSinceEpoch(), *c.secs) << c.text;
    }
}

// Seconds and the T separator are optional, and fractional seconds are dropped, so the .750 case
// yields the same second as the plain one. Dates before 1970 give negative seconds. 1900-02-29 is
// refused because 1900 is a century year not divisible by 400. Hour 24, a single-digit month,
// trailing characters and the dotted form are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeIso,
    ::testing::Values(IsoCase{"1970-01-01", 0}, IsoCase{"1970-01-01 00:00:01", 1},
                      IsoCase{"1969-12-31 23:59:59", -1}, IsoCase{"2000-02-29", 951782400},
                      IsoCase{"2024-03-15T10:20:30", 1710498030},
                      IsoCase{"2024-03-15 10:20:30.750", 1710498030}, IsoCase{"2024-03-15 10:20", 1710498000},
                      IsoCase{"1899-12-30", -2209161600}, IsoCase{"1900-02-29", std::nullopt},
                      IsoCase{"2023-02-29", std::nullopt}, IsoCase{"2024-13-01", std::nullopt},
                      IsoCase{"2024-04-31", std::nullopt}, IsoCase{"2024-01-01 24:00:00", std::nullopt},
                      IsoCase{"2024-1-01", std::nullopt}, IsoCase{"2024-01-01x", std::nullopt},
                      IsoCase{"", std::nullopt}, IsoCase{"15.03.2024", std::nullopt}));

struct RussianCase {
    const char16_t *text;
    const char *iso; // nullptr: refused
};

class DateTimeRussian : public ::testing::TestWithParam<RussianCase> {};

TEST_P(DateTimeRussian, Parses) {
    const auto &c = GetParam();
    const auto d = DateTime::fromRussian(QString::fromUtf16(c.text));
    ASSERT_EQ(d.has_value(), c.iso != nullptr) << QString::fromUtf16(c.text).toStdString();
    if (c.iso) {
        EXPECT_EQ(d->toIso(), QString::fromLatin1(c.iso));
    }
}

// A single-digit day or month and surrounding spaces are accepted. A two-digit year, slashes, and
// separators without digits are refused. toIso always prints the time, so a plain date reads as
// midnight.
INSTANTIATE_TEST_SUITE_P(Cases, DateTimeRussian,
                         ::testing::Values(RussianCase{u"15.03.2024", "2024-03-15 00:00:00"},
                                           RussianCase{u" 5.3.2024 ", "2024-03-05 00:00:00"},
                                           RussianCase{u"29.02.2024 13:05", "2024-02-29 13:05:00"},
                                           RussianCase{u"31.12.1999 23:59:59", "1999-12-31 23:59:59"},
                                           RussianCase{u"29.02.2023", nullptr},
                                           RussianCase{u"15.03.24", nullptr},
                                           RussianCase{u"15/03/2024", nullptr},
                                           RussianCase{u"  .  .    ", nullptr}, RussianCase{u"", nullptr}));

TEST(DateTime, FormatsAndRoundTripsThroughQDate) {
    const DateTime d(QDate(1965, 7, 4), QTime(8, 9, 10));
    EXPECT_EQ(d.toIso(), u"1965-07-04 08:09:10"_s);
    EXPECT_EQ(d.toRussian(), u"04.07.1965 08:09:10"_s);
    EXPECT_EQ(d.date(), QDate(1965, 7, 4));
    EXPECT_EQ(d.time(), QTime(8, 9, 10));
    // A DateTime built from a date alone prints no time in the Russian form, although toIso gives
    // 00:00:00 for it.
    EXPECT_EQ(DateTime(QDate(2024, 1, 31)).toRussian(), u"31.01.2024"_s);
    EXPECT_LT(DateTime(QDate(1969, 12, 31)), DateTime(QDate(1970, 1, 1)));
}

TEST(Value, InvalidDateIsNull) {
    // A Value made from an invalid QDate is null, and a null Value converts back to an invalid
    // QDate.
    EXPECT_TRUE(Value(QDate()).isNull());
    EXPECT_FALSE(Value().toDate().isValid());
}

TEST(Value, Conversions) {
    // Text accepts a comma as the decimal separator and both date forms. An amount converted to an
    // integer rounds half to even, so 2.5 gives 2 and 3.5 gives 4. Booleans print as True, dates
    // in the Russian form, and a null Value as a null QString.
    EXPECT_EQ(Value(u"12,5"_s).toMoney(), Money::fromRaw(125000));
    EXPECT_EQ(Value(std::int64_t{7}).toMoney(), Money::fromUnits(7));
    EXPECT_EQ(Value(Money::fromRaw(25000)).toInt(), 2); // 2.5 → 2, halves to even
    EXPECT_EQ(Value(Money::fromRaw(35000)).toInt(), 4);
    EXPECT_EQ(Value(u" 42 "_s).toInt(), 42);
    EXPECT_DOUBLE_EQ(Value(u"1,25"_s).toDouble(), 1.25);
    EXPECT_EQ(Value(u"01.02.2003"_s).toDate(), QDate(2003, 2, 1));
    EXPECT_EQ(Value(u"2003-02-01"_s).toDate(), QDate(2003, 2, 1));
    EXPECT_TRUE(Value(u"True"_s).toBool());
    EXPECT_FALSE(Value(u"0"_s).toBool());
    EXPECT_EQ(Value(Money::fromRaw(12345)).toString(), u"1.2345"_s);
    EXPECT_EQ(Value(true).toString(), u"True"_s);
    EXPECT_EQ(Value(QDate(2003, 2, 1)).toString(), u"01.02.2003"_s);
    EXPECT_EQ(Value().toString(), QString());
    EXPECT_EQ(Value(0.1).toString(), u"0.1"_s);
}

// Two values and the sign compareValues must return for them; the test also swaps them and expects
// the negated result.
struct CompareCase {
    Value a;
    Value b;
    int expected;
};

class CompareValues : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareValues, OrdersAsARussianReaderExpects) {
    const auto &c = GetParam();
    EXPECT_EQ(compareValues(c.a, c.b), c.expected)
        << c.a.toString().toStdString() << " vs " << c.b.toString().toStdString();
    EXPECT_EQ(compareValues(c.b, c.a), -c.expected);
}

// Null sorts before everything, even empty text and negative numbers, and case is ignored by
// default. ё sorts with е, so ёлка precedes жук, but it comes after е when the words otherwise
// match. A proper prefix sorts first, and Cyrillic sorts before Latin. Integers, amounts and
// doubles compare by numeric value, so 2 equals 2.0000 and is below 2.0001.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareValues,
    ::testing::Values(CompareCase{Value(), Value(u""_s), -1},
                      CompareCase{Value(), Value(std::int64_t{-5}), -1}, CompareCase{Value(), Value(), 0},
                      CompareCase{Value(u"иванов"_s), Value(u"Иванов"_s), 0},
                      CompareCase{Value(u"ёлка"_s), Value(u"жук"_s), -1}, // ё sorts with е, before ж
                      CompareCase{Value(u"елка"_s), Value(u"ёлка"_s), -1},
                      CompareCase{Value(u"Ёж"_s), Value(u"ежи"_s), -1},
                      CompareCase{Value(u"яблоко"_s), Value(u"Ящик"_s), -1},
                      CompareCase{Value(u"абак"_s), Value(u"Zebra"_s), -1}, // Russian order: Cyrillic first
                      CompareCase{Value(u"абв"_s), Value(u"абвг"_s), -1},
                      CompareCase{Value(std::int64_t{2}), Value(Money::fromRaw(20001)), -1},
                      CompareCase{Value(std::int64_t{2}), Value(Money::fromUnits(2)), 0},
                      CompareCase{Value(1.5), Value(std::int64_t{1}), 1},
                      CompareCase{Value(QDate(2024, 1, 1)), Value(QDate(2023, 12, 31)), 1}));

TEST(CompareValues, CaseSensitiveOnRequest) {
    // Passing false as the third argument makes the comparison case-sensitive, so words that
    // differ only in capitals no longer compare equal.
    EXPECT_NE(compareValues(Value(u"иванов"_s), Value(u"Иванов"_s), false), 0);
}

} // namespace
} // namespace mv
