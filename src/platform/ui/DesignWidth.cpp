/*
 * Turns design widths, given in pixels of the design font, into widths for a widget's real font.
 * It widens them so that sample strings fit beside the widget's frame, margins and buttons.
 * setDesignWidth polishes the box, measures its chrome with boxChrome and fixes its width to
 * fittedWidth's result.
 */
#include "platform/ui/DesignWidth.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace mv {

namespace {

// The line editor keeps two pixels on each side of its text and one for the cursor.
constexpr int LineEditTextMargins = 2 * 2 + 1;

int lineEditChrome(const QLineEdit *edit) {
    // The minimum size hint is one widest character plus everything around it.
    return edit->minimumSizeHint().width() - edit->fontMetrics().maxWidth() + LineEditTextMargins;
}

} // namespace

double designScale(const QFontMetrics &metrics) {
    const double byWidth = static_cast<double>(metrics.averageCharWidth()) / DesignCharWidth;
    const double byHeight = static_cast<double>(metrics.height()) / DesignLineHeight;
    // Average width 6 and height 16 give 1.2 and about 1.23, so the scale is about 1.23.
    return std::max(byWidth, byHeight);
}

int fittedWidth(int designWidth, const QFontMetrics &metrics, const QStringList &samples, int padding) {
    // Design width 100 at scale 1.23 gives 123; a sample 125 wide with padding 5 raises it to 130.
    int width = static_cast<int>(std::lround(designWidth * designScale(metrics)));
    for (const QString &sample : samples)
        width = std::max(width, metrics.horizontalAdvance(sample) + padding);
    return width;
}

int twoLineWidth(const QFontMetrics &metrics, const QString &text) {
    int best = metrics.horizontalAdvance(text);
    // Each blank is tried as the break point; text without blanks keeps its one-line width.
    for (qsizetype at = text.indexOf(u' '); at >= 0; at = text.indexOf(u' ', at + 1)) {
        const int first = metrics.horizontalAdvance(text.left(at));
        const int second = metrics.horizontalAdvance(text.mid(at + 1));
        best = std::min(best, std::max(first, second));
    }
    return best;
}

int boxChrome(const QWidget *box) {
    if (const auto *edit = qobject_cast<const QLineEdit *>(box))
        return lineEditChrome(edit);
    if (const auto *combo = qobject_cast<const QComboBox *>(box)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        // The combo's frame and arrow around content of zero width and one line high.
        const QSize frame = combo->style()->sizeFromContents(QStyle::CT_ComboBox, &opt,
                                                             QSize(0, combo->fontMetrics().height()), combo);
        // An editable combo adds its editor's chrome, a fixed one only the text margins.
        return frame.width() + (combo->lineEdit() ? lineEditChrome(combo->lineEdit()) : LineEditTextMargins);
    }
    // Other composites, such as date or money boxes, count their direct child line editor.
    if (const auto *edit = box->findChild<const QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
        return lineEditChrome(edit);
    return LineEditTextMargins;
}

void setDesignWidth(QWidget *box, int designWidth, const QStringList &samples) {
    // Polishing first applies the style, so the font and chrome measured are those shown.
    box->ensurePolished();
    box->setFixedWidth(fittedWidth(designWidth, box->fontMetrics(), samples, boxChrome(box)));
}

} // namespace mv
