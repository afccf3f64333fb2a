/*
 * Paints the program's pictures into pixmaps at run time with QPainter. There is an emblem, a side
 * view of a car, and a splash that combines both over a sky gradient with two lines of text.
 * shellPicture makes a transparent pixmap of the requested size and passes a box to the private
 * painters, which scale their shapes to whatever box they receive.
 */
#include "shell/Pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A side view of a saloon car fitted into `box`.
void paintVehicle(QPainter &p, const QRectF &box, const QColor &body) {
    // Maps fractions 0..1 of the box to pixels, so the car stretches with the box's aspect ratio
    // rather than keeping its own.
    const auto at = [&box](double x, double y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    QPainterPath shape;
    shape.moveTo(at(0.04, 0.72));
    shape.lineTo(at(0.06, 0.52));
    shape.lineTo(at(0.26, 0.46));
    shape.lineTo(at(0.38, 0.22));
    shape.lineTo(at(0.68, 0.22));
    shape.lineTo(at(0.82, 0.46));
    shape.lineTo(at(0.95, 0.52));
    shape.lineTo(at(0.97, 0.72));
    shape.closeSubpath();
    // The vertical gradient runs from roof to sill: lighter above, darker below.
    QLinearGradient shade(at(0, 0.2), at(0, 0.75));
    shade.setColorAt(0, body.lighter(140));
    shade.setColorAt(1, body.darker(130));
    p.setPen(QPen(body.darker(180), 1.5));
    p.setBrush(shade);
    p.drawPath(shape);

    // Both panes are in one path and are filled by a single draw. They keep the body's outline
    // pen.
    QPainterPath windows;
    windows.moveTo(at(0.30, 0.46));
    windows.lineTo(at(0.40, 0.27));
    windows.lineTo(at(0.52, 0.27));
    windows.lineTo(at(0.52, 0.46));
    windows.closeSubpath();
    windows.moveTo(at(0.55, 0.46));
    windows.lineTo(at(0.55, 0.27));
    windows.lineTo(at(0.66, 0.27));
    windows.lineTo(at(0.76, 0.46));
    windows.closeSubpath();
    p.setBrush(QColor(200, 225, 245));
    p.drawPath(windows);

    // r is 0.132 of the box height. The tyre radius of 1.6r is about 0.21 of the height, so wheels
    // centred at 0.74 reach about 0.95 of the box.
    const double r = 0.11 * box.height() * 1.2;
    for (const double x : {0.24, 0.78}) {
        const QPointF centre = at(x, 0.74);
        p.setBrush(QColor(40, 40, 40));
        p.drawEllipse(centre, r * 1.6, r * 1.6);
        p.setBrush(QColor(190, 190, 190));
        p.drawEllipse(centre, r * 0.8, r * 0.8);
    }
}

void paintEmblem(QPainter &p, const QRectF &box) {
    QRadialGradient glow(box.center(), box.width() / 2);
    glow.setColorAt(0, QColor(255, 230, 150));
    glow.setColorAt(1, QColor(200, 120, 30));
    p.setPen(QPen(QColor(120, 60, 10), 2));
    p.setBrush(glow);
    // The 2 px inset keeps the 2 px outline inside the pixmap instead of clipped at its edge.
    p.drawEllipse(box.adjusted(2, 2, -2, -2));
    QFont font(u"Liberation Serif"_s);
    font.setPixelSize(static_cast<int>(box.height() * 0.55));
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(90, 30, 10));
    p.drawText(box, Qt::AlignCenter, u"Л"_s);
}

} // namespace

QPixmap shellPicture(ShellPicture picture, QSize size) {
    QPixmap pixmap(size);
    // The transparent fill leaves everything outside the emblem or car clear; the splash then
    // covers the whole pixmap with its sky.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(0, 0), QSizeF(size));
    switch (picture) {
    case ShellPicture::Emblem:
        paintEmblem(p, box);
        break;
    case ShellPicture::Vehicle:
        paintVehicle(p, box.adjusted(4, 4, -4, -4), QColor(30, 90, 170));
        break;
    case ShellPicture::Splash: {
        QLinearGradient sky(box.topLeft(), box.bottomLeft());
        sky.setColorAt(0, QColor(25, 60, 120));
        sky.setColorAt(1, QColor(150, 190, 230));
        p.fillRect(box, sky);
        // The emblem uses a fixed 80 px box, 18 px from the top and centred across. The car spans
        // the width less 20 px on each side, from 45% of the height.
        paintEmblem(p, QRectF(box.width() / 2 - 40, 18, 80, 80));
        paintVehicle(p, QRectF(20, box.height() * 0.45, box.width() - 40, box.height() * 0.32),
                     QColor(180, 30, 40));
        QFont font(u"Liberation Sans"_s);
        font.setPixelSize(22);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, box.height() - 56, box.width(), 30), Qt::AlignCenter,
                   u"\"Лорвена\" - Тармелон"_s);
        font.setPixelSize(12);
        font.setBold(false);
        p.setFont(font);
        p.drawText(QRectF(0, box.height() - 28, box.width(), 20), Qt::AlignCenter, u"Загрузка..."_s);
        break;
    }
    }
    return pixmap;
}

} // namespace mv
