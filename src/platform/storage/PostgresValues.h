#pragma once

// The parts of the PostgreSQL engine its source files share: names, values
// to text and back, statement parameters and row locators.

#include "platform/storage/PostgresDatabase.h"

#include <QByteArray>
#include <QString>

#include <libpq-fe.h>

#include <optional>
#include <utility>
#include <vector>

namespace mv::pg {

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

extern const QString RowChangedMessage;

// Unquoted identifiers fold to lower case on the server (ASCII letters only).
QString foldName(const QString &name);
// The folded name, quoted, so that no name can change what a statement does.
QString quoteName(const QString &name);

QByteArray dateTimeText(const DateTime &dt);
QByteArray moneyText(Money m);
QByteArray doubleText(double d);
QByteArray int64Text(std::int64_t i);
// Reads "digits[.digits]" with an optional sign into ten-thousandths,
// rounding further decimals halves to even; nullopt when out of range.
std::optional<Money> parseNumeric(const char *p, const char *end);
// "yyyy-mm-dd[ hh:mm:ss[.ffffff]][+zz[:zz]][ BC]" as the server writes it in
// the ISO date style; fractions of a second are dropped, a zone offset is
// ignored (the wall-clock time of the session is what is shown).
std::optional<DateTime> parseTimestamp(const char *p, const char *end);

// How the cells of one result column are turned into values.
enum class Reader { Bool, Int, Money, Double, DateTime, Text };

struct ResultColumn {
    Reader reader;
    ColumnDef def;
};

ResultColumn describeColumn(Oid type, int typmod);

// The columns of a result as the engine hands them on, how each cell is
// read, and how many leading columns (the locator's) come before them.
struct ResultLayout {
    std::vector<ColumnDef> columns;
    std::vector<Reader> readers;
    int leading = 0;
};

// The name this session goes by on the server (its application_name):
// the program, its process, the user and the computer, so that two desks on
// one computer or under one server role can be told apart.
QByteArray sessionName();

// The row locator: the row version's physical address and the transaction
// that wrote it. The pair is never reused for another row, whereas an
// address alone may be after the row is deleted and the space reclaimed.
Value makeLocator(const char *ctid, const char *xmin);
std::pair<QByteArray, QByteArray> splitLocator(const Value &locator);

} // namespace mv::pg

namespace mv {

// Parameter texts and types for one statement. Values travel as text;
// typed values carry their type so the server resolves operators as for a
// column of that type, text and row values stay untyped so the server reads
// them as whatever the context (a column) needs.
class PostgresDatabase::Bindings {
public:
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
                    type = pg::BoolOid;
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    text = pg::int64Text(v);
                    type = pg::Int8Oid;
                } else if constexpr (std::is_same_v<T, double>) {
                    text = pg::doubleText(v);
                    type = pg::Float8Oid;
                } else if constexpr (std::is_same_v<T, Money>) {
                    text = pg::moneyText(v);
                    type = pg::NumericOid;
                } else if constexpr (std::is_same_v<T, DateTime>) {
                    text = pg::dateTimeText(v);
                    type = pg::TimestampOid;
                } else {
                    text = v.toUtf8();
                }
            },
            value.storage());
        texts_.push_back(std::move(text));
        nulls_.push_back(null);
        types_.push_back(typed ? type : 0);
    }
    void addText(const QByteArray &text, Oid type) {
        texts_.push_back(text);
        nulls_.push_back(false);
        types_.push_back(type);
    }
    int count() const { return static_cast<int>(texts_.size()); }
    const Oid *types() const { return types_.data(); }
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

} // namespace mv
