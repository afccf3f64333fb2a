/*
 * Turns report values into text according to a ValueFormat. Dates go through a pattern of d, m, y,
 * h, n and s runs with Russian month and weekday names, and numbers and amounts go through Money
 * with a comma as the decimal mark and blanks between thousands. formatValue picks the path, and a
 * value the chosen format cannot read falls back to formatGeneral.
 */
#include "platform/report/ValueFormatting.h"

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv::report {

namespace {

// Indexed by month - 1, so QDate's months 1..12 map to 0..11; the weekday tables are indexed by
// dayOfWeek() - 1, Monday first as QDate counts.
const char16_t *const MonthsGenitive[] = {u"января",   u"февраля", u"марта",  u"апреля",
                                          u"мая",      u"июня",    u"июля",   u"августа",
                                          u"сентября", u"октября", u"ноября", u"декабря"};
const char16_t *const MonthsShort[] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                       u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
const char16_t *const WeekDays[] = {u"понедельник", u"вторник", u"среда",      u"четверг",
                                    u"пятница",     u"суббота", u"воскресенье"};
const char16_t *const WeekDaysShort[] = {u"пн", u"вт", u"ср", u"чт", u"пт", u"сб", u"вс"};

// Pads to two digits with zeros: 7 gives "07", while 12 stays "12".
QString twoDigits(int n) {
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

// Inserts a blank between groups of three digits of the whole part.
QString groupThousands(const QString &number) {
    const qsizetype sign = number.startsWith(u'-') ? 1 : 0;
    // Only the part before the comma is grouped; without a comma the whole string is.
    qsizetype end = number.indexOf(u',');
    if (end < 0)
        end = number.size();
    QString out = number;
    // Inserting from the right keeps the earlier indices valid, and i > sign stops before the
    // first digit: for "-1234567,89", sign is 1 and end is 8, so blanks go in at 5 and then 2,
    // giving "-1 234 567,89".
    for (qsizetype i = end - 3; i > sign; i -= 3)
        out.insert(i, u' ');
    return out;
}

QString formatGeneral(const Value &value) {
    if (value.isMoney())
        return formatMoney(value.toMoney(), 2, false);
    if (value.isDouble()) {
        const double d = value.toDouble();
        // 15 significant digits, with 'g' switching to exponent form at extreme magnitudes; 0.1
        // becomes "0,1".
        QString s = QString::number(d, 'g', 15);
        s.replace(u'.', u',');
        return s;
    }
    if (value.isDateTime())
        return value.toDateTime().toRussian();
    return value.toString();
}

// The value as a number for Money and Number formats; nullopt for text that
// reads as no number.
std::optional<Value> numeric(const Value &value) {
    if (value.isInt() || value.isMoney() || value.isDouble())
        return value;
    if (value.isText()) {
        const QString t = value.toString().trimmed();
        // Text counts as a number only if Money::parse accepts it after trimming; the parsed
        // amount then formats like any Money.
        if (const std::optional<Money> m = Money::parse(t))
            return Value(*m);
    }
    return std::nullopt;
}

QString formatNumber(const Value &number, int decimals, bool thousands) {
    // decimals is clamped to 0..4, the same range formatMoney applies.
    decimals = std::clamp(decimals, 0, 4);
    // The bounds are the int64 limits divided by Money::Scale; integers outside them print as
    // plain digits, with zeros appended for decimals (3 decimals add ",000").
    if (number.isInt() &&
        (number.toInt() > INT64_MAX / Money::Scale || number.toInt() < INT64_MIN / Money::Scale)) {
        // Whole numbers beyond the range of exact amounts are still exact.
        QString s = QString::number(number.toInt());
        if (decimals > 0)
            s += u',' + QString(decimals, u'0');
        return thousands ? groupThousands(s) : s;
    }
    if (!number.isDouble())
        return formatMoney(number.toMoney(), decimals, thousands);
    const double d = number.toDouble();
    try {
        // Doubles go through Money so they round like amounts; if the conversion throws
        // MoneyError, the double itself is printed, in fixed-point when finite and in
        // QString::number's default form for infinity or NaN.
        return formatMoney(Money::fromDouble(d), decimals, thousands);
    } catch (const MoneyError &) {
        QString s = std::isfinite(d) ? QString::number(d, 'f', decimals) : QString::number(d);
        s.replace(u'.', u',');
        return thousands ? groupThousands(s) : s;
    }
}

} // namespace

QString formatMoney(Money value, int decimals, bool thousandsSeparator) {
    QString s = value.toString(std::clamp(decimals, 0, 4), u',');
    return thousandsSeparator ? groupThousands(s) : s;
}

QString formatDate(const DateTime &value, const QString &pattern) {
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    qsizetype i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern[i];
        // Text in single or double quotes is copied without the quotes; an unclosed quote takes
        // the rest of the pattern.
        if (c == u'\'' || c == u'"') {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? pattern.size() : close;
            out += QStringView(pattern).mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const QChar lower = c.toLower();
        // Characters other than the six code letters pass through unchanged, so separators such as
        // "." or ":" need no quoting.
        if (lower != u'd' && lower != u'm' && lower != u'y' && lower != u'h' && lower != u'n' &&
            lower != u's') {
            out += c;
            ++i;
            continue;
        }
        qsizetype run = 1;
        // A run counts consecutive letters regardless of case, so "Dd" is a run of two; the run's
        // length selects the form.
        while (i + run < pattern.size() && pattern[i + run].toLower() == lower)
            ++run;
        i += run;
        switch (lower.unicode()) {
        case u'd':
            // d gives the day, dd the day padded to two digits, ddd the short weekday, and four or
            // more the full weekday name.
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += twoDigits(date.day());
            else if (run == 3)
                out += QStringView(WeekDaysShort[date.dayOfWeek() - 1]);
            else
                out += QStringView(WeekDays[date.dayOfWeek() - 1]);
            break;
        case u'm':
            // m is always the month, since minutes use n; a run of three gives the short name and
            // four or more the genitive name.
            if (run == 1)
                out += QString::number(date.month());
            else if (run == 2)
                out += twoDigits(date.month());
            else if (run == 3)
                out += QStringView(MonthsShort[date.month() - 1]);
            else
                out += QStringView(MonthsGenitive[date.month() - 1]);
            break;
        case u'y':
            // One or two y give the last two digits of the year; three or more give the whole
            // year.
            out += run <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
            break;
        case u'h':
            // h, n and s give hours, minutes and seconds, padded to two digits when repeated:
            // "hh:nn" at 9:05 gives "09:05".
            out += run == 1 ? QString::number(time.hour()) : twoDigits(time.hour());
            break;
        case u'n':
            out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            break;
        // Reached only for s, since every other letter has its own case.
        default:
            out += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
            break;
        }
    }
    return out;
}

QString formatValue(const Value &value, const ValueFormat &format) {
    // A null value prints as empty text whatever the format.
    if (value.isNull())
        return {};
    switch (format.kind) {
    case ValueFormat::Kind::General:
        break;
    case ValueFormat::Kind::Date: {
        std::optional<DateTime> date;
        if (value.isDateTime())
            date = value.toDateTime();
        else if (value.isText())
            date = DateTime::fromRussian(value.toString().trimmed());
        // Text is trimmed and read by DateTime::fromRussian; a missing or invalid date falls
        // through to the general form, and an empty pattern means dd.mm.yyyy.
        if (date && date->date().isValid())
            return formatDate(*date, format.pattern.isEmpty() ? u"dd.mm.yyyy"_s : format.pattern);
        break;
    }
    case ValueFormat::Kind::Money:
    case ValueFormat::Kind::Number:
        if (const std::optional<Value> n = numeric(value))
            return formatNumber(*n, format.decimals, format.thousandsSeparator);
        break;
    }
    return formatGeneral(value);
}

} // namespace mv::report
