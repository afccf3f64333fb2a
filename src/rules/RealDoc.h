#pragma once

#include "platform/storage/Database.h"
#include "platform/values/Money.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace mv {

class DataSet;

// --- The document panel of the goods register ---

// What the panel assembles: nothing yet (panel hidden), a sale into the
// sales department, a transfer into a chosen department, or a price list.
enum class RealDocMode { None, Sale, Transfer, PriceList };

// The panel's title line for a mode.
QString realDocTitle(RealDocMode mode);

// Why choosing a mode is refused: a sale or a transfer out of the sales
// department itself. `sales` is the sales department of the settings
// (nothing when none is set).
struct RealDocRefusal {
    QString text;
    bool yesButton = false; // the sale's box has Yes, the transfer's OK
};
std::optional<RealDocRefusal> realDocRefusal(RealDocMode mode, std::int64_t current,
                                             std::optional<std::int64_t> sales);

// The first item of the "Документы" menu for the current line.
QString certificateItemCaption(const QString &make, const QString &name);

// A quantity as a whole number, halves to the even one (2.5 gives 2, 3.5
// gives 4, -2.5 gives -2).
std::int64_t wholeQuantity(Money quantity);

// One line as posting needs it: the line's own values and those it looks
// up in its source goods row.
struct RealDocLine {
    std::int64_t id = 0; // the source goods row
    std::int64_t group = 0;
    QString name, unit, maker;
    Money quantity; // as typed
    Money price;    // the line's rouble price
    // From the source row: foreign prices and the vehicle or unit data.
    Money priceDollar, priceEuro, priceYen;
    QString position, make, engineNo, chassisNo, bodyNo, frameNo, colour, year, vin;
};

// Where a posted document goes.
struct RealDocTarget {
    std::int64_t from = 0; // the current department
    std::int64_t to = 0;   // the receiving department
    QDate date;            // the document date
};

// Posts a document in one transaction: for each line whose quantity rounds
// to more than zero, the source row's quantity becomes its own rounded
// quantity less the line's rounded one (one UPDATE on the stored value, so
// two workstations never lose a decrease), and a new row in the receiving
// department records the line. Any failure (a receiving department or a
// source row that no longer exists included) stores nothing and throws,
// naming the line where one is at fault.
void postRealDoc(Database &db, const std::vector<RealDocLine> &lines, const RealDocTarget &target);

// Reads the lines of `MemRealDoc` (with their looked-up fields) in order.
std::vector<RealDocLine> realDocLines(const DataSet &lines);

// Appends lines for goods rows given by their row positions in `goods`
// (the filtered view, in its order): name, unit, price, key, group and
// maker copied, quantity 0. One pass, one notification.
void appendRealDocLines(DataSet &lines, const DataSet &goods, const std::vector<int> &goodsRows);

} // namespace mv
