#pragma once

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportModel.h"

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// Line breaking of report texts. Text is laid out once, at a fixed high
// resolution with hinting off, so the lines and their widths do not depend
// on the device that later paints them.
namespace mv::report {

// Resolution of the layout, dots per inch.
inline constexpr double kLayoutDpi = 1200.0;
// Report geometry is in millimetres.
inline constexpr double MmPerInch = 25.4;

// Maps the usual office font names to their metric-compatible free fonts
// (Arial → Liberation Sans and so on). Safe to call more than once.
void installFontSubstitutions();

// The font of `fontSpec` with hinting off, sized in points.
QFont reportFont(const FontSpec &fontSpec);

// Breaks `text` into lines inside `box` (mm, on the sheet): line breaks in
// the text are kept, leading blanks too; with `wordWrap` long lines break at
// word boundaries (or inside a word longer than the box). Lines are placed
// by the alignments; further lines that do not fit whole in the box are
// left out.
// Justified lines (all but the last of a paragraph) come as one
// PreparedLine per word, each at its place, so every output spaces them alike.
// The height (mm) the lines of `text` take when broken inside `width` mm,
// all of them, however many there are.
double textHeight(const QString &text, double width, const FontSpec &font, bool wordWrap);

// Whether `text` fits `size` (mm) whole: every line inside the height and no
// word broken or wider than the box.
bool textFits(const QString &text, QSizeF size, const FontSpec &font, bool wordWrap);

// Ascent and descent (mm) of the lines of a font, to tell where a laid-out
// line begins and ends above and below its baseline.
struct LineExtent {
    double ascent = 0;
    double descent = 0;
};
LineExtent lineExtent(const FontSpec &font);

std::vector<PreparedLine> layoutText(const QString &text, const QRectF &box, const FontSpec &font,
                                     HAlign hAlign, VAlign vAlign, bool wordWrap);

} // namespace mv::report
