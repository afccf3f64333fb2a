/*
 * Lays out the prepared pages as a column of page tops in pixels and paints only the pages that
 * reach into the exposed area. The scale in pixels per millimetre decides every page size, so any
 * scale change or report replacement runs relayout(), which clears the tops and lets pagesAdded()
 * append every page again; a growing report only appends. pageAt() searches the sorted tops to
 * find where painting starts, and the highlight is kept in millimetres and converted to pixels on
 * each paint.
 */
#include "platform/reportui/ReportPreviewWidgets.h"

#include "platform/report/ReportPainter.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace mv::report {

PreviewPageView::PreviewPageView(QWidget *parent) : QWidget(parent) {
    setAutoFillBackground(false);
    // paintEvent fills the whole exposed rectangle itself, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPageView::setReport(const PreparedReport *report) {
    report_ = report;
    // Drop the highlight because its page index belongs to the report being replaced; a null
    // report lays out to zero pages.
    highlightPage_ = -1;
    relayout();
}

void PreviewPageView::setPixelsPerMm(double pixelsPerMm) {
    // Exact comparison skips the full relayout when the scale did not change; any other value
    // moves every page.
    if (pixelsPerMm == ppm_)
        return;
    ppm_ = pixelsPerMm;
    relayout();
}

QSize PreviewPageView::pageSizePx(int index) const {
    const QSizeF mm = report_->pages[static_cast<std::size_t>(index)].size;
    // Needs a non-null report and a valid index; each side is at least 1 px, e.g. 210 mm at
    // 96/25.4 ≈ 3.78 px/mm gives qRound(793.7) = 794.
    return QSize(std::max(1, qRound(mm.width() * ppm_)), std::max(1, qRound(mm.height() * ppm_)));
}

void PreviewPageView::relayout() {
    tops_.clear();
    widest_ = 0;
    bottom_ = kGap;
    pagesAdded();
    update();
}

// Appends the pages not laid out yet; the earlier ones keep their places,
// so a growing report does not cost a full layout per step.
void PreviewPageView::pagesAdded() {
    const int count = report_ ? static_cast<int>(report_->pages.size()) : 0;
    // The report has fewer pages than are laid out, so appending cannot work and everything is
    // laid out again; relayout() empties tops_ first, so this cannot recurse.
    if (count < pageCount()) {
        relayout();
        return;
    }
    for (int i = pageCount(); i < count; ++i) {
        const QSize size = pageSizePx(i);
        tops_.push_back(bottom_);
        bottom_ += size.height() + kGap;
        widest_ = std::max(widest_, size.width());
    }
    // Resized at once rather than on the scroll area's next layout pass, so
    // that a scroll position set right after a zoom lands on the new pages.
    const QSize wanted = contentSize();
    setMinimumSize(wanted);
    // The view is never smaller than the viewport, so the grey desk fills it.
    resize(parentWidget() ? wanted.expandedTo(parentWidget()->size()) : wanted);
    update();
}

QSize PreviewPageView::contentSize() const {
    // bottom_ already ends with a gap after the last page; the width adds a gap on each side plus
    // the shadow.
    return QSize(widest_ + 2 * kGap + kShadow, bottom_ + kShadow);
}

QRect PreviewPageView::pageRect(int index) const {
    if (index < 0 || index >= pageCount())
        return {};
    const QSize size = pageSizePx(index);
    // Centred, but never nearer than kGap to the left edge: with a width of 1000 and a 794 px
    // page, left = 103.
    const int left = std::max(kGap, (width() - size.width()) / 2);
    return QRect(QPoint(left, tops_[static_cast<std::size_t>(index)]), size);
}

int PreviewPageView::pageAt(int y) const {
    if (tops_.empty())
        return -1;
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    // upper_bound finds the first page starting below y, and the page before it is the one
    // containing y. With tops [14, 1145] and y = 1000 this gives page 0; a y in the top gap gives
    // -1, which is clamped to 0.
    return std::max(0, static_cast<int>(it - tops_.begin()) - 1);
}

void PreviewPageView::setHighlight(int page, const QRectF &rectMm) {
    highlightPage_ = page;
    highlightMm_ = rectMm;
    update();
}

QRect PreviewPageView::highlightRect() const {
    if (highlightPage_ < 0 || highlightPage_ >= pageCount())
        return {};
    const QRect page = pageRect(highlightPage_);
    const QRectF r(highlightMm_.topLeft() * ppm_, highlightMm_.size() * ppm_);
    // Scaled from millimetres, moved to the page origin, then widened by 2 px on each side so the
    // 2 px outline surrounds the item.
    return r.translated(page.topLeft()).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void PreviewPageView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, QColor(0x80, 0x80, 0x80));
    if (!report_)
        return;
    const int first = pageAt(exposed.top());
    // Tops only grow, so the loop stops at the first page below the exposed area.
    for (int i = std::max(0, first); i < pageCount(); ++i) {
        const QRect page = pageRect(i);
        if (page.top() > exposed.bottom())
            break;
        // The shadow counts as part of the page, so a strip that exposes only the shadow still
        // repaints it.
        if (!page.adjusted(0, 0, kShadow, kShadow).intersects(exposed))
            continue;
        painter.fillRect(page.translated(kShadow, kShadow), QColor(0x40, 0x40, 0x40));
        painter.fillRect(page, Qt::white);
        // The clip and offset let paintPage draw in page-local pixels; restoring them keeps the
        // later pages and the highlight in view coordinates.
        painter.save();
        painter.setClipRect(page);
        painter.translate(page.topLeft());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintPage(painter, report_->pages[static_cast<std::size_t>(i)], ppm_);
        painter.restore();
    }
    // Drawn after all pages so the translucent mark lies over the page content.
    if (highlightPage_ >= 0) {
        const QRect r = highlightRect();
        if (r.intersects(exposed)) {
            painter.fillRect(r, QColor(255, 200, 0, 90));
            painter.setPen(QPen(QColor(220, 120, 0), 2));
            painter.drawRect(r);
        }
    }
}

} // namespace mv::report
