/*
 * Paints the small control glyphs in code: each public function hands a painting lambda to draw,
 * which runs it twice, with the palette's active and its disabled window-text colour, and packs
 * both pixmaps into one QIcon as its Normal and Disabled modes. Glyph coordinates are in a 16×16
 * logical square.
 */
#include "platform/ui/ControlIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <functional>

namespace mv::icons {

namespace {

// The colours are read from the palette when the icon is built, so the icon keeps those colours
// until it is made again.
QIcon draw(const std::function<void(QPainter &, const QColor &)> &paint) {
    QIcon icon;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
        constexpr qreal Ratio = 2.0;
        // 32×32 device pixels with a device pixel ratio of 2 keep the painter's coordinates at
        // 16×16 logical units while staying sharp on dense screens.
        QPixmap pixmap(QSize(16, 16) * Ratio);
        pixmap.setDevicePixelRatio(Ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, QApplication::palette().color(group, QPalette::WindowText));
        painter.end();
        icon.addPixmap(pixmap, group == QPalette::Active ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

} // namespace

QIcon ellipsis() {
    return draw([](QPainter &p, const QColor &c) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // Three dots 4.5 units apart, centred on x 8 and sitting low at y 11, like a text
        // ellipsis.
        for (const qreal x : {3.5, 8.0, 12.5})
            p.drawEllipse(QPointF(x, 11.0), 1.4, 1.4);
    });
}

QIcon minus() {
    return draw([](QPainter &p, const QColor &c) {
        p.setPen(QPen(c, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 8.0), QPointF(12.5, 8.0));
    });
}

QIcon dropDown() {
    return draw([](QPainter &p, const QColor &c) {
        QPainterPath arrow;
        arrow.moveTo(3.5, 6.0);
        arrow.lineTo(12.5, 6.0);
        arrow.lineTo(8.0, 11.0);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPath(arrow);
    });
}

QIcon calculator() {
    return draw([](QPainter &p, const QColor &c) {
        p.setPen(QPen(c, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(3.0, 1.5, 10.0, 13.0), 1.5, 1.5);
        p.drawRect(QRectF(5.0, 3.5, 6.0, 3.0));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        // A 3×3 keypad under the display: key columns start at x 5, 7.2 and 9.4, rows at y 8, 10
        // and 12, each key 1.4 by 1.2.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(5.0 + col * 2.2, 8.0 + row * 2.0, 1.4, 1.2));
    });
}

} // namespace mv::icons
