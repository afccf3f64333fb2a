/*
 * Connects the program's data layer to a PostgreSQL server through libpq, turning the
 * application's Jet SQL and row operations into server statements and the server's text results
 * back into values. Each call translates its statement with translateJetSql, binds the parameters
 * as text through Bindings, runs it with run or runScript, and hands the result to check, which
 * turns any server error into a DatabaseError that names the refused column where it can. Results
 * pass through convert, which picks a reader per column from its type. Table definitions and
 * identity columns are cached, and the cache is emptied by any DDL and by any error about a
 * missing table or column. Rows are addressed by a locator made of ctid and xmin, so an update or
 * delete finds nothing once another session has changed the row.
 */
#include "platform/storage/PostgresDatabase.h"

#include "platform/values/CivilDate.h"

#include "platform/storage/JetSql.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <variant>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Type OIDs of the built-in types the engine reads and binds.
constexpr Oid BoolOid = 16;
constexpr Oid Int8Oid = 20;
constexpr Oid Int2Oid = 21;
constexpr Oid Int4Oid = 23;
constexpr Oid TextOid = 25;
constexpr Oid Float4Oid = 700;
constexpr Oid Float8Oid = 701;
constexpr Oid BpcharOid = 1042;
constexpr Oid VarcharOid = 1043;
constexpr Oid DateOid = 1082;
constexpr Oid TimestampOid = 1114;
constexpr Oid TimestamptzOid = 1184;
constexpr Oid NumericOid = 1700;

// Thrown whenever a row located by its ctid and xmin is no longer there, which is how a change or
// delete by another session shows up.
const QString RowChangedMessage = u"Запись изменена или удалена другим пользователем"_s;

// ---------------------------------------------------------------------------
// Names

// Unquoted identifiers fold to lower case on the server (ASCII letters only).
QString foldName(const QString &name) {
    // For example "NoSprav" becomes "nosprav"; letters outside ASCII, such as Cyrillic, are left
    // as they are, as the server leaves them.
    QString folded = name;
    for (QChar &c : folded) {
        if (c.unicode() >= u'A' && c.unicode() <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return folded;
}

// The folded name, quoted, so that no name can change what a statement does.
QString quoteName(const QString &name) {
    // For example Name becomes "name" and a"b becomes "a""b", so the result always reads as a
    // single identifier.
    QString folded = foldName(name);
    folded.replace(u'"', u"\"\""_s);
    return u'"' + folded + u'"';
}

// ---------------------------------------------------------------------------
// URIs and passwords

struct UriParts {
    // The URI with every password text taken out; this is what appears in messages and becomes the
    // database's target name.
    QString redacted;
    QStringList secrets; // password texts as written and decoded, to scrub from messages
};

// Finds the password in the user information (the text after the colon, before the '@') and in any
// "password" query item, and removes both. Only the user name and the other query items are kept,
// in their order. A string without "://" is a key=value connection string and is returned
// unchanged, with no secrets collected.
UriParts splitPassword(const QString &uri) {
    UriParts parts;
    const qsizetype schemeEnd = uri.indexOf(u"://"_s);
    if (schemeEnd < 0) {
        parts.redacted = uri;
        return parts;
    }
    // Both the form as written and its percent-decoded form are collected, because an error
    // message may quote either one.
    auto addSecret = [&parts](const QString &raw) {
        if (raw.isEmpty())
            return;
        parts.secrets << raw;
        const QString decoded = QUrl::fromPercentEncoding(raw.toUtf8());
        if (decoded != raw)
            parts.secrets << decoded;
    };
    const qsizetype authStart = schemeEnd + 3;
    qsizetype pathStart = authStart;
    // A first guess at where the host part ends; it is found again below once the user information
    // is known.
    while (pathStart < uri.size() && uri[pathStart] != u'/' && uri[pathStart] != u'?')
        ++pathStart;
    // libpq ends the user information at the first '@' before the path.
    qsizetype at = authStart;
    // The scan also stops at '/', so an '@' that appears only in the path or query is not taken as
    // the end of the user information.
    while (at < uri.size() && uri[at] != u'@' && uri[at] != u'/')
        ++at;
    QString result = uri.left(authStart);
    qsizetype hostStart = authStart;
    if (at < uri.size() && uri[at] == u'@') {
        const QString userInfo = uri.mid(authStart, at - authStart);
        const qsizetype colon = userInfo.indexOf(u':');
        if (colon >= 0) {
            addSecret(userInfo.mid(colon + 1));
            result += userInfo.left(colon);
        } else {
            result += userInfo;
        }
        result += u'@';
        hostStart = at + 1;
        // A '/' or '?' inside the password would have stopped the first scan too early, so the end
        // of the host part is searched for again from just after the '@'.
        pathStart = std::max(pathStart, hostStart);
        while (pathStart < uri.size() && uri[pathStart] != u'/' && uri[pathStart] != u'?')
            ++pathStart;
    }
    result += uri.mid(hostStart, pathStart - hostStart);
    const QString rest = uri.mid(pathStart);
    const qsizetype question = rest.indexOf(u'?');
    if (question < 0) {
        parts.redacted = result + rest;
        return parts;
    }
    result += rest.left(question);
    QStringList kept;
    // Each item is checked on its own. A key written as "password", in any case or
    // percent-encoded, drops the whole item, and its value is recorded as a secret when it has
    // one.
    const QStringList items = rest.mid(question + 1).split(u'&');
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(u'=');
        const QString key = QUrl::fromPercentEncoding(item.left(eq < 0 ? item.size() : eq).toUtf8());
        if (key.compare(u"password"_s, Qt::CaseInsensitive) == 0) {
            if (eq >= 0)
                addSecret(item.mid(eq + 1));
            continue;
        }
        kept << item;
    }
    // With no items left, the '?' is dropped as well, so no empty query remains.
    if (!kept.isEmpty())
        result += u'?' + kept.join(u'&');
    parts.redacted = result;
    return parts;
}

// Replaces every occurrence of each collected secret with "***", so neither a server message nor a
// libpq message can repeat a password.
QString scrub(QString message, const QStringList &secrets) {
    for (const QString &secret : secrets)
        message.replace(secret, u"***"_s);
    return message.trimmed();
}

// ---------------------------------------------------------------------------
// Values to text and back

template <typename... Args> void appendChars(QByteArray &out, const char *fmt, Args... args) {
    // The formats used here produce at most about 25 characters, such as a full timestamp with "
    // BC" or the widest money text "-922337203685477.5808", so 64 bytes are never cut.
    std::array<char, 64> buf{};
    const int n = std::snprintf(buf.data(), buf.size(), fmt, args...);
    out.append(buf.data(), n);
}

// Splits the seconds into whole days and the seconds of the day, turns the days into a calendar
// date with civilFromDays, and writes the time of day without fractions.
QByteArray dateTimeText(const DateTime &dt) {
    const std::int64_t secs = dt.secondsSinceEpoch();
    std::int64_t days = secs / 86400;
    std::int64_t sod = secs % 86400;
    // The division truncates toward zero, so negative times need a correction. For example, -1
    // second gives days 0 and sod -1, which becomes day -1 at 86399, that is 23:59:59.
    if (sod < 0) {
        sod += 86400;
        --days;
    }
    const CivilDate c = civilFromDays(days);
    QByteArray out;
    // Calendar year 0 is written as 0001 BC and year -43 as 0044 BC, because 1 - year maps the
    // astronomical year to the server's BC year.
    const bool bc = c.year <= 0; // the server writes year 0 as 1 BC
    appendChars(out, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(bc ? 1 - c.year : c.year),
                c.month, c.day, static_cast<int>(sod / 3600), static_cast<int>(sod / 60 % 60),
                static_cast<int>(sod % 60));
    if (bc)
        out += " BC";
    return out;
}

// Money holds ten-thousandths as an integer. Raw -12345 is written "-1.2345" and raw 5 is written
// "0.0005".
QByteArray moneyText(Money m) {
    const std::int64_t raw = m.raw();
    // The sign is removed in unsigned arithmetic, so even the most negative raw value has a
    // magnitude that can be represented.
    const std::uint64_t magnitude =
        raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    QByteArray out;
    appendChars(out, "%s%llu.%04llu", raw < 0 ? "-" : "", static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
    return out;
}

// std::to_chars writes the shortest text that reads back as the same double. NaN and the
// infinities get the spellings the server's float8 input accepts.
QByteArray doubleText(double d) {
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    std::array<char, 64> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), d);
    return QByteArray(buf.data(), static_cast<int>(r.ptr - buf.data()));
}

// 24 bytes hold the 20 characters of the longest int64, including its minus sign.
QByteArray int64Text(std::int64_t i) {
    std::array<char, 24> buf{};
    const auto r = std::to_chars(buf.data(), buf.data() + buf.size(), i);
    return QByteArray(buf.data(), static_cast<int>(r.ptr - buf.data()));
}

// Reads "digits[.digits]" with an optional sign into ten-thousandths,
// rounding further decimals halves to even; nullopt when out of range.
std::optional<Money> parseNumeric(const char *p, const char *end) {
    // The digits are collected as a magnitude and the sign is applied at the end, so "-" and "+"
    // are each handled once, before the first digit.
    bool negative = false;
    if (p != end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    // A 128-bit accumulator lets the check against the int64 limit happen after each digit without
    // the accumulator itself overflowing.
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
            // The first four decimals go into the value. The fifth is kept for rounding, and any
            // nonzero digit after it only records that something lies beyond a half.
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
    // Fewer than four decimals are scaled up. "1.5" reads as 15 and becomes 15000, that is 1.5000.
    for (int i = decimals; i < 4; ++i)
        raw *= 10;
    // Halves round to even. "2.34565" gives 23456 with 5 dropped and nothing after it; 23456 is
    // even, so the value stays 2.3456. "2.34575" gives the odd 23457 and rounds up to 23458.
    // "2.345651" always rounds up.
    if (firstDropped > 5 || (firstDropped == 5 && (tail || (raw & 1) != 0)))
        ++raw;
    // Rounding up can push a value that fit just before it over the limit.
    if (raw > Limit)
        return std::nullopt;
    return Money::fromRaw(static_cast<std::int64_t>(negative ? -raw : raw));
}

// Reads exactly `count` digits and moves `p` past them. On a short or non-digit input it returns
// false with `p` left where reading stopped.
bool readDigits(const char *&p, const char *end, int count, int &out) {
    out = 0;
    for (int i = 0; i < count; ++i, ++p) {
        if (p == end || *p < '0' || *p > '9')
            return false;
        out = out * 10 + (*p - '0');
    }
    return true;
}

// "yyyy-mm-dd[ hh:mm:ss[.ffffff]][+zz[:zz]][ BC]" as the server writes it in
// the ISO date style; fractions of a second are dropped, a zone offset is
// ignored (the wall-clock time of the session is what is shown).
std::optional<DateTime> parseTimestamp(const char *p, const char *end) {
    // The server pads years to at least four digits and writes more for years past 9999, so the
    // year is read up to the first non-digit.
    std::int64_t year = 0;
    int yearDigits = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p, ++yearDigits)
        year = year * 10 + (*p - '0');
    int month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (yearDigits < 4 || p == end || *p++ != '-' || !readDigits(p, end, 2, month) || p == end ||
        *p++ != '-' || !readDigits(p, end, 2, day))
        return std::nullopt;
    // A time part is read only when the space is followed by a digit, so the " BC" suffix of a
    // plain date is not taken for a time.
    if (p != end && *p == ' ' && end - p > 3 && p[1] >= '0' && p[1] <= '9') {
        ++p;
        if (!readDigits(p, end, 2, hour) || p == end || *p++ != ':' || !readDigits(p, end, 2, minute) ||
            p == end || *p++ != ':' || !readDigits(p, end, 2, second))
            return std::nullopt;
        // Fractions of a second are skipped digit by digit.
        if (p != end && *p == '.') {
            for (++p; p != end && *p >= '0' && *p <= '9'; ++p) {
            }
        }
        // The zone offset's digits and colons are skipped the same way, whether it has an hour
        // only or hours and minutes.
        if (p != end && (*p == '+' || *p == '-')) {
            for (++p; p != end && ((*p >= '0' && *p <= '9') || *p == ':'); ++p) {
            }
        }
    }
    // " BC" must be exactly the last three characters. For example, year 44 BC becomes 1 - 44 =
    // -43, matching what dateTimeText writes.
    if (end - p == 3 && std::memcmp(p, " BC", 3) == 0) {
        year = 1 - year;
        p = end;
    }
    // Any text left over, such as "infinity", or a month or day out of range makes the whole value
    // unreadable.
    if (p != end || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return DateTime::fromSecondsSinceEpoch(days * 86400 + hour * 3600 + minute * 60 + second);
}

// How the cells of one result column are turned into values.
enum class Reader { Bool, Int, Money, Double, DateTime, Text };

// What convert needs for one result column: the reader for its cells and the column's definition,
// whose name is filled in later.
struct ResultColumn {
    Reader reader;
    ColumnDef def;
};

// Maps a server type to the program's field type. Every numeric is read as Money, smallint as
// Byte, and integer and bigint as Long.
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
        // For varchar and bpchar the server stores the declared length plus a four-byte header in
        // the type modifier, so VARCHAR(50) reports 54. A modifier of -1 (no length) gives size 0.
        return {Reader::Text, {{}, FieldType::Text, typmod >= 4 ? typmod - 4 : 0}};
    default:
        // Any type not listed here, such as text itself, is read as text with no size.
        return {Reader::Text, {{}, FieldType::Text, 0}};
    }
}

// Names written after AS in a statement, so that result columns come back
// as the statement spells them rather than folded.
std::vector<QString> aliasesOf(const QString &sql) {
    // Scans for the word AS, case-insensitive, at a word boundary and followed by white space, and
    // takes the word after it. For example, "Sum(x) AS Total" gives "Total", and "AS [Total]" or
    // AS "Total" also gives "Total".
    std::vector<QString> aliases;
    const qsizetype n = sql.size();
    // The bound keeps i + 2 inside the text, since "as" and the space after it are read directly.
    for (qsizetype i = 0; i + 3 < n; ++i) {
        // Text inside single quotes is skipped, so an " as " written in a literal yields no alias.
        if (sql[i] == u'\'') { // skip literals
            for (++i; i < n && sql[i] != u'\''; ++i) {
            }
            continue;
        }
        const bool boundaryBefore = i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_');
        if (!boundaryBefore || (sql[i] != u'a' && sql[i] != u'A') ||
            (sql[i + 1] != u's' && sql[i + 1] != u'S') || !sql[i + 2].isSpace())
            continue;
        qsizetype j = i + 2;
        while (j < n && sql[j].isSpace())
            ++j;
        // An opening bracket or double quote is stepped over; the closing one needs no handling,
        // because the name ends at the first character that is not a letter, digit or underscore.
        const bool bracketed = j < n && (sql[j] == u'[' || sql[j] == u'"');
        if (bracketed)
            ++j;
        const qsizetype start = j;
        while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
            ++j;
        if (j > start)
            aliases.push_back(sql.mid(start, j - start));
        // The scan resumes at the end of the alias, so an alias such as "has" is not read again as
        // a new AS.
        i = j - 1;
    }
    return aliases;
}

} // namespace

// ---------------------------------------------------------------------------
// Parameters

// Parameter texts and types for one statement. Values travel as text;
// typed values carry their type so the server resolves operators as for a
// column of that type, text and row values stay untyped so the server reads
// them as whatever the context (a column) needs.
class PostgresDatabase::Bindings {
public:
    // Converts one value to the text the server reads. A null value adds no text and is later
    // passed as a null pointer, which libpq sends as SQL NULL.
    void add(const Value &value, bool typed) {
        Oid type = 0;
        bool null = false;
        QByteArray text;
        std::visit(
            [&](const auto &v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    null = true;
                } else if constexpr (std::is_same_v<T, bool>) {
                    text = v ? "true" : "false";
                    type = BoolOid;
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    text = int64Text(v);
                    type = Int8Oid;
                } else if constexpr (std::is_same_v<T, double>) {
                    text = doubleText(v);
                    type = Float8Oid;
                } else if constexpr (std::is_same_v<T, Money>) {
                    text = moneyText(v);
                    type = NumericOid;
                } else if constexpr (std::is_same_v<T, DateTime>) {
                    text = dateTimeText(v);
                    type = TimestampOid;
                } else {
                    // Text never carries a type, even when `typed` is set; type 0 lets the server
                    // take the type from the context, such as the column it is compared with.
                    text = v.toUtf8();
                }
            },
            value.storage());
        texts_.push_back(std::move(text));
        nulls_.push_back(null);
        // With `typed` false every type is 0. insertRow and updateRow use this so the target
        // column's type decides how the text is read.
        types_.push_back(typed ? type : 0);
    }
    // For statements of the engine's own that need a fixed type, such as oid, tid or xid.
    void addText(const QByteArray &text, Oid type) {
        texts_.push_back(text);
        nulls_.push_back(false);
        types_.push_back(type);
    }
    int count() const { return static_cast<int>(texts_.size()); }
    const Oid *types() const { return types_.data(); }
    // The pointers point into texts_, so the returned vector is only usable while this Bindings
    // lives and is not changed.
    std::vector<const char *> values() const {
        std::vector<const char *> out(texts_.size());
        for (std::size_t i = 0; i < texts_.size(); ++i)
            out[i] = nulls_[i] ? nullptr : texts_[i].constData();
        return out;
    }

private:
    std::vector<QByteArray> texts_;
    std::vector<bool> nulls_;
    std::vector<Oid> types_;
};

namespace {

// Returns the first entry whose name matches. With two entries that differ only in case, the one
// that comes first in `params` is used.
const Value *findParam(const Params &params, const QString &name) {
    for (const auto &[key, value] : params) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

// The row locator: the row version's physical address and the transaction
// that wrote it. The pair is never reused for another row, whereas an
// address alone may be after the row is deleted and the space reclaimed.
Value makeLocator(const char *ctid, const char *xmin) {
    // For example ctid "(0,3)" and xmin "1234" give the locator "(0,3)@1234".
    return Value(QString::fromLatin1(ctid) + u'@' + QString::fromLatin1(xmin));
}

// A locator that is not text, has no '@', or starts with '@' is reported as a changed row rather
// than as a programming error.
std::pair<QByteArray, QByteArray> splitLocator(const Value &locator) {
    const QString text = locator.isText() ? std::get<QString>(locator.storage()) : QString();
    const qsizetype at = text.indexOf(u'@');
    if (at <= 0)
        throw DatabaseError(DatabaseError::Kind::General, RowChangedMessage);
    return {text.left(at).toLatin1(), text.mid(at + 1).toLatin1()};
}

// `quotedName` is only used by Byte, whose range check refers to the column. The server names such
// a check "<table>_<column>_check", which checkedColumn relies on.
QString columnTypeSql(const ColumnDef &c, const QString &quotedName) {
    switch (c.type) {
    case FieldType::AutoNumber:
        return u"INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s;
    case FieldType::Long:
        return u"INTEGER"_s;
    case FieldType::Byte:
        return u"SMALLINT CHECK (%1 BETWEEN 0 AND 255)"_s.arg(quotedName);
    case FieldType::Bool:
        return u"BOOLEAN"_s;
    case FieldType::Money:
        return u"NUMERIC(19,4)"_s;
    case FieldType::DateTime:
        return u"TIMESTAMP(0) WITHOUT TIME ZONE"_s;
    case FieldType::Double:
        return u"DOUBLE PRECISION"_s;
    case FieldType::Text:
        break;
    }
    // A text column with no size gets 255 characters.
    return u"VARCHAR(%1)"_s.arg(c.size > 0 ? c.size : 255);
}

// The bare type for ALTER COLUMN ... TYPE (constraints are handled apart).
QString alterTypeSql(const ColumnDef &c) {
    // ALTER COLUMN ... TYPE accepts only a type. The identity, the primary key and the Byte range
    // check that columnTypeSql adds are dealt with as separate clauses in runDdl.
    switch (c.type) {
    case FieldType::AutoNumber:
    case FieldType::Long:
        return u"INTEGER"_s;
    case FieldType::Byte:
        return u"SMALLINT"_s;
    default:
        return columnTypeSql(c, {});
    }
}

} // namespace

// Lets Result free a server result once it goes out of scope.
void PostgresDatabase::ResultDeleter::operator()(pg_result *res) const {
    PQclear(res);
}

// ---------------------------------------------------------------------------
// Opening

QString postgresUriWithoutPassword(const QString &uri) {
    // The URI without any password; a string without "://" is returned as is.
    return splitPassword(uri).redacted;
}

// Connects, checks the schema, and prepares the session. Every error message on the way has the
// URI's passwords replaced by "***".
std::unique_ptr<Database> openPostgresDatabase(const QString &uri, OpenMode mode) {
    const UriParts parts = splitPassword(uri);
    // The whole URI is passed as dbname with expand_dbname set (the 1 below). Keywords before
    // dbname are overridden by the URI's own settings, and those after it override the URI, which
    // is why connect_timeout comes first and client_encoding after.
    const QByteArray conninfo = uri.toUtf8();
    // A URI's own connect_timeout wins over ours; the encoding is ours.
    const std::array<const char *, 5> keywords{"connect_timeout", "dbname", "client_encoding",
                                               "fallback_application_name", nullptr};
    const QByteArray appName = QCoreApplication::applicationName().toUtf8();
    const std::array<const char *, 5> values{"15", conninfo.constData(), "UTF8", appName.constData(),
                                             nullptr};
    PGconn *conn = PQconnectdbParams(keywords.data(), values.data(), 1);
    if (conn == nullptr)
        throw DatabaseError(DatabaseError::Kind::General, u"Не хватает памяти для подключения к серверу"_s);
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = scrub(QString::fromUtf8(PQerrorMessage(conn)), parts.secrets).simplified();
        // A connection refused for authentication stays General. Any other failure, such as an
        // unknown host or database, is reported as NotFound.
        const bool authentication = PQconnectionNeedsPassword(conn) || PQconnectionUsedPassword(conn) ||
                                    message.contains(u"authentication"_s, Qt::CaseInsensitive);
        PQfinish(conn);
        throw DatabaseError(
            authentication ? DatabaseError::Kind::General : DatabaseError::Kind::NotFound,
            u"Не удалось подключиться к серверу базы данных «%1»: %2"_s.arg(parts.redacted, message));
    }
    // From here the database object owns the connection, so an exception below closes it through
    // the destructor.
    auto db = std::make_unique<PostgresDatabase>(conn, parts.redacted);
    try {
        // Creating a new database refuses a schema that already has ordinary or partitioned
        // tables.
        if (mode == OpenMode::CreateNew && !db->schemaIsEmpty())
            throw DatabaseError(DatabaseError::Kind::AlreadyExists,
                                u"База данных «%1» уже содержит таблицы"_s.arg(parts.redacted));
        db->prepareSession();
    } catch (const DatabaseError &e) {
        throw DatabaseError(e.kind(), scrub(e.message(), parts.secrets));
    }
    return db;
}

// The connection is already open. Session settings are made before any statement of the program
// runs, so every reader gets dates in the form it parses.
PostgresDatabase::PostgresDatabase(pg_conn *conn, QString target) : conn_(conn), target_(std::move(target)) {
    PQsetNoticeProcessor(
        conn_, [](void *, const char *) {}, nullptr); // notices are not for the user
    // ISO dates are what the readers parse; literals never treat backslashes
    // as escapes, whatever the server's defaults are.
    runScript("SET DateStyle = ISO, YMD; SET standard_conforming_strings = on; SET IntervalStyle = postgres");
    // Now() and Date() mean the workstation's clock.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    // When the system names no zone, the server's own time zone stays.
    if (!zone.isEmpty()) {
        Bindings b;
        b.addText(zone, TextOid);
        try {
            // The last argument false makes the setting last for the whole session, not just the
            // current transaction.
            run("SELECT set_config('TimeZone', $1, false)", b);
        } catch (const DatabaseError &) { // a zone the server does not know: keep the server's
        }
    }
}

// Closes the connection; the server then releases the session's advisory locks and rolls back any
// open transaction.
PostgresDatabase::~PostgresDatabase() {
    PQfinish(conn_);
}

// Keeps only the text of server_version before its first space. A missing parameter leaves just
// "PostgreSQL ".
QString PostgresDatabase::engineName() const {
    const char *version = PQparameterStatus(conn_, "server_version");
    QString text = version ? QString::fromUtf8(version) : QString();
    const qsizetype space = text.indexOf(u' ');
    if (space > 0)
        text.truncate(space);
    return u"PostgreSQL "_s + text;
}

// current_schema() is null when no schema on search_path exists; that case is refused before
// tables are counted. Only ordinary and partitioned tables count.
bool PostgresDatabase::schemaIsEmpty() {
    Result res = run("SELECT current_schema() IS NOT NULL, EXISTS (SELECT 1 FROM pg_catalog.pg_class c "
                     "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                     "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p'))");
    if (PQgetvalue(res.get(), 0, 0)[0] != 't')
        throw DatabaseError(DatabaseError::Kind::NotFound,
                            u"На сервере нет схемы для таблиц (проверьте search_path): «%1»"_s.arg(target_));
    return PQgetvalue(res.get(), 0, 1)[0] != 't';
}

// Spellings are loaded first, so names from the very first query already show as they were
// created.
void PostgresDatabase::prepareSession() {
    loadSpellings();
    // Equality of text against a value ignores case (and only case) through
    // this collation, as the statements of the application expect.
    Result res = run("SELECT to_regcollation('mv_nocase') IS NOT NULL");
    if (PQgetvalue(res.get(), 0, 0)[0] == 't')
        return;
    try {
        // An ICU collation at strength level 2 compares letters without regard to case while still
        // telling accents apart. Being non-deterministic, it lets texts that differ only in case
        // compare equal.
        run("CREATE COLLATION IF NOT EXISTS mv_nocase "
            "(provider = icu, locale = 'und-u-ks-level2', deterministic = false)");
    } catch (const DatabaseError &e) {
        // Another workstation may have created it at the same moment.
        Result again = run("SELECT to_regcollation('mv_nocase') IS NOT NULL");
        if (PQgetvalue(again.get(), 0, 0)[0] != 't')
            throw DatabaseError(e.kind(),
                                u"Не удалось создать правило сравнения «mv_nocase»: %1"_s.arg(e.message()));
    }
}

// ---------------------------------------------------------------------------
// Running statements

PostgresDatabase::Result PostgresDatabase::run(const QByteArray &sql) {
    // No parameters: still sent through the extended protocol, so only one statement can run.
    return run(sql, Bindings());
}

// Statements of the engine's own, several in one string; the server runs
// them as one transaction unless one is open already.
PostgresDatabase::Result PostgresDatabase::runScript(const QByteArray &sql) {
    // PQexec accepts several statements separated by semicolons. It is used only for SQL the
    // engine builds itself, never for parameters.
    return check(Result(PQexec(conn_, sql.constData())), sql);
}

// One statement: the extended protocol refuses a second one smuggled in.
PostgresDatabase::Result PostgresDatabase::run(const QByteArray &sql, const Bindings &bindings) {
    // The pointer array must outlive the call; libpq does not keep it afterwards.
    const std::vector<const char *> values = bindings.values();
    return check(Result(PQexecParams(conn_, sql.constData(), bindings.count(), bindings.types(),
                                     values.data(), nullptr, nullptr, 0)),
                 sql);
}

// Passes a successful result through unchanged. For a failure it builds a DatabaseError whose kind
// comes from the SQLSTATE and whose text comes from the server's primary message, the connection's
// error message, or a lost-connection text, in that order.
PostgresDatabase::Result PostgresDatabase::check(Result res, const QByteArray &sql) {
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return res;

    const char *state = res ? PQresultErrorField(res.get(), PG_DIAG_SQLSTATE) : nullptr;
    const char *primary = res ? PQresultErrorField(res.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    QString message = QString::fromUtf8(primary ? primary : PQerrorMessage(conn_)).trimmed();
    if (message.isEmpty())
        message = u"Соединение с сервером базы данных потеряно"_s;
    const QByteArray code = state ? QByteArray(state) : QByteArray();
    DatabaseError::Kind kind = DatabaseError::Kind::General;
    // Class 23 covers integrity violations. 22001 is a string too long, 22003 a number out of
    // range, 22P02 text that is not valid for its type, and 22007 and 22008 bad dates. All of
    // these are treated as a refused value. 42601 is a syntax error, and 55P03 (lock not
    // available) and 40P01 (deadlock) mean Locked.
    if (code.startsWith("23") || code == "22001" || code == "22003" || code == "22P02" || code == "22007" ||
        code == "22008")
        kind = DatabaseError::Kind::Constraint;
    else if (code == "42601")
        kind = DatabaseError::Kind::Syntax;
    else if (code == "55P03" || code == "40P01")
        kind = DatabaseError::Kind::Locked;
    // 42703 is an unknown column and 42P01 an unknown table. The cached definitions may be stale,
    // so they are read again on the next use.
    if (code == "42703" || code == "42P01")
        forgetSchema(); // another workstation may have changed the schema
    // 23514 is a failed check constraint. The server reports the table and the constraint but not
    // the column, so the column is found from the constraint's name.
    if (code == "23514") {
        // A range check of a column: say which column, as for any refused value.
        const char *table = PQresultErrorField(res.get(), PG_DIAG_TABLE_NAME);
        const char *constraint = PQresultErrorField(res.get(), PG_DIAG_CONSTRAINT_NAME);
        if (table != nullptr && constraint != nullptr) {
            if (const std::optional<ColumnDef> column =
                    checkedColumn(QString::fromUtf8(table), QString::fromUtf8(constraint)))
                throw DatabaseError(kind, columnValueError(*column));
        }
    }
    // For a refused value the column is guessed from the statement's text. When it is not found,
    // or more than one column could be meant, the general constraint message follows.
    if (kind == DatabaseError::Kind::Constraint && code.startsWith("22")) {
        if (const std::optional<ColumnDef> column = refusedColumn(code, message, sql))
            throw DatabaseError(kind, columnValueError(*column));
    }
    if (kind == DatabaseError::Kind::Constraint)
        throw DatabaseError(kind, u"Нарушено ограничение базы данных: %1"_s.arg(message));
    throw DatabaseError(kind, u"Ошибка базы данных: %1"_s.arg(message));
}

// Only a definition that is already cached, or one that can be read now, is returned. Otherwise
// nullptr is returned, so error reporting never raises a second error.
const TableDef *PostgresDatabase::knownTableDef(const QString &table) {
    auto cached = tableDefs_.constFind(foldName(table));
    if (cached != tableDefs_.constEnd())
        return &*cached;
    // Outside an idle connection no catalogue query is tried, since in an aborted transaction it
    // would fail too.
    if (PQtransactionStatus(conn_) != PQTRANS_IDLE) // an aborted transaction answers nothing
        return nullptr;
    try {
        return &cachedTableDef(table);
    } catch (const DatabaseError &) {
        return nullptr;
    }
}

// Succeeds only for UPDATE and INSERT INTO statements, and only when exactly one column of the
// target table both has the type the error code points to and is written in the statement.
std::optional<ColumnDef> PostgresDatabase::refusedColumn(const QByteArray &code, const QString &message,
                                                         const QByteArray &sql) {
    // The server names the type but not the column of a value it cannot
    // convert. Take the table the statement writes to and, among the columns
    // the statement names, the one column of that type.
    static const QRegularExpression target(
        uR"re(^\s*(?:UPDATE|INSERT\s+INTO)\s+(?:"((?:[^"]|"")+)"|(\w+)))re"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(sql);
    const QRegularExpressionMatch m = target.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // A quoted table name has its doubled quotes undone; an unquoted one is taken from the second
    // group.
    QString table = m.captured(1).replace(u"\"\""_s, u"\""_s);
    if (table.isEmpty())
        table = m.captured(2);
    const TableDef *def = knownTableDef(table);
    if (def == nullptr)
        return std::nullopt;

    // Names written in the statement, outside its literals.
    QSet<QString> named;
    // Every word outside single-quoted literals is collected in folded form. Keywords and values
    // get in too, but they only matter if they equal a column's name.
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'\'') {
            for (++i; i < text.size() && text[i] != u'\''; ++i) {
            }
            ++i;
        } else if (c.isLetterOrNumber() || c == u'_') {
            const qsizetype start = i;
            while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_'))
                ++i;
            named.insert(foldName(text.mid(start, i - start)));
        } else {
            ++i;
        }
    }
    // For 22001 the server's message names the varchar length. For example, "character
    // varying(50)" leaves only text columns of size 50 in question.
    static const QRegularExpression varyingSize(uR"(varying\((\d+)\))"_s);
    const QRegularExpressionMatch size = varyingSize.match(message);
    // 22P02 fits every column that is not text, because text accepts any input.
    auto fits = [&](const ColumnDef &c) {
        if (code == "22001")
            return c.type == FieldType::Text && (!size.hasMatch() || size.captured(1).toInt() == c.size);
        if (code == "22007" || code == "22008")
            return c.type == FieldType::DateTime;
        if (code == "22003")
            return c.type == FieldType::Long || c.type == FieldType::AutoNumber ||
                   c.type == FieldType::Byte || c.type == FieldType::Money || c.type == FieldType::Double;
        if (code == "22P02")
            return c.type != FieldType::Text;
        return false;
    };
    std::optional<ColumnDef> found;
    // Two candidates give no answer instead of a guess, so the message never names the wrong
    // column.
    for (const ColumnDef &c : def->columns) {
        if (!fits(c) || !named.contains(foldName(c.name)))
            continue;
        if (found)
            return std::nullopt; // more than one could be meant
        found = c;
    }
    return found;
}

// Only the check names the server generates itself are recognised. For example, table "goods" and
// column "Qty" give "goods_qty_check".
std::optional<ColumnDef> PostgresDatabase::checkedColumn(const QString &table, const QString &constraint) {
    const TableDef *def = knownTableDef(table);
    if (def == nullptr)
        return std::nullopt;
    // The names the server gives column checks of its own accord.
    for (const ColumnDef &c : def->columns) {
        // `table` is the name the server reports, already folded, so it is compared directly with
        // the folded column name.
        if (constraint == table + u'_' + foldName(c.name) + u"_check"_s)
            return c;
    }
    return std::nullopt;
}

// Skips the first `leadingLocatorColumns` fields (ctid and xmin, when present) and turns them into
// one locator per row. Each remaining field is read by the reader its type chose, and a null cell
// becomes an empty value.
ResultSet PostgresDatabase::convert(pg_result *res, int leadingLocatorColumns,
                                    const std::vector<QString> &aliases) {
    ResultSet out;
    const int fieldCount = PQnfields(res);
    const int rowCount = PQntuples(res);
    std::vector<Reader> readers;
    readers.reserve(fieldCount);
    out.columns.reserve(fieldCount);
    // Column names are shown with their created spelling where one is known. An alias written in
    // the statement then wins, matched without regard to case.
    for (int f = leadingLocatorColumns; f < fieldCount; ++f) {
        ResultColumn col = describeColumn(PQftype(res, f), PQfmod(res, f));
        const QString name = QString::fromUtf8(PQfname(res, f));
        col.def.name = canonicalName(name);
        for (const QString &alias : aliases) {
            if (alias.compare(name, Qt::CaseInsensitive) == 0) {
                col.def.name = alias;
                break;
            }
        }
        // An integer column is reported as AutoNumber when it comes straight from a table column
        // that is an identity. For computed columns the server gives no table, and
        // isIdentityColumn returns false.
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
        // Locators are only filled when locator columns were requested, so a plain query's
        // ResultSet has none.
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
                row.emplace_back(*p == 't');
                break;
            case Reader::Int: {
                std::int64_t i = 0;
                // Integer cells come from the server's own output, so the parse result is not
                // checked.
                std::from_chars(p, end, i);
                row.emplace_back(i);
                break;
            }
            case Reader::Money: {
                // A numeric beyond the money range is an error. "NaN" becomes an empty value
                // instead.
                const std::optional<Money> m = parseNumeric(p, end);
                if (!m && std::strcmp(p, "NaN") != 0)
                    throw DatabaseError(DatabaseError::Kind::Constraint,
                                        u"Поле «%1»: значение %2 вне допустимого диапазона"_s.arg(
                                            out.columns[c].name, QString::fromLatin1(p)));
                if (m)
                    row.emplace_back(*m);
                else
                    row.emplace_back();
                break;
            }
            case Reader::Double: {
                double d = 0;
                // When std::from_chars refuses the text, std::strtod reads it instead.
                if (std::from_chars(p, end, d).ec != std::errc())
                    d = std::strtod(p, nullptr); // "Infinity", "NaN"
                row.emplace_back(d);
                break;
            }
            case Reader::DateTime: {
                // A date the parser refuses, such as the server's "infinity", becomes an empty
                // value.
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

// Looks up the identity columns of a table once per table oid and caches them until forgetSchema.
// A column that does not come from a table, with oid 0 or column number 0, is never an identity.
bool PostgresDatabase::isIdentityColumn(unsigned tableOid, int column) {
    if (tableOid == InvalidOid || column <= 0)
        return false;
    auto it = identityColumns_.find(tableOid);
    if (it == identityColumns_.end()) {
        Bindings b;
        // The oid is sent as text typed as oid (26), so it is compared with attrelid directly.
        b.addText(int64Text(tableOid), 26 /* oid */);
        Result res =
            run("SELECT attnum FROM pg_catalog.pg_attribute WHERE attrelid = $1 AND attidentity <> ''", b);
        std::vector<int> attnums;
        for (int r = 0; r < PQntuples(res.get()); ++r)
            attnums.push_back(std::atoi(PQgetvalue(res.get(), r, 0)));
        // A table with no identity is cached too, as an empty list, so it is not asked about
        // again.
        it = identityColumns_.insert(tableOid, attnums);
    }
    return std::find(it->begin(), it->end(), column) != it->end();
}

// A DDL statement is run and gives an empty result. Otherwise each placeholder gets its value in
// placeholder order; a name used twice is bound twice.
ResultSet PostgresDatabase::query(const QString &jetSql, const Params &params) {
    const TranslatedStatement translated = translateJetSql(jetSql, Dialect::PostgreSQL, params);
    const auto *sql = std::get_if<EngineSql>(&translated);
    if (sql == nullptr) {
        runDdl(std::get<DdlStatement>(translated));
        return {};
    }
    Bindings b;
    for (const QString &name : sql->placeholders) {
        const Value *value = findParam(params, name);
        if (value == nullptr)
            throw DatabaseError(DatabaseError::Kind::Syntax,
                                u"Не задано значение параметра «%1»"_s.arg(name));
        // Query parameters carry their types, because they may stand where no column gives the
        // server a type.
        b.add(*value, true);
    }
    Result res = run(sql->sql.toUtf8(), b);
    // A statement that returns no rows, such as an UPDATE sent through query, gives an empty
    // ResultSet.
    if (PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        return {};
    // Aliases as the statement spells them, then those the translation added.
    std::vector<QString> aliases = aliasesOf(jetSql);
    // The translation's own aliases come after those of the Jet text, so the Jet spelling wins
    // where both give the same name.
    for (QString &alias : aliasesOf(sql->sql))
        aliases.push_back(std::move(alias));
    return convert(res.get(), 0, aliases);
}

// Returns the number of rows the command reports. For DDL it returns 0.
std::int64_t PostgresDatabase::execute(const QString &jetSql, const Params &params) {
    const TranslatedStatement translated = translateJetSql(jetSql, Dialect::PostgreSQL, params);
    const auto *sql = std::get_if<EngineSql>(&translated);
    if (sql == nullptr) {
        runDdl(std::get<DdlStatement>(translated));
        return 0;
    }
    Bindings b;
    for (const QString &name : sql->placeholders) {
        const Value *value = findParam(params, name);
        if (value == nullptr)
            throw DatabaseError(DatabaseError::Kind::Syntax,
                                u"Не задано значение параметра «%1»"_s.arg(name));
        b.add(*value, true);
    }
    Result res = run(sql->sql.toUtf8(), b);
    // The command tag's count is used when there is one. Otherwise a statement that returned rows
    // reports how many; anything else reports 0.
    const char *affected = PQcmdTuples(res.get());
    std::int64_t n = 0;
    if (affected != nullptr && *affected != '\0')
        std::from_chars(affected, affected + std::strlen(affected), n);
    else if (PQresultStatus(res.get()) == PGRES_TUPLES_OK)
        n = PQntuples(res.get());
    return n;
}

// ---------------------------------------------------------------------------
// Schema

std::vector<QString> PostgresDatabase::userTables() {
    // Lists the ordinary and partitioned tables of the current schema, sorted by their folded
    // names and shown with their created spelling.
    Result res = run("SELECT c.relname FROM pg_catalog.pg_class c "
                     "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                     "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') ORDER BY c.relname");
    std::vector<QString> tables;
    tables.reserve(PQntuples(res.get()));
    for (int r = 0; r < PQntuples(res.get()); ++r)
        tables.push_back(canonicalName(QString::fromUtf8(PQgetvalue(res.get(), r, 0))));
    return tables;
}

// Reads the table's live columns in their order, skipping system columns and dropped ones. Throws
// when the table does not exist in the current schema.
TableDef PostgresDatabase::tableDef(const QString &table) {
    Bindings b;
    b.addText(foldName(table).toUtf8(), TextOid);
    Result res = run("SELECT a.attname, a.atttypid, a.atttypmod, a.attidentity <> '' "
                     "FROM pg_catalog.pg_attribute a "
                     "JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                     "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                     "WHERE n.nspname = current_schema() AND c.relname = $1 AND c.relkind IN ('r', 'p') "
                     "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum",
                     b);
    const int n = PQntuples(res.get());
    if (n == 0)
        throw DatabaseError(DatabaseError::Kind::General, u"Таблица «%1» не найдена"_s.arg(table));
    TableDef def;
    // The table keeps the spelling stored for it on the server. When no spelling is known, the
    // caller's spelling is used instead of the folded one.
    def.name = canonicalName(foldName(table));
    if (def.name == foldName(table))
        def.name = table;
    def.columns.reserve(n);
    for (int r = 0; r < n; ++r) {
        ColumnDef col =
            describeColumn(static_cast<Oid>(std::strtoul(PQgetvalue(res.get(), r, 1), nullptr, 10)),
                           std::atoi(PQgetvalue(res.get(), r, 2)))
                .def;
        col.name = canonicalName(QString::fromUtf8(PQgetvalue(res.get(), r, 0)));
        // Any identity column, whatever its integer type, is reported as AutoNumber.
        if (PQgetvalue(res.get(), r, 3)[0] == 't')
            col.type = FieldType::AutoNumber;
        def.columns.push_back(std::move(col));
    }
    return def;
}

// The cache key is the folded name, so "Goods" and "GOODS" share one entry. The returned reference
// stays valid until forgetSchema or the next insert into the cache.
const TableDef &PostgresDatabase::cachedTableDef(const QString &table) {
    const QString key = foldName(table);
    auto it = tableDefs_.find(key);
    if (it == tableDefs_.end())
        it = tableDefs_.insert(key, tableDef(table));
    return *it;
}

// Called before every DDL and after errors about unknown tables or columns. Definitions are read
// again on their next use.
void PostgresDatabase::forgetSchema() {
    tableDefs_.clear();
    identityColumns_.clear();
}

void PostgresDatabase::createTable(const TableDef &def) {
    DdlStatement ddl;
    ddl.kind = DdlStatement::Kind::CreateTable;
    ddl.table = def.name;
    ddl.columns = def.columns;
    runDdl(ddl);
}

// Builds one SQL string from the DDL statement, adds COMMENT statements for names with capitals,
// and runs it all as one script, so a failure leaves the schema unchanged.
void PostgresDatabase::runDdl(const DdlStatement &ddl) {
    // The cache is cleared first, so it is cleared even when the statement fails.
    forgetSchema();
    const QString table = quoteName(ddl.table);
    QStringList parts;
    QString sql;
    switch (ddl.kind) {
    case DdlStatement::Kind::CreateTable:
        for (const ColumnDef &c : ddl.columns)
            parts << quoteName(c.name) + u' ' + columnTypeSql(c, quoteName(c.name));
        sql = u"CREATE TABLE %1 (%2)"_s.arg(table, parts.join(u", "_s));
        break;
    case DdlStatement::Kind::DropTable:
        sql = u"DROP TABLE %1"_s.arg(table);
        break;
    case DdlStatement::Kind::AddColumns:
        for (const ColumnDef &c : ddl.columns)
            parts << u"ADD COLUMN "_s + quoteName(c.name) + u' ' + columnTypeSql(c, quoteName(c.name));
        sql = u"ALTER TABLE %1 %2"_s.arg(table, parts.join(u", "_s));
        break;
    case DdlStatement::Kind::DropColumns:
        for (const QString &name : ddl.columnNames)
            parts << u"DROP COLUMN "_s + quoteName(name);
        sql = u"ALTER TABLE %1 %2"_s.arg(table, parts.join(u", "_s));
        break;
    case DdlStatement::Kind::AlterColumn: {
        // The type change is built from the column's current definition, read from the catalogue,
        // never from the cache.
        if (ddl.columns.size() != 1)
            throw DatabaseError(DatabaseError::Kind::Syntax, u"ALTER COLUMN меняет ровно один столбец"_s);
        const ColumnDef &c = ddl.columns.front();
        const QString column = quoteName(c.name);
        const TableDef current = tableDef(ddl.table);
        const ColumnDef *old = current.column(c.name);
        if (old == nullptr)
            throw DatabaseError(DatabaseError::Kind::General,
                                u"Поле «%1» не найдено в таблице «%2»"_s.arg(c.name, current.name));
        // A column that was not a counter cannot become one.
        if (c.type == FieldType::AutoNumber && old->type != FieldType::AutoNumber)
            throw DatabaseError(DatabaseError::Kind::Syntax,
                                u"Поле «%1» нельзя сделать счётчиком"_s.arg(c.name));
        // One statement, so the change happens whole or not at all. Text
        // targets are converted without USING: the implicit conversion
        // refuses values that do not fit, where a cast would cut them.
        Bindings b;
        b.addText(foldName(ddl.table).toUtf8(), TextOid);
        b.addText(foldName(c.name).toUtf8(), TextOid);
        // Single-column check constraints on the column, such as a Byte range check, are dropped
        // in the same statement. An old range would otherwise block or outlive the new type.
        Result checks = run("SELECT con.conname FROM pg_catalog.pg_constraint con "
                            "JOIN pg_catalog.pg_class cl ON cl.oid = con.conrelid "
                            "JOIN pg_catalog.pg_namespace n ON n.oid = cl.relnamespace "
                            "JOIN pg_catalog.pg_attribute a ON a.attrelid = cl.oid AND a.attname = $2 "
                            "WHERE n.nspname = current_schema() AND cl.relname = $1 AND con.contype = 'c' "
                            "AND con.conkey = ARRAY[a.attnum]",
                            b);
        for (int r = 0; r < PQntuples(checks.get()); ++r)
            parts << u"DROP CONSTRAINT "_s + quoteName(QString::fromUtf8(PQgetvalue(checks.get(), r, 0)));
        // Leaving AutoNumber drops the identity. IF EXISTS keeps this from failing when the server
        // has none.
        if (old->type == FieldType::AutoNumber && c.type != FieldType::AutoNumber)
            parts << u"ALTER COLUMN %1 DROP IDENTITY IF EXISTS"_s.arg(column);
        const QString type = alterTypeSql(c);
        parts << (c.type == FieldType::Text ? u"ALTER COLUMN %1 TYPE %2"_s.arg(column, type)
                                            : u"ALTER COLUMN %1 TYPE %2 USING %1::%2"_s.arg(column, type));
        // A column changed to Byte gets its 0..255 check back, after the type change.
        if (c.type == FieldType::Byte)
            parts << u"ADD CHECK (%1 BETWEEN 0 AND 255)"_s.arg(column);
        sql = u"ALTER TABLE %1 %2"_s.arg(table, parts.join(u", "_s));
        break;
    }
    }
    // The catalogue keeps names folded; the spelling they were created with
    // goes into their comments, so that every connection shows it. Sent as
    // one string, the statements succeed or fail together.
    std::vector<std::pair<QString, QString>> spelled;
    auto literal = [](QString text) {
        return u'\'' + text.replace(u'\'', u"''"_s) + u'\'';
    };
    // For example, a new table "Goods" with columns "Name" and "qty" gets COMMENT ON TABLE "goods"
    // IS 'Goods' and a comment for "name" only, because "qty" is already folded.
    if (ddl.kind == DdlStatement::Kind::CreateTable && foldName(ddl.table) != ddl.table) {
        sql += u"; COMMENT ON TABLE %1 IS %2"_s.arg(table, literal(ddl.table));
        spelled.emplace_back(foldName(ddl.table), ddl.table);
    }
    // Dropped names need no spelling. Added or altered columns with capitals get one, as new
    // tables do.
    if (ddl.kind != DdlStatement::Kind::DropTable && ddl.kind != DdlStatement::Kind::DropColumns) {
        for (const ColumnDef &c : ddl.columns) {
            if (foldName(c.name) == c.name)
                continue;
            sql += u"; COMMENT ON COLUMN %1.%2 IS %3"_s.arg(table, quoteName(c.name), literal(c.name));
            spelled.emplace_back(foldName(c.name), c.name);
        }
    }
    try {
        runScript(sql.toUtf8());
    } catch (const DatabaseError &e) {
        // Rows that do not fit the changed column: say which column.
        if (ddl.kind != DdlStatement::Kind::AlterColumn || e.kind() != DatabaseError::Kind::Constraint)
            throw;
        // A row that no longer fits the altered column makes the server refuse the change. The
        // message names the column, in its known spelling where there is one.
        ColumnDef named = ddl.columns.front();
        const QString known = canonicalName(foldName(named.name));
        if (known != foldName(named.name))
            named.name = known;
        throw DatabaseError(e.kind(), columnValueError(named));
    }
    // Spellings are recorded only after the script succeeds, so a failed DDL leaves no name that
    // is not on the server.
    for (auto &[folded, spelling] : spelled)
        spellings_.insert(folded, spelling);
}

// The spelling known to names_ is preferred. Then comes a spelling read from or written to the
// server's comments, and otherwise the folded name itself.
QString PostgresDatabase::canonicalName(const QString &folded) const {
    const QString known = names_.canonical(folded);
    if (known != folded)
        return known;
    return spellings_.value(folded, folded);
}

// Reads the comments on tables and columns of the current schema. A comment whose lower-case form
// equals its object's name is taken as that name's spelling, and any other comment is ignored.
void PostgresDatabase::loadSpellings() {
    // Only comments that are the object's own name in another case count.
    Result res =
        run("SELECT d.description FROM pg_catalog.pg_description d "
            "JOIN pg_catalog.pg_class c ON c.oid = d.objoid "
            "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
            "LEFT JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum = d.objsubid "
            "WHERE d.classoid = 'pg_catalog.pg_class'::regclass AND n.nspname = current_schema() "
            "AND lower(d.description) = CASE WHEN d.objsubid = 0 THEN c.relname ELSE a.attname::text END");
    for (int r = 0; r < PQntuples(res.get()); ++r) {
        const QString spelling = QString::fromUtf8(PQgetvalue(res.get(), r, 0));
        spellings_.insert(foldName(spelling), spelling);
    }
}

// ---------------------------------------------------------------------------
// Rows

ResultSet PostgresDatabase::readTable(const QString &table) {
    // The rows come back with locators, ordered by the first AutoNumber column. A table without
    // one comes in whatever order the server gives.
    const TableDef &def = cachedTableDef(table);
    // Rows in the order they were added, as the file engine gives them.
    QString order;
    for (const ColumnDef &c : def.columns) {
        if (c.type == FieldType::AutoNumber) {
            order = u" ORDER BY "_s + quoteName(c.name);
            break;
        }
    }
    // ctid and xmin come first, so convert can skip two columns and make a locator for each row.
    Result res = run(u"SELECT ctid, xmin, * FROM %1%2"_s.arg(quoteName(table), order).toUtf8());
    return convert(res.get(), 2, {});
}

// Refuses an empty result as a changed row. Otherwise returns the row with its new locator.
ResultSet PostgresDatabase::rowResult(pg_result *res) {
    if (PQntuples(res) == 0)
        throw DatabaseError(DatabaseError::Kind::General, RowChangedMessage);
    return convert(res, 2, {});
}

// Checks the values against the table's definition, inserts them, and returns the new row with its
// locator, including values the server assigned.
ResultSet PostgresDatabase::insertRow(const QString &table, const RowValues &values) {
    const TableDef &def = cachedTableDef(table);
    const RowValues checked = checkRowValues(def, values);
    QStringList columns;
    QStringList placeholders;
    Bindings b;
    QString explicitIdentity;
    for (const auto &[name, value] : checked) {
        const ColumnDef *col = def.column(name);
        if (col != nullptr && col->type == FieldType::AutoNumber) {
            // A null identity is left out, so the server's sequence numbers it.
            if (value.isNull())
                continue; // the server assigns it
            explicitIdentity = col->name;
        }
        columns << quoteName(name);
        // Values are bound untyped, so each column's type decides how its text is read.
        b.add(value, false);
        placeholders << u'$' + QString::number(b.count());
    }
    const QString sql = columns.isEmpty()
                            ? u"INSERT INTO %1 DEFAULT VALUES RETURNING ctid, xmin, *"_s.arg(quoteName(table))
                            : u"INSERT INTO %1 (%2) VALUES (%3) RETURNING ctid, xmin, *"_s.arg(
                                  quoteName(table), columns.join(u", "_s), placeholders.join(u", "_s));
    Result res = run(sql.toUtf8(), b);
    // For example, with identities up to 10 and a copy inserted with identity 15, the sequence is
    // set to 15, so the next row gets 16 and not 11. The table name is passed quoted and the
    // column name folded, as pg_get_serial_sequence reads them.
    if (!explicitIdentity.isEmpty()) {
        // A row copied with its identity: later rows must not be given it again.
        Bindings names;
        names.addText(quoteName(table).toUtf8(), TextOid);
        names.addText(foldName(explicitIdentity).toUtf8(), TextOid);
        run(u"SELECT setval(pg_get_serial_sequence($1, $2), (SELECT max(%1) FROM %2))"_s
                .arg(quoteName(explicitIdentity), quoteName(table))
                .toUtf8(),
            names);
    }
    return rowResult(res.get());
}

// Changes only the row version the locator names. A row another session has updated or deleted has
// a new ctid and xmin, or none at all, so nothing matches and rowResult reports the change.
ResultSet PostgresDatabase::updateRow(const QString &table, const Value &locator, const RowValues &values) {
    const TableDef &def = cachedTableDef(table);
    const RowValues checked = checkRowValues(def, values);
    const auto [ctid, xmin] = splitLocator(locator);
    QStringList assignments;
    Bindings b;
    for (const auto &[name, value] : checked) {
        b.add(value, false);
        assignments << u"%1 = $%2"_s.arg(quoteName(name), QString::number(b.count()));
    }
    // ctid and xmin are bound with their own types, tid (27) and xid (28), so the comparisons use
    // those types' operators.
    b.addText(ctid, 27 /* tid */);
    b.addText(xmin, 28 /* xid */);
    // The locator's placeholders follow the values. With two assignments, the values are $1 and
    // $2, ctid is $3 and xmin is $4; with none, ctid and xmin are $1 and $2.
    const QString where =
        u"WHERE ctid = $%1 AND xmin = $%2 RETURNING ctid, xmin, *"_s.arg(b.count() - 1).arg(b.count());
    // Nothing to change still re-reads the row, refusing it when it is gone.
    const QString sql =
        assignments.isEmpty()
            ? u"SELECT ctid, xmin, * FROM %1 WHERE ctid = $1 AND xmin = $2"_s.arg(quoteName(table))
            : u"UPDATE %1 SET %2 %3"_s.arg(quoteName(table), assignments.join(u", "_s), where);
    Result res = run(sql.toUtf8(), b);
    return rowResult(res.get());
}

// Deletes only the row version the locator names. When no row is deleted, the row was changed or
// removed meanwhile.
void PostgresDatabase::deleteRow(const QString &table, const Value &locator) {
    const auto [ctid, xmin] = splitLocator(locator);
    Bindings b;
    b.addText(ctid, 27 /* tid */);
    b.addText(xmin, 28 /* xid */);
    Result res = run(u"DELETE FROM %1 WHERE ctid = $1 AND xmin = $2"_s.arg(quoteName(table)).toUtf8(), b);
    // The command tag's count for a DELETE is "0" when no row matched.
    if (std::strcmp(PQcmdTuples(res.get()), "0") == 0)
        throw DatabaseError(DatabaseError::Kind::General, RowChangedMessage);
}

// ---------------------------------------------------------------------------
// Transactions

void PostgresDatabase::begin() {
    // Only one transaction at a time; nested transactions are refused.
    if (inTransaction())
        throw DatabaseError(DatabaseError::Kind::General, u"Транзакция уже начата"_s);
    run("BEGIN");
}

void PostgresDatabase::commit() {
    // A transaction in which a statement failed cannot commit. It is rolled back here, and the
    // caller gets an error instead of a COMMIT that the server would turn into a rollback without
    // saying so.
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        run("ROLLBACK");
        throw DatabaseError(DatabaseError::Kind::General,
                            u"Транзакция отменена из-за ошибки в одной из её команд"_s);
    }
    run("COMMIT");
}

// Without an open transaction, this does nothing.
void PostgresDatabase::rollback() {
    if (inTransaction())
        run("ROLLBACK");
}

// A command still running counts as inside a transaction too, as does a transaction broken by an
// error.
bool PostgresDatabase::inTransaction() const {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

} // namespace mv
