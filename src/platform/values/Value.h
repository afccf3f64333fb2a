#pragma once

#include "platform/values/Money.h"

#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>
#include <variant>

namespace mv {

// The column types a database column or a data-set field can have.
enum class FieldType {
    AutoNumber, // 32-bit identity assigned by the database, read-only
    Long,       // 32-bit signed integer
    Byte,       // 8-bit unsigned integer
    Bool,       // Yes/No
    Money,      // Currency: four decimal places, exact
    DateTime,   // date and time of day, whole seconds
    Text,       // Unicode text of at most `size` characters
    Double,     // floating point (aggregates and calculations only)
};

QString fieldTypeName(FieldType type);

// A point in time with whole-second precision and no time zone, as the
// database stores it. Date-only values hold midnight.
class DateTime {
public:
    constexpr DateTime() = default;
    DateTime(QDate date, QTime time = QTime(0, 0));
    static DateTime fromSecondsSinceEpoch(std::int64_t secs) {
        DateTime d;
        d.secs_ = secs;
        return d;
    }
    // "yyyy-MM-dd hh:mm:ss" (the storage form) or "yyyy-MM-dd"; nullopt otherwise.
    static std::optional<DateTime> fromIso(const QString &text);
    static std::optional<DateTime> fromIso(const char *text, int length);
    // "dd.MM.yyyy" with an optional " hh:mm[:ss]"; nullopt otherwise.
    static std::optional<DateTime> fromRussian(const QString &text);

    QDate date() const;
    QTime time() const;
    std::int64_t secondsSinceEpoch() const { return secs_; }
    QString toIso() const;     // yyyy-MM-dd hh:mm:ss
    QString toRussian() const; // dd.MM.yyyy, with " hh:mm:ss" when the time is not midnight
    // NOLINTNEXTLINE(modernize-use-nullptr): the checker misreads the defaulted comparison
    auto operator<=>(const DateTime &) const = default;

private:
    std::int64_t secs_ = 0; // seconds since 1970-01-01 00:00:00, no time zone
};

// One value of a field or parameter: null or one of the column types.
// Integers of every integer column type travel as std::int64_t.
class Value {
public:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, Money, DateTime, QString>;

    Value() = default;
    Value(bool b) : v_(b) {}
    Value(int i) : v_(std::int64_t{i}) {}
    Value(std::int64_t i) : v_(i) {}
    Value(double d) : v_(d) {}
    Value(Money m) : v_(m) {}
    Value(DateTime d) : v_(d) {}
    // An invalid date is the null value.
    Value(QDate d) : v_(d.isValid() ? Storage(DateTime(d)) : Storage()) {}
    Value(const QString &s) : v_(s) {}
    Value(QString &&s) : v_(std::move(s)) {}
    Value(const char16_t *s) : v_(QString::fromUtf16(s)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
    bool isBool() const { return std::holds_alternative<bool>(v_); }
    bool isInt() const { return std::holds_alternative<std::int64_t>(v_); }
    bool isDouble() const { return std::holds_alternative<double>(v_); }
    bool isMoney() const { return std::holds_alternative<Money>(v_); }
    bool isDateTime() const { return std::holds_alternative<DateTime>(v_); }
    bool isText() const { return std::holds_alternative<QString>(v_); }

    // Conversions used by business code. Null gives the type's empty value
    // (false, 0, empty text, invalid date); numbers convert among each other;
    // text is parsed where that is meaningful.
    bool toBool() const;
    std::int64_t toInt() const;
    double toDouble() const;
    Money toMoney() const;
    DateTime toDateTime() const;
    QDate toDate() const;
    // Plain text form: money in fixed notation with "." and four decimals,
    // dates as dd.MM.yyyy (with the time when it is not midnight), Yes/No as
    // True/False, null as the empty text.
    QString toString() const;

    const Storage &storage() const { return v_; }
    bool operator==(const Value &o) const { return v_ == o.v_; }

private:
    Storage v_;
};

// Case-insensitive (Unicode) text ordering used wherever the system compares
// text the way a Russian reader expects; numbers, money and dates by value;
// null first. Values of unrelated kinds compare by kind.
int compareValues(const Value &a, const Value &b, bool caseInsensitive = true);

// The Russian collator behind compareValues, for callers that precompute
// sort keys. One instance per thread.
const QCollator &russianCollator(bool caseInsensitive = true);

} // namespace mv
