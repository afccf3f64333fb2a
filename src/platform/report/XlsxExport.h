#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportError.h"

#include <QString>

namespace mv::report {

// Writes the prepared pages as a workbook with one worksheet. Every printed
// line becomes a row: items of the same band printing, or page objects at
// the same height, in page order and from top to bottom. Items are put into
// columns by their left edge, so a list's columns line up over all rows.
// Items holding exactly one number, amount or date become numeric cells
// (amounts with the format 0.00, dates dd.mm.yyyy); everything else is text.
// Throws ReportError naming the file when it cannot be written.
void exportXlsx(const PreparedReport &report, const QString &path);

} // namespace mv::report
