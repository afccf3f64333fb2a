/*
 * Turns a QDate into Russian words. DateToWords validates the date and fills every DateWords field
 * from fixed word tables, and DateInWords and MainDateLine assemble their phrases from that
 * result. The tables are function-local statics, built on first use and shared by all later calls.
 * A year is spelled as a genitive ordinal by joining a thousands prefix with ordinalGen of its
 * last two digits.
 */
#include "rules/DateWords.h"

#include "platform/values/Error.h"
#include <array>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Sunday first, as the weekday numbering of the date line has it.
const std::array<QString, 7> &weekdays() {
    static const std::array<QString, 7> words = {
        u"Воскресенье"_s, u"Понедельник"_s, u"Вторник"_s, u"Среда"_s,
        u"Четверг"_s,     u"Пятница"_s,     u"Суббота"_s,
    };
    return words;
}

const std::array<QString, 12> &monthsNominative() {
    static const std::array<QString, 12> words = {
        u"Январь"_s, u"Февраль"_s, u"Март"_s,     u"Апрель"_s,  u"Май"_s,    u"Июнь"_s,
        u"Июль"_s,   u"Август"_s,  u"Сентябрь"_s, u"Октябрь"_s, u"Ноябрь"_s, u"Декабрь"_s,
    };
    return words;
}

const std::array<QString, 12> &monthsGenitive() {
    static const std::array<QString, 12> words = {
        u"января"_s, u"февраля"_s, u"марта"_s,    u"апреля"_s,  u"мая"_s,    u"июня"_s,
        u"июля"_s,   u"августа"_s, u"сентября"_s, u"октября"_s, u"ноября"_s, u"декабря"_s,
    };
    return words;
}

const std::array<QString, 31> &dayOrdinals() {
    static const std::array<QString, 31> words = {
        u"Первое"_s,
        u"Второе"_s,
        u"Третье"_s,
        u"Четвертое"_s,
        u"Пятое"_s,
        u"Шестое"_s,
        u"Седьмое"_s,
        u"Восьмое"_s,
        u"Девятое"_s,
        u"Десятое"_s,
        u"Одиннадцатое"_s,
        u"Двенадцатое"_s,
        u"Тринадцатое"_s,
        u"Четырнадцатое"_s,
        u"Пятнадцатое"_s,
        u"Шестнадцатое"_s,
        u"Семнадцатое"_s,
        u"Восемнадцатое"_s,
        u"Девятнадцатое"_s,
        u"Двадцатое"_s,
        u"Двадцать первое"_s,
        u"Двадцать второе"_s,
        u"Двадцать третье"_s,
        u"Двадцать четвертое"_s,
        u"Двадцать пятое"_s,
        u"Двадцать шестое"_s,
        u"Двадцать седьмое"_s,
        u"Двадцать восьмое"_s,
        u"Двадцать девятое"_s,
        u"Тридцатое"_s,
        u"Тридцать первое"_s,
    };
    return words;
}

// Genitive ordinals ("of the ...th") of 1-19, index 0 unused.
const std::array<QString, 20> &ordinalUnitsGen() {
    static const std::array<QString, 20> words = {
        QString(),         u"первого"_s,       u"второго"_s,      u"третьего"_s,       u"четвертого"_s,
        u"пятого"_s,       u"шестого"_s,       u"седьмого"_s,     u"восьмого"_s,       u"девятого"_s,
        u"десятого"_s,     u"одиннадцатого"_s, u"двенадцатого"_s, u"тринадцатого"_s,   u"четырнадцатого"_s,
        u"пятнадцатого"_s, u"шестнадцатого"_s, u"семнадцатого"_s, u"восемнадцатого"_s, u"девятнадцатого"_s,
    };
    return words;
}

// Tens 2-9: the cardinal (inside a compound ordinal) and the genitive
// ordinal (a round number of tens).
const std::array<QString, 10> &tensCardinal() {
    static const std::array<QString, 10> words = {
        QString(),      QString(),       u"двадцать"_s,  u"тридцать"_s,    u"сорок"_s,
        u"пятьдесят"_s, u"шестьдесят"_s, u"семьдесят"_s, u"восемьдесят"_s, u"девяносто"_s,
    };
    return words;
}

const std::array<QString, 10> &tensOrdinalGen() {
    static const std::array<QString, 10> words = {
        QString(),         QString(),          u"двадцатого"_s,   u"тридцатого"_s,     u"сорокового"_s,
        u"пятидесятого"_s, u"шестидесятого"_s, u"семидесятого"_s, u"восьмидесятого"_s, u"девяностого"_s,
    };
    return words;
}

// Genitive ordinal of 1-99.
QString ordinalGen(int n) {
    // This covers 1-19 directly. ordinalGen is never reached with 0, because yearText handles the
    // round years 1900 and 2000 itself.
    if (n < 20)
        return ordinalUnitsGen()[n];
    // A round ten such as 40 takes its own genitive ordinal, here from index 4.
    if (n % 10 == 0)
        return tensOrdinalGen()[n / 10];
    // Otherwise the tens word stays a plain cardinal and only the unit is ordinal: 23 gives the
    // tens word for 2, a space, then the unit word for 3.
    return tensCardinal()[n / 10] + QLatin1Char(' ') + ordinalUnitsGen()[n % 10];
}

// The year as a genitive ordinal for 1900-2099; other years in digits, as
// no print-out has needed them in words.
QString yearText(int year) {
    // The round years are handled first, since ordinalGen has no word for 0.
    if (year == 2000)
        return u"двухтысячного"_s;
    if (year == 1900)
        return u"тысяча девятисотого"_s;
    // For example, 2007 passes 7 to ordinalGen, and 1985 passes 85, which becomes the tens word
    // for 8 followed by the unit word for 5.
    if (year > 2000 && year <= 2099)
        return u"две тысячи "_s + ordinalGen(year - 2000);
    if (year > 1900 && year < 2000)
        return u"тысяча девятьсот "_s + ordinalGen(year - 1900);
    return QString::number(year);
}

} // namespace

DateWords DateToWords(QDate date) {
    // The date is checked before any table lookup, so month and day are within range for the
    // zero-based indexes below.
    if (!date.isValid())
        throw Error(u"Недопустимая дата: записать ее словами нельзя."_s);
    DateWords w;
    w.Day = date.day();
    w.Month = date.month();
    w.Year = date.year();
    // QDate counts Monday as 1 and Sunday as 7.
    w.DayName = weekdays()[date.dayOfWeek() % 7];
    w.MonthName = monthsNominative()[w.Month - 1];
    w.MonthNameGen = monthsGenitive()[w.Month - 1];
    // A day of 25 reads index 24 of the 31 neuter ordinals.
    w.DayText = dayOrdinals()[w.Day - 1];
    w.YearText = yearText(w.Year);
    return w;
}

QString DateInWords(QDate date) {
    const DateWords w = DateToWords(date);
    // All the parts come from DateToWords, so an invalid date throws here as well.
    return w.DayText + QLatin1Char(' ') + w.MonthNameGen + QLatin1Char(' ') + w.YearText + u" года"_s;
}

QString MainDateLine(QDate date) {
    const DateWords w = DateToWords(date);
    // The day is printed in digits here, not as its ordinal word.
    return u"Сегодня "_s + w.DayName + u", месяц "_s + w.MonthName + u", число "_s + QString::number(w.Day);
}

} // namespace mv
