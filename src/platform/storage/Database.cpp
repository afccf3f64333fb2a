/*
 * Provides the default behaviour of the Database base class and the checks that every engine
 * applies before it stores a value. Engines that have no streaming or bulk paths get one built on
 * the whole-result calls: query or readTable produce a ResultSet, feedResult hands it row by row
 * to a RowSink, and bulk writes become one insertRow per row. openDatabase selects the engine from
 * the target string. checkRowValues, checkColumnValue and coerce convert each value to its
 * column's type and throw a DatabaseError of kind Constraint, with a Russian message for the user,
 * when the column cannot hold the value.
 */
#include "platform/storage/Database.h"

#include <QRegularExpression>

#include "platform/storage/PostgresDatabase.h"
#include "platform/storage/SqlCipherDatabase.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace mv {

DatabaseError::DatabaseError(Kind kind, const QString &message, const QString &detail)
    : Error(message, detail), kind_(kind) {}

int ResultSet::columnIndex(const QString &name) const {
    // Linear, case-insensitive search; the first match wins, and -1 is returned when no column
    // matches.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// The result is taken by value so that each row's values can be released right after they are
// handed on, which keeps peak memory near one copy of the result.
void feedResult(ResultSet result, RowSink &sink) {
    sink.columns(result.columns);
    for (std::size_t r = 0; r < result.rows.size(); ++r) {
        ValueRowBuilder &row = sink.startRow();
        for (const Value &v : result.rows[r])
            row.add(v);
        std::vector<Value>().swap(result.rows[r]);
        // A row with no matching locator gets a null locator.
        sink.endRow(r < result.locators.size() ? result.locators[r] : Value());
    }
    sink.finish(result.columns);
}

StatementNature Database::describe(const QString &jetSql, const Params &params) {
    (void)params;
    // Statements that start with optional spaces and opening brackets followed by SELECT or WITH
    // count as returning rows, e.g. "(( select ..."; everything else counts as writing. The
    // parameters play no part.
    static const QRegularExpression query(uR"(^\s*\(*\s*(select|with)\b)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const bool rows = query.match(jetSql).hasMatch();
    return {.writes = !rows, .returnsRows = rows};
}

void Database::readTableInto(const QString &table, RowSink &sink) {
    feedResult(readTable(table), sink);
}

void Database::queryInto(const QString &jetSql, const Params &params, RowSink &sink) {
    feedResult(query(jetSql, params), sink);
}

namespace {

// Pairs values with column names by position, ignoring the surplus of the longer list, and inserts
// each row at once; finish() has nothing to flush.
class RowByRowWriter final : public BulkWriter {
public:
    RowByRowWriter(Database &db, QString table, std::vector<QString> columns)
        : db_(db), table_(std::move(table)), columns_(std::move(columns)) {}
    void write(const std::vector<Value> &row) override {
        RowValues values;
        values.reserve(columns_.size());
        for (std::size_t c = 0; c < columns_.size() && c < row.size(); ++c)
            values.emplace_back(columns_[c], row[c]);
        db_.insertRow(table_, values);
    }
    void finish() override {}

private:
    Database &db_;
    QString table_;
    std::vector<QString> columns_;
};

} // namespace

std::unique_ptr<BulkWriter> Database::bulkWriter(const QString &table, const std::vector<QString> &columns) {
    return std::make_unique<RowByRowWriter>(*this, table, columns);
}

ResultSet Database::readRowsByKey(const QString &table, const QString &keyColumn,
                                  const std::vector<Value> &keys) {
    // Reads the whole table and filters it, so the cost is rows × keys.
    ResultSet all = readTable(table);
    ResultSet out;
    out.columns = all.columns;
    const int key = all.columnIndex(keyColumn);
    if (key < 0)
        throw DatabaseError(DatabaseError::Kind::General,
                            u"Поле «%1» не найдено в таблице «%2»"_s.arg(keyColumn, table));
    for (std::size_t r = 0; r < all.rows.size(); ++r) {
        const Value &have = all.rows[r][static_cast<std::size_t>(key)];
        const bool wanted = std::any_of(keys.begin(), keys.end(), [&](const Value &k) {
            // Keys match by their string form, and null matches nothing; duplicate keys do not
            // duplicate rows, and the rows keep the table's order.
            return !have.isNull() && !k.isNull() && have.toString() == k.toString();
        });
        if (!wanted)
            continue;
        out.rows.push_back(std::move(all.rows[r]));
        out.locators.push_back(r < all.locators.size() ? all.locators[r] : Value());
    }
    return out;
}

bool isServerTarget(const QString &target) {
    // Only these two URL schemes, in any case, select the server engine; any other target is a
    // local file and uses the password.
    return target.startsWith(u"postgresql://"_s, Qt::CaseInsensitive) ||
           target.startsWith(u"postgres://"_s, Qt::CaseInsensitive);
}

std::unique_ptr<Database> openDatabase(const QString &target, const QString &password, OpenMode mode) {
    if (isServerTarget(target))
        return openPostgresDatabase(target, mode);
    return openSqlCipherDatabase(target, password, mode);
}

namespace {

// "символа" after 1, 21, 31...; "символов" otherwise (genitive after "длиннее").
QString charactersWord(int n) {
    return n % 10 == 1 && n % 100 != 11 ? u"символа"_s : u"символов"_s;
}

// Characters as the engines count them: code points, not UTF-16 units.
qsizetype characterCount(const QString &s) {
    // A surrogate pair counts once, because its low half is subtracted: an emoji followed by "a"
    // has size 3 and counts as 2.
    qsizetype n = s.size();
    for (QChar c : s)
        if (c.isLowSurrogate())
            --n;
    return n;
}

// A value's exact integer, or nullopt. Doubles must be finite and whole and below 9e18, which
// stays under the int64 limit: 3.0 gives 3 and 3.5 gives nothing. Money must be a whole number of
// units. Text is trimmed and parsed as an integer, so " 42 " gives 42 but "4.0" fails.
std::optional<std::int64_t> integerOf(const Value &v) {
    const Value::Storage &s = v.storage();
    if (const auto *i = std::get_if<std::int64_t>(&s))
        return *i;
    if (const auto *b = std::get_if<bool>(&s))
        return *b ? 1 : 0;
    if (const auto *d = std::get_if<double>(&s)) {
        if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.0e18)
            return static_cast<std::int64_t>(*d);
        return std::nullopt;
    }
    if (const auto *m = std::get_if<Money>(&s)) {
        if (m->raw() % Money::Scale == 0)
            return m->wholeUnits();
        return std::nullopt;
    }
    if (const auto *t = std::get_if<QString>(&s)) {
        bool ok = false;
        const qlonglong n = t->trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// The value converted to the column's type, or nullopt when the column
// cannot hold it.
std::optional<Value> coerce(const ColumnDef &column, const Value &v) {
    // Null passes for every column type; whether a column accepts null is not checked here.
    if (v.isNull())
        return Value();
    const Value::Storage &s = v.storage();
    switch (column.type) {
    case FieldType::Text: {
        QString text = v.isText() ? std::get<QString>(s) : v.toString();
        // A size of 0 or less means no limit.
        if (column.size > 0 && characterCount(text) > column.size)
            return std::nullopt;
        return Value(std::move(text));
    }
    case FieldType::AutoNumber:
    case FieldType::Long:
    case FieldType::Byte: {
        const auto n = integerOf(v);
        // Long and AutoNumber take the signed 32-bit range and Byte takes 0..255, so 256 is
        // refused for Byte while 3.0 is accepted for Long.
        const std::int64_t lo = column.type == FieldType::Byte ? 0 : std::numeric_limits<std::int32_t>::min();
        const std::int64_t hi =
            column.type == FieldType::Byte ? 255 : std::numeric_limits<std::int32_t>::max();
        if (!n || *n < lo || *n > hi)
            return std::nullopt;
        return Value(*n);
    }
    case FieldType::Bool: {
        if (v.isBool())
            return v;
        // Text is excluded here so that text accepts only the words below: the number 2 becomes
        // Yes, but the text "2" is refused.
        if (const auto n = integerOf(v); n && !v.isText())
            return Value(*n != 0); // Jet stores True as -1; any non-zero is Yes
        if (v.isText()) {
            const QString t = std::get<QString>(s).trimmed();
            if (t.compare(u"true"_s, Qt::CaseInsensitive) == 0 || t == u"1"_s || t == u"-1"_s)
                return Value(true);
            if (t.compare(u"false"_s, Qt::CaseInsensitive) == 0 || t == u"0"_s)
                return Value(false);
        }
        return std::nullopt;
    }
    case FieldType::Money: {
        constexpr std::int64_t maxUnits = MaxStoredMoneyRaw / Money::Scale;
        auto stored = [](Money m) {
            return m.raw() >= -MaxStoredMoneyRaw && m.raw() <= MaxStoredMoneyRaw ? std::optional<Value>(m)
                                                                                 : std::nullopt;
        };
        if (v.isMoney())
            return stored(v.toMoney());
        // Whole units are bounded by maxUnits before they are converted; doubles get a coarse
        // bound first, and the exact raw range is checked on the converted amount.
        if (const auto *i = std::get_if<std::int64_t>(&s)) {
            if (*i > maxUnits || *i < -maxUnits)
                return std::nullopt;
            return Value(Money::fromUnits(*i));
        }
        if (const auto *d = std::get_if<double>(&s)) {
            if (!std::isfinite(*d) || std::fabs(*d) > static_cast<double>(maxUnits + 1))
                return std::nullopt;
            return stored(Money::fromDouble(*d));
        }
        if (const auto *t = std::get_if<QString>(&s)) {
            if (const auto m = Money::parse(*t))
                return stored(*m);
        }
        return std::nullopt;
    }
    case FieldType::DateTime: {
        if (v.isDateTime())
            return v;
        if (const auto *t = std::get_if<QString>(&s)) {
            // Text is tried as ISO first, then in the Russian form; numbers are never read as
            // dates.
            if (auto d = DateTime::fromIso(t->trimmed()))
                return Value(*d);
            if (auto d = DateTime::fromRussian(t->trimmed()))
                return Value(*d);
        }
        return std::nullopt;
    }
    case FieldType::Double: {
        if (const auto *d = std::get_if<double>(&s))
            return std::isfinite(*d) ? std::optional<Value>(v) : std::nullopt;
        if (const auto *i = std::get_if<std::int64_t>(&s))
            return Value(static_cast<double>(*i));
        if (const auto *m = std::get_if<Money>(&s))
            return Value(m->toDouble());
        if (const auto *t = std::get_if<QString>(&s)) {
            bool ok = false;
            // A comma counts as the decimal point, so "3,5" gives 3.5.
            const double d = QString(*t).replace(u',', u'.').trimmed().toDouble(&ok);
            if (ok && std::isfinite(d))
                return Value(d);
        }
        return std::nullopt;
    }
    }
    // Reached only for a type outside the enum.
    return std::nullopt;
}

} // namespace

// These texts match the ranges that coerce enforces; for a Text column of size 21 the word chosen
// is "символа".
QString columnValueError(const ColumnDef &column) {
    const QString prefix = u"Поле «%1»: "_s.arg(column.name);
    switch (column.type) {
    case FieldType::Text:
        return prefix + u"текст длиннее %1 %2"_s.arg(column.size).arg(charactersWord(column.size));
    case FieldType::AutoNumber:
    case FieldType::Long:
        return prefix + u"ожидается целое число от -2147483648 до 2147483647"_s;
    case FieldType::Byte:
        return prefix + u"ожидается целое число от 0 до 255"_s;
    case FieldType::Bool:
        return prefix + u"ожидается значение Да или Нет"_s;
    case FieldType::Money:
        return prefix + u"ожидается денежная сумма от -99999999999,9999 до 99999999999,9999"_s;
    case FieldType::DateTime:
        return prefix + u"ожидается дата"_s;
    case FieldType::Double:
        return prefix + u"ожидается число"_s;
    }
    return prefix + u"недопустимое значение"_s;
}

QString nulCharacterError(const QString &column) {
    return u"Поле «%1»: текст содержит недопустимый символ с кодом 0"_s.arg(column);
}

QString rowChangedMessage() {
    return u"Запись изменена или удалена другим пользователем"_s;
}

// A NUL in the statement text is a Syntax error, and a NUL in any text parameter is a Constraint
// error that names the first such parameter met.
void refuseNulCharacters(const QString &jetSql, const Params &params) {
    if (jetSql.contains(QChar(0)))
        throw DatabaseError(DatabaseError::Kind::Syntax, u"Запрос содержит недопустимый символ с кодом 0"_s);
    for (const auto &[name, value] : params) {
        if (value.isText() && std::get<QString>(value.storage()).contains(QChar(0)))
            throw DatabaseError(DatabaseError::Kind::Constraint,
                                u"Параметр «%1»: текст содержит недопустимый символ с кодом 0"_s.arg(name));
    }
}

// A NUL is refused only for text stored in a Text column; every other value goes straight to
// coerce. The value returned is the converted one.
Value checkColumnValue(const ColumnDef &column, const Value &value) {
    if (column.type == FieldType::Text && value.isText() &&
        std::get<QString>(value.storage()).contains(QChar(0)))
        throw DatabaseError(DatabaseError::Kind::Constraint, nulCharacterError(column.name));
    std::optional<Value> converted = coerce(column, value);
    if (!converted)
        throw DatabaseError(DatabaseError::Kind::Constraint, columnValueError(column));
    return std::move(*converted);
}

// Every name must be a column of the table; the output uses the column's own spelling of the name
// and keeps the input order, and the first failing value throws, so no partial row is returned.
RowValues checkRowValues(const TableDef &table, const RowValues &values) {
    RowValues out;
    out.reserve(values.size());
    for (const auto &[name, value] : values) {
        const ColumnDef *column = table.column(name);
        if (!column)
            throw DatabaseError(DatabaseError::Kind::General,
                                u"Поле «%1» не найдено в таблице «%2»"_s.arg(name, table.name));
        out.emplace_back(column->name, checkColumnValue(*column, value));
    }
    return out;
}

} // namespace mv
