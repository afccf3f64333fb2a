/*
 * Paints a horizontal header whose titles may have two levels. setTitles stores the full titles by
 * logical section and notes whether any has a group, which sizeHint uses to add a group band above
 * room for two lines of heading. paintSection splits each section into that band and the heading,
 * and paintBox draws one framed box with its text and, for the marked section, the ascending sort
 * triangle. Group boxes are found by scanning visual neighbours, so moving or hiding columns
 * changes which sections share one box.
 */
#include "platform/ui/DataGridHeader.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

namespace mv {

DataGridHeader::DataGridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
}

void DataGridHeader::setTitles(const QStringList &titles) {
    titles_ = titles;
    hasGroups_ = false;
    for (const QString &t : titles_)
        hasGroups_ = hasGroups_ || t.contains(u'|');
    // The height depends on hasGroups_, so the layout is asked to take the new size hint.
    updateGeometry();
    viewport()->update();
}

void DataGridHeader::setSortMarker(int logicalIndex) {
    sortMarker_ = logicalIndex;
    viewport()->update();
}

QString DataGridHeader::group(int logicalIndex) const {
    const QString t = titles_.value(logicalIndex);
    return t.contains(u'|') ? t.section(u'|', 0, 0) : QString();
}

int DataGridHeader::bandHeight() const {
    // One line of text plus 6 px; a font 14 px high gives a 20 px band.
    return fontMetrics().height() + 6;
}

QSize DataGridHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    // Headings may wrap onto a second line; groups take a band of their own.
    const int headings = fontMetrics().height() * 2 + 6;
    // With a 14 px font: 20 + 34 = 54 px when any title has a group, 34 px otherwise.
    s.setHeight((hasGroups_ ? bandHeight() : 0) + headings);
    return s;
}

void DataGridHeader::paintBox(QPainter *painter, const QRect &rect, int logicalIndex, const QString &text,
                              bool marker) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text.clear();
    // The text is cleared and no sort indicator is set so the style draws only the frame and
    // background; text and marker are painted below.
    opt.position = QStyleOptionHeader::Middle;
    opt.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    QRect textRect = rect.adjusted(2, 1, -2, -1);
    if (marker) {
        // An upward triangle: ascending, the only order titles set.
        const int size = SortMarkerRoom - 2;
        // The triangle is 7 px wide and its centre sits 2 px plus half its width in from the box's
        // right edge.
        const QPoint c(rect.right() - 2 - size / 2, rect.center().y());
        QPainterPath arrow;
        arrow.moveTo(c.x() - size / 2.0, c.y() + size / 4.0);
        arrow.lineTo(c.x() + size / 2.0, c.y() + size / 4.0);
        arrow.lineTo(c.x(), c.y() - size / 2.0);
        arrow.closeSubpath();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->fillPath(arrow, palette().color(QPalette::ButtonText));
        painter->setRenderHint(QPainter::Antialiasing, false);
        // The heading loses the marker room so its text never runs under the triangle.
        textRect.setRight(textRect.right() - SortMarkerRoom);
    }
    painter->setPen(palette().color(QPalette::ButtonText));
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    const QRect needed = painter->fontMetrics().boundingRect(textRect, flags, text);
    // Wrapped text is used only when it fits the box; otherwise one line is cut with an ellipsis.
    if (needed.height() <= textRect.height() && needed.width() <= textRect.width())
        painter->drawText(textRect, flags, text);
    else
        painter->drawText(textRect, Qt::AlignCenter,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width()));
}

void DataGridHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const {
    if (!rect.isValid())
        return;
    painter->save();
    const QString title = titles_.value(logical);
    const QString grp = group(logical);
    const bool marker = logical == sortMarker_;
    // Without a group the heading fills the whole height; section(-1) keeps the text after the
    // last "|", so "|Heading" shows "Heading".
    if (grp.isEmpty()) {
        paintBox(painter, rect, logical, title.section(u'|', -1), marker);
        painter->restore();
        return;
    }
    // The band never takes more than half of the section, leaving room for the heading.
    const int band = std::min(bandHeight(), rect.height() / 2);
    // The group box covers every visible neighbour with the same group.
    const int visual = visualIndex(logical);
    // Hidden neighbours are stepped over; a visible column of another group ends the box.
    auto edge = [&](int step) {
        int found = visual;
        // Steps outward in visual order until the header's ends or a visible section of another
        // group.
        for (int v = visual + step; v >= 0 && v < count(); v += step) {
            const int l = logicalIndex(v);
            if (isSectionHidden(l))
                continue;
            if (group(l) != grp)
                break;
            found = v;
        }
        return found;
    };
    const int first = edge(-1);
    const int last = edge(1);
    const int left = sectionViewportPosition(logicalIndex(first));
    const int lastLogical = logicalIndex(last);
    const int right = sectionViewportPosition(lastLogical) + sectionSize(lastLogical);
    const QRect groupRect(left, rect.top(), right - left, band);
    // Each section paints the whole group box but clipped to its own part of the band, so
    // neighbours together show one continuous box that scrolls and resizes with them.
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), band), Qt::IntersectClip);
    paintBox(painter, groupRect, logical, grp, false);
    painter->restore();
    // Restore and save again drop the clip, so the heading below is not cut away.
    painter->save();
    paintBox(painter, QRect(rect.left(), rect.top() + band, rect.width(), rect.height() - band), logical,
             title.section(u'|', 1), marker);
    painter->restore();
}

} // namespace mv
