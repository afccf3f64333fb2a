#pragma once

#include "platform/report/PreparedReport.h"

#include <QRect>
#include <QWidget>

#include <vector>

namespace mv::report {

// The preview's desk: the pages one under the other, centred, each with a
// shadow, at a scale of pixels per millimetre. Only the pages in the exposed
// area are painted, so long reports scroll as fast as short ones.
class PreviewPageView : public QWidget {
public:
    static constexpr int kGap = 14; // between pages and around them
    static constexpr int kShadow = 4;

    explicit PreviewPageView(QWidget *parent = nullptr);

    // The view keeps a pointer; the owner calls pagesAdded() when pages were
    // appended and setReport() when the report was replaced.
    void setReport(const PreparedReport *report);
    void pagesAdded();
    void setPixelsPerMm(double pixelsPerMm);
    double pixelsPerMm() const { return ppm_; }

    int pageCount() const { return static_cast<int>(tops_.size()); }
    QRect pageRect(int index) const;
    // The page at height `y`, or the nearest one; -1 without pages.
    int pageAt(int y) const;
    // Marks a found item (millimetres on page `page`); page -1 clears it.
    void setHighlight(int page, const QRectF &rectMm);
    QRect highlightRect() const;
    QSize contentSize() const;
    QSize sizeHint() const override { return contentSize(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void relayout();
    QSize pageSizePx(int index) const;

    const PreparedReport *report_ = nullptr;
    double ppm_ = 96.0 / 25.4;
    std::vector<int> tops_;
    int widest_ = 0;
    int bottom_ = kGap;
    int highlightPage_ = -1;
    QRectF highlightMm_;
};

} // namespace mv::report
