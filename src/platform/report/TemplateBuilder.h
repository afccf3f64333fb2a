#pragma once

#include "platform/report/ReportModel.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <initializer_list>
#include <vector>

// Small makers for the report layouts the program builds in code (the
// built-in templates of its print-outs and lists). Each returns plain model
// data that a caller may adjust further.
namespace mv::report::build {

inline constexpr QSizeF A4{210.0, 297.0};
inline constexpr QSizeF A5{148.0, 210.0};

// A text object in Arial that breaks its lines to the box.
ReportObject textObject(const QString &content, QRectF rect, double pointSize = 10.0, bool bold = false,
                        HAlign align = HAlign::Left, VAlign vAlign = VAlign::Top);
// The object with a frame on all four edges.
ReportObject framed(ReportObject object, double lineWidth = 0.2);
// A line from (x1, y1) to (x2, y2), in millimetres.
ReportObject lineObject(double x1, double y1, double x2, double y2, double lineWidth);

Band band(BandKind kind, const QString &name, double height);
ReportPage page(const QString &name, QSizeF paper, Orientation orientation, double left, double top,
                double right, double bottom);

// Money with two decimals (and, if asked, a thousands separator).
ValueFormat moneyFormat(bool thousandsSeparator = false);
// A date written by `pattern` in the report notation ("dd mmmm yyyy").
ValueFormat dateFormat(const QString &pattern);

// One column of a flowing list: its width, its head and what a data row
// prints there.
struct ListColumn {
    double width;
    QString head;
    QString data;
    HAlign align = HAlign::Left;
    bool money = false;
};
double totalWidth(const std::vector<ListColumn> &columns);

// Declares report variables of one kind, in the order given.
void declareVariables(ReportTemplate &layout, VariableDecl::Kind kind,
                      std::initializer_list<const char16_t *> names);

} // namespace mv::report::build
