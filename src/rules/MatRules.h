#pragma once

#include "platform/storage/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace mv {

class DataSet;

// --- The goods register's record filter ---

// The filter bar's choices: a manufacturer name, a make name (empty for no
// choice) and a group (0 or less for no choice).
struct MatFilterChoices {
    QString manufacturer;
    QString make;
    std::int64_t group = 0;
};

// What the filter reads of a goods row.
struct MatFilterRow {
    std::int64_t department = 0;
    std::int64_t group = 0;
    QString manufacturer; // Proizved
    QString make;         // MarkaAuto
};

// Whether a goods row is shown for `department` under `choices`. The row
// must belong to the department; a chosen make or group counts only with a
// chosen manufacturer, and a chosen make then takes the manufacturer's
// place. Texts are compared exactly.
bool ADOTMatFilterRecord(const MatFilterRow &row, const MatFilterChoices &choices, std::int64_t department);

// --- Grid columns and sorting ---

// The field and title of the price and of the sum column for a base
// currency (an unknown code counts as the rouble).
struct CurrencyColumn {
    QString field;
    QString title;
};
CurrencyColumn priceColumnFor(int valuta);
CurrencyColumn sumColumnFor(int valuta);

// What a title click on the column of `field` sorts by: the field itself,
// the make under its manufacturer, the year under manufacturer and make.
// Empty for a column whose title does not sort (the sums).
QString matSortFields(const QString &field);

// --- The layout file matgr.ini ---

inline constexpr auto MatGridIniName = u"matgr.ini";
inline constexpr auto MatGridSection = u"matgr";
inline constexpr auto MatGridComponent = u"DBGridEh1";
inline constexpr auto MatRowSection = u"Grid";
inline constexpr auto MatRowKey = u"Row";
inline constexpr auto MatSortKey = u"idx";
inline constexpr int MatDefaultRowHeight = 15;
inline constexpr auto MatDefaultSort = u"DateDoc";

// The stored layout of one grid column: seven integers.
struct MatColumnLayout {
    int position = 0;
    int width = 0;
    int marker = 0; // 0 none, 1 ascending, 2 descending
    bool visible = true;
    int sortIndex = 0;
    int dropDownRows = 0;
    int dropDownWidth = 0;
    bool operator==(const MatColumnLayout &) const = default;
};
QString matColumnKey(const QString &field);
QString formatColumnLayout(const MatColumnLayout &layout);
// Nothing for a text that is not seven integers in their ranges.
std::optional<MatColumnLayout> parseColumnLayout(const QString &text);

// The "(Default)" entry: row height and row-lines count.
struct MatGridDefaults {
    int rowHeight = MatDefaultRowHeight;
    int rowLines = 1;
};
QString formatGridDefaults(const MatGridDefaults &defaults);
std::optional<MatGridDefaults> parseGridDefaults(const QString &text);

// A stored sort order applies only when each name is a field of the goods
// table object; anything else gives the default order.
QString usableSortOrder(const QString &stored, const DataSet &goods);

// --- Deletions ---

// Deletes the goods rows whose keys are given, all in one transaction:
// every one of them or, on any failure (a row already gone included), none.
void deleteGoodsRows(Database &db, const std::vector<std::int64_t> &ids);
// Deletes the department's rows whose quantity is exactly zero; returns
// how many went.
std::int64_t deleteZeroQuantity(Database &db, std::int64_t department);
// Deletes the department's rows received from `start` to `end`, both days
// whole, in one transaction; returns how many went.
std::int64_t deleteGoodsOfPeriod(Database &db, std::int64_t department, QDate start, QDate end);
// The question the period deletion asks, with the dates as the boxes show them.
QString periodDeletionQuestion(const QString &start, const QString &end);

} // namespace mv
