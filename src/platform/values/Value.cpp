/*
 * DateTime keeps whole seconds since 1970-01-01 and converts to QDate and QTime through Julian
 * days and floor division, so moments before the epoch fall on the right day. The ISO (yyyy-mm-dd
 * hh:mm:ss) and Russian (d.m.yyyy hh:mm) parsers share templated digit readers that work on char
 * and char16_t alike, and both end in make(), which checks the calendar. Value's conversions visit
 * its variant and pick a rule per stored type. compareValues orders values first by kind (null,
 * numbers, dates, texts) and only then by content, using exact scaled integers for numbers and a
 * per-thread Russian collator for texts.
 */
#include "platform/values/Value.h"

#include "platform/values/CivilDate.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

constexpr std::int64_t SecsPerDay = 86400;
// Adding a day count since 1970-01-01 to it gives the Julian day that QDate works with.
constexpr std::int64_t JulianDayOfEpoch = 2440588; // 1970-01-01

// Quotient rounded towards minus infinity: floorDiv(-1, 86400) is -1, not 0, so one second before
// the epoch lands on 1969-12-31.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
constexpr bool isLeap(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1..12; make() checks the month before calling this.
constexpr unsigned daysInMonth(std::int64_t y, unsigned m) {
    constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Reads exactly `count` decimal digits.
template <typename Ch> bool digits(const Ch *&p, const Ch *end, int count, int &out) {
    // On failure `p` is left where it was; it advances only when all `count` characters are
    // digits.
    if (end - p < count)
        return false;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    p += count;
    out = v;
    return true;
}

// Reads one or two decimal digits.
template <typename Ch> bool shortNumber(const Ch *&p, const Ch *end, int &out) {
    if (p == end || p[0] < '0' || p[0] > '9')
        return false;
    // Two digits when two are there, so "5.3" and "05.03" both read; a third digit is left to the
    // caller, whose dot check then fails.
    if (end - p >= 2 && p[1] >= '0' && p[1] <= '9')
        return digits(p, end, 2, out);
    return digits(p, end, 1, out);
}

std::optional<DateTime> make(int y, int m, int d, int hh, int mm, int ss) {
    // The month test runs first, so daysInMonth never sees a month outside 1..12; hours, minutes
    // and seconds come from digit readers and are never negative, so only upper bounds are
    // checked. For example, 2023-02-29 fails because February 2023 has 28 days.
    if (m < 1 || m > 12 || d < 1 || d > static_cast<int>(daysInMonth(y, static_cast<unsigned>(m))) ||
        hh > 23 || mm > 59 || ss > 59)
        return std::nullopt;
    const std::int64_t days = daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
    return DateTime::fromSecondsSinceEpoch(days * SecsPerDay + std::int64_t{hh} * 3600 +
                                           std::int64_t{mm} * 60 + ss);
}

// "hh:mm", "hh:mm:ss", optionally followed by fractions of a second, which
// are dropped: values carry whole seconds.
template <typename Ch>
bool timeOfDay(const Ch *&p, const Ch *end, int &hh, int &mm, int &ss, bool secondsRequired) {
    // Hours and minutes take exactly two digits each, so "9:05" is refused.
    if (!digits(p, end, 2, hh) || p == end || *p != ':')
        return false;
    ++p;
    if (!digits(p, end, 2, mm))
        return false;
    ss = 0;
    if (p != end && *p == ':') {
        ++p;
        if (!digits(p, end, 2, ss))
            return false;
        // At least one digit must follow the dot; the digits are skipped, not rounded, so
        // 12:00:59.9 reads as 12:00:59.
        if (p != end && *p == '.') {
            ++p;
            const Ch *start = p;
            while (p != end && *p >= '0' && *p <= '9')
                ++p;
            if (p == start)
                return false;
        }
    } else if (secondsRequired) {
        return false;
    }
    return true;
}

template <typename Ch> std::optional<DateTime> parseIso(const Ch *p, const Ch *end) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    // The year takes exactly four digits and the month and day exactly two, joined by '-'.
    if (!digits(p, end, 4, y) || p == end || *p != '-')
        return std::nullopt;
    ++p;
    if (!digits(p, end, 2, m) || p == end || *p != '-')
        return std::nullopt;
    ++p;
    if (!digits(p, end, 2, d))
        return std::nullopt;
    if (p != end) {
        // The time may follow one ' ' or 'T'; the p != end check below then refuses any trailing
        // text, such as a zone suffix.
        if (*p != ' ' && *p != 'T')
            return std::nullopt;
        ++p;
        if (!timeOfDay(p, end, hh, mm, ss, false) || p != end)
            return std::nullopt;
    }
    return make(y, m, d, hh, mm, ss);
}

// Two digits of `v`, which must be 0..99.
void put2(char16_t *out, int v) {
    out[0] = static_cast<char16_t>(u'0' + v / 10);
    out[1] = static_cast<char16_t>(u'0' + v % 10);
}

// Last four digits of the year with leading zeros, e.g. year 987 gives "0987".
void put4(char16_t *out, std::int64_t y) {
    out[0] = static_cast<char16_t>(u'0' + (y / 1000) % 10);
    out[1] = static_cast<char16_t>(u'0' + (y / 100) % 10);
    out[2] = static_cast<char16_t>(u'0' + (y / 10) % 10);
    out[3] = static_cast<char16_t>(u'0' + y % 10);
}

// Order across kinds: null, then every numeric kind, then dates (index 5), then texts; values of
// different rank never compare by content.
int kindRank(const Value::Storage &s) {
    switch (s.index()) {
    case 0:
        return 0; // null
    case 1:
    case 2:
    case 3:
    case 4:
        return 1; // numbers of every kind compare with each other
    case 5:
        return 2;
    default:
        return 3;
    }
}

// Uses only operator<, so two doubles where either is NaN compare as equal.
template <typename T> int sign(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Exact for integers, Yes/No and money; only doubles fall back to binary
// comparison.
int compareNumbers(const Value &a, const Value &b) {
    if (a.isDouble() || b.isDouble())
        return sign(a.toDouble(), b.toDouble());
    // Money raw units are ten-thousandths, so integers and Yes/No are scaled by Money::Scale in
    // 128 bits, where no int64 times 10000 overflows; e.g. integer 3 becomes 30000 and ranks above
    // money 2.5 at 25000.
    auto scaled = [](const Value &v) -> __int128 {
        if (v.isMoney())
            return std::get<Money>(v.storage()).raw();
        if (v.isBool())
            return std::get<bool>(v.storage()) ? Money::Scale : 0;
        return static_cast<__int128>(std::get<std::int64_t>(v.storage())) * Money::Scale;
    };
    return sign(scaled(a), scaled(b));
}

} // namespace

QString fieldTypeName(FieldType type) {
    switch (type) {
    case FieldType::AutoNumber:
        return u"AutoNumber"_s;
    case FieldType::Long:
        return u"Long"_s;
    case FieldType::Byte:
        return u"Byte"_s;
    case FieldType::Bool:
        return u"YesNo"_s;
    case FieldType::Money:
        return u"Currency"_s;
    case FieldType::DateTime:
        return u"Date"_s;
    case FieldType::Text:
        return u"Text"_s;
    case FieldType::Double:
        return u"Double"_s;
    }
    // Reached only for a value outside the listed enumerators.
    return QString();
}

DateTime::DateTime(QDate date, QTime time) {
    // An invalid date leaves the default value; an invalid time counts as midnight, and
    // milliseconds are dropped: 1970-01-02 12:00:00.750 gives 86400 + 43200 = 129600 seconds.
    if (!date.isValid())
        return;
    secs_ = (date.toJulianDay() - JulianDayOfEpoch) * SecsPerDay +
            (time.isValid() ? time.msecsSinceStartOfDay() / 1000 : 0);
}

std::optional<DateTime> DateTime::fromIso(const QString &text) {
    // The UTF-16 units are read as char16_t so the same template parser serves this overload and
    // the 8-bit one; the text is not trimmed.
    const auto *p = reinterpret_cast<const char16_t *>(text.constData());
    return parseIso(p, p + text.size());
}

std::optional<DateTime> DateTime::fromIso(const char *text, int length) {
    if (!text || length < 0)
        return std::nullopt;
    return parseIso(text, text + length);
}

std::optional<DateTime> DateTime::fromRussian(const QString &text) {
    // Trimmed first; accepts a one- or two-digit day and month and a four-digit year, e.g.
    // "5.3.2024" or "05.03.2024 14:30".
    const QString t = text.trimmed();
    const auto *p = reinterpret_cast<const char16_t *>(t.constData());
    const auto *end = p + t.size();
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    if (!shortNumber(p, end, d) || p == end || *p != u'.')
        return std::nullopt;
    ++p;
    if (!shortNumber(p, end, m) || p == end || *p != u'.')
        return std::nullopt;
    ++p;
    if (!digits(p, end, 4, y))
        return std::nullopt;
    if (p != end) {
        // At least one space must separate the time, and any further spaces are skipped.
        if (*p != u' ')
            return std::nullopt;
        while (p != end && *p == u' ')
            ++p;
        if (!timeOfDay(p, end, hh, mm, ss, false) || p != end)
            return std::nullopt;
    }
    return make(y, m, d, hh, mm, ss);
}

QDate DateTime::date() const {
    return QDate::fromJulianDay(JulianDayOfEpoch + floorDiv(secs_, SecsPerDay));
}

QTime DateTime::time() const {
    // The remainder is always 0..86399: for secs_ -1 the day is -1 and s is -1 + 86400 = 86399,
    // i.e. 23:59:59.
    const std::int64_t s = secs_ - floorDiv(secs_, SecsPerDay) * SecsPerDay;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(s * 1000));
}

QString DateTime::toIso() const {
    // Always 19 units, "yyyy-mm-dd hh:mm:ss" with a space, a form parseIso reads back.
    const std::int64_t days = floorDiv(secs_, SecsPerDay);
    const auto s = static_cast<int>(secs_ - days * SecsPerDay);
    const CivilDate c = civilFromDays(days);
    // Separators are preset; put2 and put4 only overwrite the digit places.
    char16_t buf[19] = {u'0', u'0', u'0', u'0', u'-', u'0', u'0', u'-', u'0', u'0',
                        u' ', u'0', u'0', u':', u'0', u'0', u':', u'0', u'0'};
    put4(buf, c.year);
    put2(buf + 5, static_cast<int>(c.month));
    put2(buf + 8, static_cast<int>(c.day));
    put2(buf + 11, s / 3600);
    put2(buf + 14, s / 60 % 60);
    put2(buf + 17, s % 60);
    return QString::fromUtf16(buf, 19);
}

QString DateTime::toRussian() const {
    const std::int64_t days = floorDiv(secs_, SecsPerDay);
    const auto s = static_cast<int>(secs_ - days * SecsPerDay);
    const CivilDate c = civilFromDays(days);
    char16_t buf[19] = {u'0', u'0', u'.', u'0', u'0', u'.', u'0', u'0', u'0', u'0',
                        u' ', u'0', u'0', u':', u'0', u'0', u':', u'0', u'0'};
    put2(buf, static_cast<int>(c.day));
    put2(buf + 3, static_cast<int>(c.month));
    put4(buf + 6, c.year);
    // Midnight shows the date alone, "dd.mm.yyyy"; any other time appends " hh:mm:ss", and
    // fromRussian reads both.
    if (s == 0)
        return QString::fromUtf16(buf, 10);
    put2(buf + 11, s / 3600);
    put2(buf + 14, s / 60 % 60);
    put2(buf + 17, s % 60);
    return QString::fromUtf16(buf, 19);
}

bool Value::toBool() const {
    return std::visit(
        [](const auto &v) -> bool {
            using T = std::decay_t<decltype(v)>;
            // Null is false, money and numbers are true when non-zero, and a date is true unless
            // it is exactly the epoch.
            if constexpr (std::is_same_v<T, std::monostate>)
                return false;
            else if constexpr (std::is_same_v<T, bool>)
                return v;
            else if constexpr (std::is_same_v<T, Money>)
                return v.raw() != 0;
            else if constexpr (std::is_same_v<T, DateTime>)
                return v.secondsSinceEpoch() != 0;
            else if constexpr (std::is_same_v<T, QString>) {
                const QString t = v.trimmed();
                // Recognised words are checked first, case-insensitively; other text is true only
                // when it reads as a non-zero number, so "2" is true and "нет" false.
                if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0 ||
                    t.compare(u"yes"_s, Qt::CaseInsensitive) == 0 ||
                    t.compare(u"да"_s, Qt::CaseInsensitive) == 0)
                    return true;
                bool ok = false;
                const double d = t.toDouble(&ok);
                return ok && d != 0;
            } else
                return v != 0;
        },
        v_);
}

std::int64_t Value::toInt() const {
    return std::visit(
        [](const auto &v) -> std::int64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? 1 : 0;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return v;
            else if constexpr (std::is_same_v<T, double>) {
                // Non-finite doubles and those beyond ±9.2e18, just inside the int64 range, give 0
                // instead of an undefined conversion.
                if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
                    return 0;
                return static_cast<std::int64_t>(std::nearbyint(v)); // halves to even
            } else if constexpr (std::is_same_v<T, Money>)
                return divideRoundHalfEven(v.raw(), Money::Scale);
            else if constexpr (std::is_same_v<T, DateTime>)
                return v.secondsSinceEpoch();
            else {
                // Text reads first as a plain integer, then in Money's form rounded halves to
                // even, so "3.5" gives 4 and "2,5" gives 2; anything else gives 0.
                bool ok = false;
                const qlonglong i = v.trimmed().toLongLong(&ok);
                if (ok)
                    return i;
                const auto m = Money::parse(v);
                return m ? divideRoundHalfEven(m->raw(), Money::Scale) : 0;
            }
        },
        v_);
}

double Value::toDouble() const {
    return std::visit(
        [](const auto &v) -> double {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<T, bool>)
                return v ? 1 : 0;
            else if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>)
                return static_cast<double>(v);
            else if constexpr (std::is_same_v<T, Money>)
                return v.toDouble();
            else if constexpr (std::is_same_v<T, DateTime>)
                return static_cast<double>(v.secondsSinceEpoch());
            else {
                QString t = v.trimmed();
                // A comma is taken as the decimal point, so "1,5" gives 1.5; unreadable text gives
                // 0.
                t.replace(QLatin1Char(','), QLatin1Char('.'));
                bool ok = false;
                const double d = t.toDouble(&ok);
                return ok ? d : 0;
            }
        },
        v_);
}

Money Value::toMoney() const {
    // Integers, Yes/No and doubles go through fromUnits and fromDouble, which throw MoneyError
    // when out of range; dates and unreadable text give zero.
    return std::visit(
        [](const auto &v) -> Money {
            using T = std::decay_t<decltype(v)>;
            // The branches are for different types, whatever they return.
            // NOLINTBEGIN(bugprone-branch-clone)
            if constexpr (std::is_same_v<T, std::monostate>)
                return Money();
            else if constexpr (std::is_same_v<T, bool>)
                return Money::fromUnits(v ? 1 : 0);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return Money::fromUnits(v);
            else if constexpr (std::is_same_v<T, double>)
                return Money::fromDouble(v);
            else if constexpr (std::is_same_v<T, Money>)
                return v;
            else if constexpr (std::is_same_v<T, DateTime>)
                return Money();
            else
                return Money::parse(v).value_or(Money());
            // NOLINTEND(bugprone-branch-clone)
        },
        v_);
}

DateTime Value::toDateTime() const {
    if (const auto *d = std::get_if<DateTime>(&v_))
        return *d;
    if (const auto *s = std::get_if<QString>(&v_)) {
        // The Russian form is tried before ISO; fromRussian trims by itself but fromIso(QString)
        // does not, hence trimmed() for the second try. Any other kind gives a default DateTime.
        if (auto d = DateTime::fromRussian(*s))
            return *d;
        if (auto d = DateTime::fromIso(s->trimmed()))
            return *d;
    }
    return DateTime();
}

QDate Value::toDate() const {
    // Same order of tries as toDateTime; an invalid QDate when nothing reads.
    if (const auto *d = std::get_if<DateTime>(&v_))
        return d->date();
    if (const auto *s = std::get_if<QString>(&v_)) {
        if (auto d = DateTime::fromRussian(*s))
            return d->date();
        if (auto d = DateTime::fromIso(s->trimmed()))
            return d->date();
    }
    return QDate();
}

QString Value::toString() const {
    return std::visit(
        [](const auto &v) -> QString {
            using T = std::decay_t<decltype(v)>;
            // Yes/No shows as "True" or "False", doubles in their shortest form that reads back,
            // money always with four decimals (2.5 gives "2.5000") and dates in the Russian form.
            if constexpr (std::is_same_v<T, std::monostate>)
                return QString();
            else if constexpr (std::is_same_v<T, bool>)
                return v ? u"True"_s : u"False"_s;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QString::number(v);
            else if constexpr (std::is_same_v<T, double>)
                return QString::number(v, 'g', QLocale::FloatingPointShortest);
            else if constexpr (std::is_same_v<T, Money>)
                return v.toString(4);
            else if constexpr (std::is_same_v<T, DateTime>)
                return v.toRussian();
            else
                return v;
        },
        v_);
}

const QCollator &russianCollator(bool caseInsensitive) {
    auto makeCollator = [](Qt::CaseSensitivity cs) {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(cs);
        // With numeric mode off, digits compare as characters, so "10" sorts before "9";
        // punctuation counts too.
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    };
    // Built once per thread on first use; the returned reference is to the calling thread's
    // collator.
    thread_local const QCollator insensitive = makeCollator(Qt::CaseInsensitive);
    thread_local const QCollator sensitive = makeCollator(Qt::CaseSensitive);
    return caseInsensitive ? insensitive : sensitive;
}

int compareValues(const Value &a, const Value &b, bool caseInsensitive) {
    const int ka = kindRank(a.storage());
    const int kb = kindRank(b.storage());
    // Kind decides first: a number is below every date, and a date below every text, whatever
    // their contents.
    if (ka != kb)
        return ka < kb ? -1 : 1;
    switch (ka) {
    case 0:
        return 0;
    case 1:
        return compareNumbers(a, b);
    case 2:
        return sign(std::get<DateTime>(a.storage()), std::get<DateTime>(b.storage()));
    default: {
        const int r = russianCollator(caseInsensitive)
                          .compare(std::get<QString>(a.storage()), std::get<QString>(b.storage()));
        // Collator results are reduced to -1, 0 or 1 like the other cases.
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    }
}

} // namespace mv
