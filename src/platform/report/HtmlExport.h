#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportError.h"

#include <QString>

namespace mv::report {

// Writes the prepared pages as one self-contained UTF-8 HTML file: every
// page is a box of its size in millimetres, every item is placed absolutely
// on it with its font, alignment and frame, and pictures are embedded. The
// text keeps the prepared line breaks, so the file matches the printout.
// Throws ReportError naming the file when it cannot be written; an existing
// file is replaced only once the new one is complete.
void exportHtml(const PreparedReport &report, const QString &path);

// The same document as text (for callers that keep it in memory).
QString htmlDocument(const PreparedReport &report);

} // namespace mv::report
