/*
 * Turns engine values into the text the server reads as statement parameters, and the server's
 * text back into values: amounts at four decimals, timestamps without zone or fraction,
 * identifiers folded and quoted. describeColumn picks for each result column a Reader and a
 * ColumnDef from its type and modifier. convert then reads a whole result with those readers,
 * turning the leading locator columns into row locators built by makeLocator, which splitLocator
 * takes apart again.
 */
#include "platform/storage/PostgresValues.h"

#include "platform/values/CivilDate.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <variant>

using namespace Qt::StringLiterals;

namespace mv {

namespace pg {

const QString RowChangedMessage = rowChangedMessage();

namespace {

// Formats into a fixed 64-byte buffer and appends only the characters snprintf reports as written.
template <typename... Args> void appendChars(QByteArray &out, const char *fmt, Args... args) {
    std::array<char, 64> buf{};
    const int n = std::snprintf(buf.data(), buf.size(), fmt, args...);
    out.append(buf.data(), n);
}

// Reads exactly count digits, advancing p past each one; at the end of input or at a non-digit it
// returns false, with p left there.
bool readDigits(const char *&p, const char *end, int count, int &out) {
    out = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (p == end || *p < '0' || *p > '9')
            return false;
        out = out * 10 + (*p - '0');
    }
    return true;
}

} // namespace

// Unquoted identifiers fold to lower case on the server (ASCII letters only).
QString foldName(const QString &name) {
    QString folded = name;
    for (QChar &c : folded) {
        // Only A to Z are lowered; other letters, such as Cyrillic ones, are kept as they are.
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

// The folded name, quoted, so that no name can change what a statement does.
QString quoteName(const QString &name) {
    QString folded = foldName(name);
    // Embedded quotes are doubled, so a"b becomes "a""b".
    folded.replace(u'"', u"\"\""_s);
    return u'"' + folded + u'"';
}

QByteArray dateTimeText(const DateTime &dt) {
    const std::int64_t secs = dt.secondsSinceEpoch();
    // Division truncates toward zero, so a negative time is moved back a day: secs = -1 gives days
    // -1 and sod 86399, that is 23:59:59 of the day before the epoch.
    std::int64_t days = secs / 86400;
    std::int64_t sod = secs % 86400;
    if (sod < 0) {
        sod += 86400;
        --days;
    }
    const CivilDate c = civilFromDays(days);
    QByteArray out;
    const bool bc = c.year <= 0; // the server writes year 0 as 1 BC
    // Year -1 is written as 0002 BC and year 0 as 0001 BC, the counting parseTimestamp undoes.
    appendChars(out, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(bc ? 1 - c.year : c.year),
                c.month, c.day, static_cast<int>(sod / 3600), static_cast<int>(sod / 60 % 60),
                static_cast<int>(sod % 60));
    if (bc)
        out += " BC";
    return out;
}

QByteArray moneyText(Money m) {
    const std::int64_t raw = m.raw();
    // Negating in unsigned arithmetic keeps the most negative raw value from overflowing; raw
    // -12345 gives "-1.2345".
    const std::uint64_t magnitude =
        raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    QByteArray out;
    appendChars(out, "%s%llu.%04llu", raw < 0 ? "-" : "", static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
    return out;
}

QByteArray doubleText(double d) {
    // NaN and the infinities are spelled as the server's float8 input accepts them.
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> buf{};
    // std::to_chars writes the shortest text that reads back to the same double.
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), d);
    return QByteArray(buf.data(), static_cast<int>(r.ptr - buf.data()));
}

QByteArray int64Text(std::int64_t i) {
    // 24 bytes hold the 20 characters of the most negative int64.
    std::array<char, 24> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), i);
    return QByteArray(buf.data(), static_cast<int>(r.ptr - buf.data()));
}

// Reads "digits[.digits]" with an optional sign into ten-thousandths,
// rounding further decimals halves to even; nullopt when out of range.
std::optional<Money> parseNumeric(const char *p, const char *end) {
    // An empty or sign-only text reads as zero.
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    // The digits accumulate in 128 bits, so the check against the int64 limit runs before anything
    // overflows, even after four decimals are appended.
    constexpr __int128 Limit = std::numeric_limits<std::int64_t>::max();
    __int128 raw = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        raw = raw * 10 + (*p - '0');
        if (raw > Limit)
            return std::nullopt;
    }
    int decimals = 0;
    int firstDropped = 0;
    bool tail = false;
    if (p != end && *p == '.') {
        for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
            const int digit = *p - '0';
            if (decimals < 4)
                raw = raw * 10 + digit;
            else if (decimals == 4)
                firstDropped = digit;
            else if (digit != 0)
                tail = true;
            ++decimals;
        }
    }
    if (p != end)
        return std::nullopt; // NaN, exponent or garbage
    // Fewer than four decimals are padded: "1.5" gives raw 15, then 15000.
    for (int i = decimals; i < 4; ++i)
        raw *= 10;
    // Halves go to even: "12.34565" keeps 123456 and drops a 5 with nothing after it, so the even
    // raw stays (12.3456); "12.34575" keeps odd 123457 and rounds to 123458.
    if (firstDropped > 5 || (firstDropped == 5 && (tail || (raw & 1) != 0)))
        ++raw;
    if (raw > Limit)
        return std::nullopt;
    return Money::fromRaw(static_cast<std::int64_t>(negative ? -raw : raw));
}

// "yyyy-mm-dd[ hh:mm:ss[.ffffff]][+zz[:zz]][ BC]" as the server writes it in
// the ISO date style; fractions of a second are dropped, a zone offset is
// ignored (the wall-clock time of the session is what is shown).
std::optional<DateTime> parseTimestamp(const char *p, const char *end) {
    std::int64_t year = 0;
    int yearDigits = 0;
    // Four or more year digits are accepted, so years past 9999 parse too.
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++yearDigits)
        year = year * 10 + (*p - '0');
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (yearDigits < 4 || p == end || *p++ != '-' || !readDigits(p, end, 2, month) || p == end ||
        *p++ != '-' || !readDigits(p, end, 2, day))
        return std::nullopt;
    // A space followed by a digit starts the time of day; a space followed by 'B' is the BC suffix
    // of a bare date, which is left for the check below.
    if (p != end && *p == ' ' && end - p > 3 && p[1] >= '0' && p[1] <= '9') {
        ++p;
        if (!readDigits(p, end, 2, hour) || p == end || *p++ != ':' || !readDigits(p, end, 2, minute) ||
            p == end || *p++ != ':' || !readDigits(p, end, 2, second))
            return std::nullopt;
        if (p != end && *p == '.') {
            for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
            }
        }
        if (p != end && (*p == '+' || *p == '-')) {
            for (++p; p != end && ((*p >= '0' && *p <= '9') || *p == ':'); ++p) {
            }
        }
    }
    if (end - p == 3 && std::memcmp(p, " BC", 3) == 0) {
        // BC years count back from year 1: 44 BC becomes year -43, matching dateTimeText.
        year = 1 - year;
        p = end;
    }
    // The day is checked only against 1..31, not against its month, and daysFromCivil receives it
    // as read; a date without a time gets midnight.
    if (p != end || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return DateTime::fromSecondsSinceEpoch(days * 86400 + std::int64_t{hour} * 3600 +
                                           std::int64_t{minute} * 60 + second);
}

// Int2 reads as Byte, Int4 and Int8 as Long, and any type not listed here reads as text.
ResultColumn describeColumn(Oid type, int typmod) {
    switch (type) {
    case BoolOid:
        return {Reader::Bool, {{}, FieldType::Bool, 0}};
    case Int2Oid:
        return {Reader::Int, {{}, FieldType::Byte, 0}};
    case Int4Oid:
    case Int8Oid:
        return {Reader::Int, {{}, FieldType::Long, 0}};
    case NumericOid:
        return {Reader::Money, {{}, FieldType::Money, 0}};
    case Float4Oid:
    case Float8Oid:
        return {Reader::Double, {{}, FieldType::Double, 0}};
    case DateOid:
    case TimestampOid:
    case TimestamptzOid:
        return {Reader::DateTime, {{}, FieldType::DateTime, 0}};
    case VarcharOid:
    case BpcharOid:
        // For varchar and bpchar the modifier carries the declared length plus 4, so varchar(50)
        // gives 54 and width 50; an unlimited column has -1 and gets width 0.
        return {Reader::Text, {{}, FieldType::Text, typmod >= 4 ? typmod - 4 : 0}};
    default:
        return {Reader::Text, {{}, FieldType::Text, 0}};
    }
}

Value makeLocator(const char *ctid, const char *xmin) {
    // The locator text is "ctid@xmin"; splitLocator cuts it at the first '@'.
    return Value(QString::fromLatin1(ctid) + u'@' + QString::fromLatin1(xmin));
}

std::pair<QByteArray, QByteArray> splitLocator(const Value &locator) {
    const QString text = locator.isText() ? std::get<QString>(locator.storage()) : QString();
    const qsizetype at = text.indexOf(u'@');
    // A value that is not text, has no '@' or starts with one is reported as a row that changed,
    // not as a bad argument.
    if (at <= 0)
        throw DatabaseError(DatabaseError::Kind::RowChanged, RowChangedMessage);
    return {text.left(at).toLatin1(), text.mid(at + 1).toLatin1()};
}

} // namespace pg

using namespace pg;

ResultSet PostgresDatabase::convert(pg_result *res, int leadingLocatorColumns,
                                    const std::vector<QString> &aliases) {
    ResultSet out;
    const int fieldCount = PQnfields(res);
    const int rowCount = PQntuples(res);
    std::vector<Reader> readers;
    readers.reserve(fieldCount);
    out.columns.reserve(fieldCount);
    // Fields before leadingLocatorColumns are not described, so readers[c] and columns[c] belong
    // to field c + leadingLocatorColumns.
    for (int f = leadingLocatorColumns; f < fieldCount; ++f) {
        ResultColumn col = describeColumn(PQftype(res, f), PQfmod(res, f));
        const QString name = QString::fromUtf8(PQfname(res, f));
        col.def.name = canonicalName(name);
        // An alias that matches the server's name case-insensitively gives the column its own
        // spelling instead of canonicalName's.
        for (const QString &alias : aliases) {
            if (alias.compare(name, Qt::CaseInsensitive) == 0) {
                col.def.name = alias;
                break;
            }
        }
        // Only int4 identity columns become AutoNumber; an int8 identity column stays Long.
        if (col.def.type == FieldType::Long && PQftype(res, f) == Int4Oid &&
            isIdentityColumn(PQftable(res, f), PQftablecol(res, f)))
            col.def.type = FieldType::AutoNumber;
        readers.push_back(col.reader);
        out.columns.push_back(std::move(col.def));
    }
    out.rows.resize(rowCount);
    if (leadingLocatorColumns > 0)
        out.locators.reserve(rowCount);
    const int columnCount = fieldCount - leadingLocatorColumns;
    for (int r = 0; r < rowCount; ++r) {
        if (leadingLocatorColumns > 0)
            out.locators.push_back(makeLocator(PQgetvalue(res, r, 0), PQgetvalue(res, r, 1)));
        std::vector<Value> &row = out.rows[r];
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            const int f = c + leadingLocatorColumns;
            if (PQgetisnull(res, r, f)) {
                row.emplace_back();
                continue;
            }
            const char *p = PQgetvalue(res, r, f);
            const char *end = p + PQgetlength(res, r, f);
            switch (readers[c]) {
            case Reader::Bool:
                // The server writes booleans as 't' or 'f'.
                row.emplace_back(*p == 't');
                break;
            case Reader::Int: {
                std::int64_t i = 0;
                // A text from_chars cannot read leaves i at 0.
                std::from_chars(p, end, i);
                row.emplace_back(i);
                break;
            }
            case Reader::Money: {
                // Reading never fails: what an amount cannot hold (a NUMERIC
                // beyond its range, a computed sum) comes back as a number.
                if (const std::optional<Money> m = parseNumeric(p, end))
                    row.emplace_back(*m);
                else if (std::strcmp(p, "NaN") == 0)
                    row.emplace_back();
                else
                    row.emplace_back(std::strtod(p, nullptr));
                break;
            }
            case Reader::Double: {
                double d = 0;
                if (std::from_chars(p, end, d).ec != std::errc())
                    d = std::strtod(p, nullptr); // "Infinity", "NaN"
                row.emplace_back(d);
                break;
            }
            case Reader::DateTime: {
                const std::optional<DateTime> dt = parseTimestamp(p, end);
                if (dt)
                    row.emplace_back(*dt);
                else
                    row.emplace_back(); // infinity reads as empty
                break;
            }
            case Reader::Text:
                row.emplace_back(QString::fromUtf8(p, end - p));
                break;
            }
        }
    }
    return out;
}

} // namespace mv
