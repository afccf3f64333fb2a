/*
 * Draws prepared pages with QPainter, in millimetres scaled by a pixels-per-millimetre factor, so
 * the preview, a printer and PDF share one drawing path. paintPage draws each item of a page
 * inside its own save/restore, so the clip, pen, brush and font set for one item never reach the
 * next. paintReport sets each sheet's layout from its page, opens the painter once and calls
 * paintPage for every page. exportPdf drives paintReport through a PDF writer whose output goes to
 * a file replacement that is committed only after the writer is gone.
 */
#include "platform/report/ReportPainter.h"

#include "platform/system/FileErrors.h"
#include "platform/system/WholeFile.h"

#include "platform/report/ReportError.h"
#include "platform/report/TextLayout.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace mv::report {

namespace {

// Millimetres per typographic point, a point being 1/72 inch.
constexpr double MmPerPoint = MmPerInch / 72.0;
// Resolution given to the PDF writer; paintReport derives its pixels per millimetre from the
// writer's logical DPI, which follows this setting.
constexpr int PdfDpi = 1200;

// Converts a box in millimetres to device units by multiplying every coordinate and length by ppm.
QRectF scaled(const QRectF &mm, double ppm) {
    return QRectF(mm.left() * ppm, mm.top() * ppm, mm.width() * ppm, mm.height() * ppm);
}

// Negative widths are clamped to zero, which QPainter draws as a one-pixel cosmetic line. Square
// caps and mitre joins let the edges of a frame or rectangle close at the corners without gaps.
QPen linePen(double widthMm, double ppm) {
    QPen pen(Qt::black);
    pen.setWidthF(std::max(widthMm, 0.0) * ppm);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void paintText(QPainter &painter, const PreparedItem &item, double ppm) {
    // An item with no prepared lines draws nothing and sets no clip.
    if (item.lines.empty())
        return;
    QFont font = reportFont(item.font);
    // The same size in millimetres on every device: points → mm → device
    // pixels, expressed in the device's own points.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    // When ppm equals the device's DPI divided by MmPerInch, as paintReport computes it, the
    // factors cancel and a 10 pt font stays 10 pt; a preview drawn at a larger ppm scales the text
    // with the page.
    font.setPointSizeF(item.font.pointSize * MmPerPoint * ppm * 72.0 / dpi);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // IntersectClip keeps any clip the caller already set; text running past the item's box is cut
    // off there.
    painter.setClipRect(scaled(item.rect, ppm), Qt::IntersectClip);
    for (const PreparedLine &line : item.lines)
        painter.drawText(QPointF(line.baseline.x() * ppm, line.baseline.y() * ppm), line.text);
}

// Draws only the edges the frame asks for, each along the outline of the scaled box.
void paintFrame(QPainter &painter, const PreparedItem &item, double ppm) {
    const FrameSpec &f = item.frame;
    if (!f.any())
        return;
    painter.setPen(linePen(f.lineWidth, ppm));
    const QRectF r = scaled(item.rect, ppm);
    if (f.left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (f.top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (f.right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (f.bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

QPageLayout pageLayoutOf(const PreparedPage &page) {
    // The page's size is treated as the sheet already turned, so a landscape sheet is turned back
    // to the paper as fed and QPageLayout turns it again: a 297 × 210 landscape sheet gives 210 ×
    // 297 paper. ExactMatch keeps the size as given instead of snapping to a nearby standard size.
    const QSizeF paper = page.orientation == Orientation::Landscape ? page.size.transposed() : page.size;
    return QPageLayout(QPageSize(paper, QPageSize::Millimeter, {}, QPageSize::ExactMatch),
                       page.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void paintPage(QPainter &painter, const PreparedPage &page, double pixelsPerMm) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PreparedItem &item : page.items) {
        painter.save();
        switch (item.kind) {
        case ObjectKind::Text:
            paintText(painter, item, pixelsPerMm);
            // Clipping is switched off before the frame so its lines, which straddle the box's
            // edges, are not cut in half.
            painter.setClipping(false);
            paintFrame(painter, item, pixelsPerMm);
            break;
        case ObjectKind::Line: {
            painter.setPen(linePen(item.lineWidth, pixelsPerMm));
            const QRectF r = scaled(item.rect, pixelsPerMm);
            // A line joins the box's top-left and bottom-right corners, as the model stores it.
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        }
        case ObjectKind::Rect:
            painter.setPen(linePen(item.lineWidth, pixelsPerMm));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(scaled(item.rect, pixelsPerMm));
            break;
        case ObjectKind::Picture:
            if (!item.picture.isNull())
                painter.drawImage(scaled(item.rect, pixelsPerMm), item.picture);
            paintFrame(painter, item, pixelsPerMm);
            break;
        }
        painter.restore();
    }
    painter.restore();
}

void paintReport(QPagedPaintDevice &device, const PreparedReport &report) {
    if (report.pages.empty())
        return;
    // The first sheet's layout must be in place before begin(), which opens the first page; each
    // later page sets its own layout before newPage().
    device.setPageLayout(pageLayoutOf(report.pages.front()));
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError(u"Не удалось начать печать отчёта «%1»"_s.arg(report.title));
    for (std::size_t i = 0; i < report.pages.size(); ++i) {
        const PreparedPage &page = report.pages[i];
        if (i > 0) {
            device.setPageLayout(pageLayoutOf(page));
            device.newPage();
        }
        // Recomputed for every page from the device's DPI, so every sheet is drawn at the device's
        // own scale.
        const double ppm = device.logicalDpiX() / MmPerInch;
        paintPage(painter, page, ppm);
    }
    painter.end();
}

void exportPdf(const PreparedReport &report, const QString &path) {
    try {
        FileReplacement file(path);
        {
            // The writer lives in this inner scope so that it finishes the PDF when destroyed,
            // before the file is committed.
            QPdfWriter writer(&file.device());
            writer.setResolution(PdfDpi);
            writer.setTitle(report.title);
            if (report.pages.empty()) {
                // An empty report still gives a valid file of one blank sheet.
                PreparedReport blank = report;
                blank.pages.emplace_back();
                paintReport(writer, blank);
            } else {
                paintReport(writer, report);
            }
        }
        // Every write of the writer went straight to the file; a failed one
        // is reported here.
        file.commit();
    } catch (const FileError &e) {
        // File errors reach the caller as ReportError, keeping the same user message and detail.
        throw ReportError(e.userMessage(), e.detail());
    }
}

} // namespace mv::report
