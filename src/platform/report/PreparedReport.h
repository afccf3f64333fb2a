#pragma once

#include "platform/report/ReportModel.h"
#include "platform/values/Value.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// Prepared pages: what the engine produced from a template, its variables
// and its data, ready to be painted on screen, printer or PDF, or exported.
// Text is already broken into lines here, so every output shows the same
// line breaks. All lengths in millimetres from the sheet's top-left corner.
namespace mv::report {

struct PreparedLine {
    QString text;
    QPointF baseline; // start of the line's baseline on the sheet
    double width = 0; // natural width of the line
};

struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;  // the object's box on the sheet; text is clipped to it
    QString text; // text objects: the whole text after substitution
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    FrameSpec frame;
    double lineWidth = 0.2;
    std::vector<PreparedLine> lines; // text objects: the laid-out lines
    QImage picture;
    // When the text is exactly one value in brackets, that value with its
    // type (for exports that keep numbers and dates as numbers and dates).
    Value value;
    // The band the item came from (-1 for page objects), and the running
    // number of that band's printing; exports group items into rows by it.
    int band = -1;
    int bandRun = -1;
};

struct PreparedPage {
    QSizeF size{210.0, 297.0};
    Orientation orientation = Orientation::Portrait;
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    QString title;
    std::vector<PreparedPage> pages;
};

} // namespace mv::report
