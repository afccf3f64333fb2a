#pragma once

#include "platform/report/ReportModel.h"
#include "platform/storage/Database.h"

#include <QDate>
#include <QString>

namespace mv {

// The warehouse print-outs: two lists over the goods table and three
// print-outs of the document being assembled in the goods register.
enum class WarehouseReport {
    Real,      // the sales into the sales department over a period
    VedMat,    // the stock list of a department
    Naklad,    // the waybill of the document
    CopyCheck, // the copy of a receipt for the document
    Price,     // the price list of the document
};

// The data a layout lists: the goods query for the two lists, the document
// lines for the other three.
inline constexpr auto GoodsQueryData = u"ADOQMat";
inline constexpr auto DocumentLinesData = u"MemRealDoc";

// The template file in the data folder ("Real.rkt" ...).
QString warehouseTemplateFile(WarehouseReport report);
// The layout the program falls back to when the file is missing.
report::ReportTemplate warehouseTemplate(WarehouseReport report);

// The goods queries with their parameters. Sales take whole days: a row
// stamped with a time of day on the last day still counts.
struct GoodsQuery {
    QString sql;
    Params params;
};
GoodsQuery salesQuery(const QDate &from, const QDate &to, std::int64_t salesDepartment);
GoodsQuery stockQuery(std::int64_t department);

} // namespace mv
