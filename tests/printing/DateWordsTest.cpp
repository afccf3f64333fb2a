/*
 * Checks the helpers that write a date out in Russian words. DateInWords builds a full phrase: an
 * ordinal day, the month in the genitive and an ordinal year. DateToWords returns the same pieces
 * as separate fields. MainDateLine builds a one-line greeting from the weekday, the nominative
 * month and the day as digits. Parameterised cases cover ordinary dates and the edges of the range
 * written in words. Plain tests cover each field, the year texts 2000 to 2010, rejection of an
 * invalid date and every weekday name.
 */
#include "rules/DateWords.h"

#include "platform/values/Error.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// One test parameter: the date passed in and the exact phrase expected. The phrase stays a
// char16_t literal and becomes a QString only inside the test.
struct DateCase {
    QDate date;
    const char16_t *text;
};

// gtest finds this overload by argument-dependent lookup and uses it to name a failing parameter.
// Only the ISO date is printed, e.g. 2008-01-01, so the label carries no Cyrillic text.
void PrintTo(const DateCase &c, std::ostream *os) {
    *os << c.date.toString(Qt::ISODate).toStdString();
}

class DateInWordsTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(DateInWordsTest, WritesPhrase) {
    // Both sides are turned into std::string so that gtest prints a mismatch as readable UTF-8 on
    // both sides.
    EXPECT_EQ(DateInWords(GetParam().date).toStdString(), QString::fromUtf16(GetParam().text).toStdString());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Examples, DateInWordsTest, ::testing::Values(
    DateCase{QDate(2008, 1, 1), u"Первое января две тысячи восьмого года"},
    DateCase{QDate(2007, 12, 25), u"Двадцать пятое декабря две тысячи седьмого года"},
    DateCase{QDate(2010, 12, 31), u"Тридцать первое декабря две тысячи десятого года"},
    DateCase{QDate(2000, 1, 1), u"Первое января двухтысячного года"},
    DateCase{QDate(2004, 5, 24), u"Двадцать четвертое мая две тысячи четвертого года"},
    DateCase{QDate(2009, 3, 3), u"Третье марта две тысячи девятого года"},
    DateCase{QDate(2003, 8, 20), u"Двадцатое августа две тысячи третьего года"}));
// clang-format on

// Every year from 1900 to 2099 is written in words, others in digits.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Years, DateInWordsTest, ::testing::Values(
    DateCase{QDate(2011, 2, 14), u"Четырнадцатое февраля две тысячи одиннадцатого года"},
    DateCase{QDate(2020, 6, 12), u"Двенадцатое июня две тысячи двадцатого года"},
    DateCase{QDate(2026, 4, 30), u"Тридцатое апреля две тысячи двадцать шестого года"},
    DateCase{QDate(2040, 7, 7), u"Седьмое июля две тысячи сорокового года"},
    DateCase{QDate(2053, 9, 2), u"Второе сентября две тысячи пятьдесят третьего года"},
    DateCase{QDate(2099, 11, 19), u"Девятнадцатое ноября две тысячи девяносто девятого года"},
    DateCase{QDate(1900, 10, 10), u"Десятое октября тысяча девятисотого года"},
    DateCase{QDate(1901, 1, 11), u"Одиннадцатое января тысяча девятьсот первого года"},
    DateCase{QDate(1945, 5, 9), u"Девятое мая тысяча девятьсот сорок пятого года"},
    DateCase{QDate(1980, 7, 19), u"Девятнадцатое июля тысяча девятьсот восьмидесятого года"},
    DateCase{QDate(1999, 12, 31), u"Тридцать первое декабря тысяча девятьсот девяносто девятого года"},
    DateCase{QDate(1899, 12, 31), u"Тридцать первое декабря 1899 года"},
    DateCase{QDate(2100, 1, 1), u"Первое января 2100 года"}));
// clang-format on

TEST(DateToWords, FillsEveryField) {
    // 1 January 2008 was a Tuesday, which fixes DayName. MonthName is the nominative form, while
    // MonthNameGen is the genitive form the phrase uses.
    const DateWords w = DateToWords(QDate(2008, 1, 1));
    EXPECT_EQ(w.Day, 1);
    EXPECT_EQ(w.Month, 1);
    EXPECT_EQ(w.Year, 2008);
    EXPECT_EQ(w.DayName, u"Вторник"_s);
    EXPECT_EQ(w.MonthName, u"Январь"_s);
    EXPECT_EQ(w.MonthNameGen, u"января"_s);
    EXPECT_EQ(w.DayText, u"Первое"_s);
    EXPECT_EQ(w.YearText, u"две тысячи восьмого"_s);
}

TEST(DateToWords, KeepsYearTextsOf2000To2010) {
    // Indexed by year minus 2000. Entry 0, for 2000, is one fused word; entries 1 to 10 share the
    // two-word thousand prefix followed by an ordinal.
    const char16_t *expected[] = {u"двухтысячного",       u"две тысячи первого",    u"две тысячи второго",
                                  u"две тысячи третьего", u"две тысячи четвертого", u"две тысячи пятого",
                                  u"две тысячи шестого",  u"две тысячи седьмого",   u"две тысячи восьмого",
                                  u"две тысячи девятого", u"две тысячи десятого"};
    int year = 2000;
    for (const char16_t *text : expected) {
        // A fixed 15 June means each call differs only in its year, which advances by one per
        // entry.
        EXPECT_EQ(DateToWords(QDate(year, 6, 15)).YearText.toStdString(),
                  QString::fromUtf16(text).toStdString());
        ++year;
    }
}

TEST(DateToWords, RefusesInvalidDate) {
    // A default-constructed QDate is invalid, and DateToWords must throw Error for it rather than
    // return any text.
    EXPECT_THROW(DateToWords(QDate()), Error);
}

// 6 January 2008 is a Sunday: the week from it runs through every weekday name.
TEST(MainDateLine, NamesEachWeekdayFromSunday) {
    const char16_t *expected[] = {
        u"Сегодня Воскресенье, месяц Январь, число 6", u"Сегодня Понедельник, месяц Январь, число 7",
        u"Сегодня Вторник, месяц Январь, число 8",     u"Сегодня Среда, месяц Январь, число 9",
        u"Сегодня Четверг, месяц Январь, число 10",    u"Сегодня Пятница, месяц Январь, число 11",
        u"Сегодня Суббота, месяц Январь, число 12"};
    QDate day(2008, 1, 6);
    for (const char16_t *line : expected) {
        EXPECT_EQ(MainDateLine(day).toStdString(), QString::fromUtf16(line).toStdString());
        // Stepping one day at a time over seven consecutive days makes each weekday name come up
        // exactly once, in order.
        day = day.addDays(1);
    }
}

TEST(MainDateLine, UsesNominativeMonth) {
    // 1 September 2026 is a Tuesday. The month appears in the nominative here, unlike the genitive
    // that DateInWords uses.
    EXPECT_EQ(MainDateLine(QDate(2026, 9, 1)), u"Сегодня Вторник, месяц Сентябрь, число 1"_s);
}

} // namespace
} // namespace mv
