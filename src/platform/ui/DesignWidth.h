#pragma once

#include <QStringList>

class QFontMetrics;
class QWidget;

namespace mv {

// Window designs give widths in pixels of their design font, an 8-point
// sans serif at 96 dpi: 5 pixels for an average character, 13 for a line.
inline constexpr int DesignCharWidth = 5;
inline constexpr int DesignLineHeight = 13;

// How much larger the font of `metrics` is than the design font: the larger
// of the ratios of the average character widths and of the line heights.
double designScale(const QFontMetrics &metrics);

// A design width made to fit the font of `metrics`: scaled by designScale()
// and never narrower than each of `samples` needs plus `padding` pixels
// beside the text.
int fittedWidth(int designWidth, const QFontMetrics &metrics, const QStringList &samples = {},
                int padding = 0);

// The narrowest width that shows `text` on at most two lines broken at
// blanks (a grid heading wraps once).
int twoLineWidth(const QFontMetrics &metrics, const QString &text);

// What a box takes beside its text: frame, margins, the buttons inside it
// and, for a drop-down box, its arrow. A box built around a line editor
// (a date or money box) counts the editor's.
int boxChrome(const QWidget *box);

// Gives a box its design width fitted to its own font, wide enough to show
// each of `samples` whole.
void setDesignWidth(QWidget *box, int designWidth, const QStringList &samples = {});

} // namespace mv
