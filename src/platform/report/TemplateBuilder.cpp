/*
 * Builds pieces of the report model in code: each function fills a default-constructed model value
 * with the settings given and returns it by value, so calls can be nested, as in
 * framed(textObject(...)), and the result adjusted further.
 */
#include "platform/report/TemplateBuilder.h"

using namespace Qt::StringLiterals;

namespace mv::report::build {

ReportObject textObject(const QString &content, QRectF rect, double pointSize, bool bold, HAlign align,
                        VAlign vAlign) {
    ReportObject object;
    object.kind = ObjectKind::Text;
    object.text = content;
    object.rect = rect;
    // Italic and underline are always off here; a caller that needs them sets them on the returned
    // object.
    object.font = FontSpec{u"Arial"_s, pointSize, bold, false, false};
    object.hAlign = align;
    object.vAlign = vAlign;
    object.wordWrap = true;
    return object;
}

ReportObject framed(ReportObject object, double lineWidth) {
    // Turns all four edges on, replacing whatever frame the object had.
    object.frame = {true, true, true, true, lineWidth};
    return object;
}

ReportObject lineObject(double x1, double y1, double x2, double y2, double lineWidth) {
    ReportObject object;
    object.kind = ObjectKind::Line;
    // The two points become the box's top-left and bottom-right corners, which the painter joins
    // as the line; a horizontal line has y1 equal to y2 and so a zero height.
    object.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    object.lineWidth = lineWidth;
    return object;
}

Band band(BandKind kind, const QString &name, double height) {
    Band b;
    b.kind = kind;
    b.name = name;
    b.height = height;
    return b;
}

ReportPage page(const QString &name, QSizeF paper, Orientation orientation, double left, double top,
                double right, double bottom) {
    ReportPage p;
    p.name = name;
    p.paperSize = paper;
    p.orientation = orientation;
    p.marginLeft = left;
    p.marginTop = top;
    p.marginRight = right;
    p.marginBottom = bottom;
    return p;
}

ValueFormat moneyFormat(bool thousandsSeparator) {
    ValueFormat format;
    format.kind = ValueFormat::Kind::Money;
    format.decimals = 2;
    format.thousandsSeparator = thousandsSeparator;
    return format;
}

ValueFormat dateFormat(const QString &pattern) {
    ValueFormat format;
    format.kind = ValueFormat::Kind::Date;
    format.pattern = pattern;
    return format;
}

// Sum of the column widths in mm; an empty list gives 0.
double totalWidth(const std::vector<ListColumn> &columns) {
    double width = 0;
    for (const ListColumn &column : columns)
        width += column.width;
    return width;
}

// Each name is appended with an empty default, after any variables the layout already declares.
void declareVariables(ReportTemplate &layout, VariableDecl::Kind kind,
                      std::initializer_list<const char16_t *> names) {
    for (const char16_t *name : names)
        layout.variables.push_back({QString::fromUtf16(name), kind, {}});
}

} // namespace mv::report::build
