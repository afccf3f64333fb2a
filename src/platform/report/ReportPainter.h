#pragma once

#include "platform/report/PreparedReport.h"

#include <QPageLayout>
#include <QString>

class QPainter;
class QPagedPaintDevice;

namespace mv::report {

// Paints one prepared page with `painter`, whose current transform maps
// device units; `pixelsPerMm` scales millimetres to those units. The same
// code paints the preview, the printer and PDF.
void paintPage(QPainter &painter, const PreparedPage &page, double pixelsPerMm);

// The sheet a page prints on: its paper size, orientation and no margins.
QPageLayout pageLayoutOf(const PreparedPage &page);

// Paints every page onto a paged device (printer or PDF writer), one sheet
// per page, each with the page's size and orientation. The pages are drawn in
// sheet coordinates: a printer must be set to its full page.
void paintReport(QPagedPaintDevice &device, const PreparedReport &report);

// Writes the report as PDF; throws ReportError when the file cannot be written.
void exportPdf(const PreparedReport &report, const QString &path);

} // namespace mv::report
