/*
 * Measures and breaks report text at a fixed 1200 dpi, using a shared one-pixel image as the paint
 * device and LayoutPxPerMm to convert millimetres into layout pixels and back. textHeight,
 * textFits and layoutText each turn line endings into Unicode line separators and build a
 * QTextLayout with reportFont. The first two stack lines through layOut; layoutText runs its own
 * loop with justification, then turns the lines into PreparedLine pieces placed on the sheet.
 * reportFont installs the font substitutions before building a font, so every measurement uses the
 * same mapped families.
 */
#include "platform/report/TextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>

#include <mutex>

using namespace Qt::StringLiterals;

namespace mv::report {

namespace {

// 1200 / 25.4 is about 47.24 layout pixels per millimetre, so a 10 mm box is about 472.4 px wide;
// millimetre values are multiplied by this on the way in and divided by it on the way out.
constexpr double LayoutPxPerMm = kLayoutDpi / MmPerInch;

// A paint device that only tells QTextLayout the layout resolution.
const QImage &layoutDevice() {
    // The static is built on first use; C++ runs that initialisation once even with concurrent
    // callers, and every later call returns the same image.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // Qt stores resolution per metre: 1200 / 25.4 * 1000 is about 47244.09, rounded to 47244,
        // which QTextLayout and QFontMetricsF read back as about 1200 dpi.
        const int dotsPerMeter = qRound(kLayoutDpi / MmPerInch * 1000.0);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// CRLF is replaced first so a Windows line end becomes one break, not two; then lone CR, then LF
// become U+2028, which QTextLayout takes as a forced break inside one paragraph.
QString withLineSeparators(const QString &text) {
    QString prepared = text;
    prepared.replace(u"\r\n"_s, u"\n"_s);
    prepared.replace(u'\r', u'\n');
    prepared.replace(u'\n', QChar::LineSeparator);
    return prepared;
}

// Lays `text` out in lines of `widthPx`; returns the total height in pixels
// and, through `widest`, the widest line.
double layOut(QTextLayout &layout, double widthPx, QTextOption::WrapMode wrap, double *widest = nullptr) {
    QTextOption option;
    option.setWrapMode(wrap);
    option.setAlignment(Qt::AlignLeft);
    option.setUseDesignMetrics(true);
    layout.setCacheEnabled(false);
    layout.setTextOption(option);
    double y = 0;
    double wide = 0;
    layout.beginLayout();
    // createLine returns an invalid line once all text is placed; each line is put directly under
    // the previous one at its own height, so y ends as the total height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthPx);
        line.setPosition(QPointF(0, y));
        y += line.height();
        // naturalTextWidth is the width the glyphs actually take, which can exceed widthPx under
        // NoWrap or when a word cannot be broken.
        wide = std::max(wide, line.naturalTextWidth());
    }
    layout.endLayout();
    if (widest)
        *widest = wide;
    return y;
}

} // namespace

double textHeight(const QString &text, double width, const FontSpec &fontSpec, bool wordWrap) {
    if (text.isEmpty())
        return 0;
    QTextLayout layout(withLineSeparators(text), reportFont(fontSpec), &layoutDevice());
    // A negative width is clamped to zero, and the pixel height is divided back into millimetres;
    // WrapAtWordBoundaryOrAnywhere matches layoutText, so the height agrees with what gets
    // printed.
    return layOut(layout, std::max(0.0, width) * LayoutPxPerMm,
                  wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap) /
           LayoutPxPerMm;
}

bool textFits(const QString &text, QSizeF size, const FontSpec &fontSpec, bool wordWrap) {
    if (text.isEmpty())
        return true;
    // 0.2 mm is about 9.45 layout pixels of slack on the height, and on the width for unwrapped
    // text.
    constexpr double ToleranceMm = 0.2;
    QTextLayout layout(withLineSeparators(text), reportFont(fontSpec), &layoutDevice());
    double widest = 0;
    // Breaking only between words: a word wider than the box shows as a line
    // wider than the box.
    const double height = layOut(layout, std::max(0.0, size.width()) * LayoutPxPerMm,
                                 wordWrap ? QTextOption::WordWrap : QTextOption::NoWrap, &widest);
    // Wrapped text gets no tolerance on the width: laid out in the box, a
    // word wider than it by a hair would be broken.
    return height <= (size.height() + ToleranceMm) * LayoutPxPerMm &&
           widest <= (size.width() + (wordWrap ? 0.0 : ToleranceMm)) * LayoutPxPerMm;
}

LineExtent lineExtent(const FontSpec &fontSpec) {
    // QFontMetricsF on the layout device measures in pixels at 1200 dpi; dividing by LayoutPxPerMm
    // gives millimetres.
    const QFontMetricsF metrics(reportFont(fontSpec), &layoutDevice());
    return {metrics.ascent() / LayoutPxPerMm, metrics.descent() / LayoutPxPerMm};
}

void installFontSubstitutions() {
    // call_once inserts the substitutions a single time, even when fonts are first built from
    // several threads; reportFont calls this before building each font.
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitution(u"Arial"_s, u"Liberation Sans"_s);
        QFont::insertSubstitution(u"Helvetica"_s, u"Liberation Sans"_s);
        QFont::insertSubstitution(u"Arial Narrow"_s, u"Liberation Sans Narrow"_s);
        QFont::insertSubstitution(u"Times New Roman"_s, u"Liberation Serif"_s);
        QFont::insertSubstitution(u"Courier New"_s, u"Liberation Mono"_s);
    });
}

QFont reportFont(const FontSpec &fontSpec) {
    installFontSubstitutions();
    // An empty family becomes Arial, which the substitutions map to Liberation Sans; a size of
    // zero or below becomes 10 pt.
    QFont font(fontSpec.family.isEmpty() ? u"Arial"_s : fontSpec.family);
    font.setPointSizeF(fontSpec.pointSize > 0 ? fontSpec.pointSize : 10.0);
    font.setBold(fontSpec.bold);
    font.setItalic(fontSpec.italic);
    font.setUnderline(fontSpec.underline);
    // With hinting off, glyph advances do not snap to device pixels, so measured widths scale in
    // proportion to the resolution.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

std::vector<PreparedLine> layoutText(const QString &text, const QRectF &box, const FontSpec &fontSpec,
                                     HAlign hAlign, VAlign vAlign, bool wordWrap) {
    std::vector<PreparedLine> lines;
    if (text.isEmpty())
        return lines;
    // prepared is indexed below with QTextLine positions, so it must be exactly the string handed
    // to the layout.
    QString prepared = text;
    prepared.replace(u"\r\n"_s, u"\n"_s);
    prepared.replace(u'\r', u'\n');
    prepared.replace(u'\n', QChar::LineSeparator);

    QTextLayout layout(prepared, reportFont(fontSpec), &layoutDevice());
    QTextOption option;
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft);
    option.setUseDesignMetrics(true);
    layout.setCacheEnabled(false);

    const double widthPx = std::max(0.0, box.width()) * LayoutPxPerMm;
    // A line, or for justified text one word of a line (each word keeps its
    // own place, so every output shows the same spacing).
    struct Piece {
        QString text;
        double x = 0, width = 0;
    };
    struct Raw {
        std::vector<Piece> pieces;
        double y = 0, ascent = 0, height = 0, width = 0;
    };
    std::vector<Raw> raw;
    double y = 0;
    // With AlignJustify, QTextLayout stretches the spaces of each line except those ending a
    // paragraph; the justified word positions are read back below through cursorToX.
    if (hAlign == HAlign::Justify)
        option.setAlignment(Qt::AlignJustify);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthPx);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // end drops trailing blanks and the line separator, so they are part neither of the
        // printed text nor of any word piece.
        qsizetype end = line.textStart() + line.textLength();
        while (end > line.textStart() &&
               (prepared[end - 1].isSpace() || prepared[end - 1] == QChar::LineSeparator))
            --end;
        Raw r;
        r.y = line.y();
        r.ascent = line.ascent();
        r.height = line.height();
        r.width = line.naturalTextWidth();
        const qsizetype lineEnd = line.textStart() + line.textLength();
        // A line ends its paragraph when it is the layout's last line or its raw text ends with
        // U+2028; under Justify such lines take the else branch and become one piece at x 0.
        const bool lastOfParagraph =
            i + 1 == layout.lineCount() || (lineEnd > 0 && prepared[lineEnd - 1] == QChar::LineSeparator);
        if (hAlign == HAlign::Justify && !lastOfParagraph) {
            // Words after any leading blanks, each at its justified place.
            qsizetype pos = line.textStart();
            while (pos < end) {
                qsizetype wordEnd = pos;
                if (pos == line.textStart())
                    while (wordEnd < end && prepared[wordEnd].isSpace())
                        ++wordEnd; // leading blanks stay with the first word
                while (wordEnd < end && !prepared[wordEnd].isSpace())
                    ++wordEnd;
                // cursorToX gives the justified x of a text position, so x1 - x0 is the word's
                // width and the stretched spaces fall between pieces; "ab cd" becomes the pieces
                // "ab" at 0 and "cd" where justification put it.
                const double x0 = line.cursorToX(static_cast<int>(pos));
                const double x1 = line.cursorToX(static_cast<int>(wordEnd));
                r.pieces.push_back(Piece{prepared.mid(pos, wordEnd - pos), x0, x1 - x0});
                pos = wordEnd;
                while (pos < end && prepared[pos].isSpace())
                    ++pos;
            }
        } else {
            // x is in pixels from the box's left; for a 472 px box and a 300 px line, Center gives
            // 86 and Right gives 172.
            double x = 0;
            if (hAlign == HAlign::Center)
                x = (widthPx - r.width) / 2;
            else if (hAlign == HAlign::Right)
                x = widthPx - r.width;
            r.pieces.push_back(Piece{prepared.mid(line.textStart(), end - line.textStart()), x, r.width});
        }
        raw.push_back(std::move(r));
    }

    const double heightPx = box.height() * LayoutPxPerMm;
    double top = 0;
    // Vertical alignment applies only when all lines together are shorter than the box: with a
    // 944.9 px (20 mm) box and 472.4 px of text, Center gives a top of 236.2 px, 5 mm; taller text
    // always starts at the top.
    if (y < heightPx) {
        if (vAlign == VAlign::Center)
            top = (heightPx - y) / 2;
        else if (vAlign == VAlign::Bottom)
            top = heightPx - y;
    }
    lines.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const Raw &r = raw[i];
        // A further line that does not fit whole is left out rather than
        // printed cut in half; the first line always prints (clipped).
        constexpr double ToleranceMm = 0.2;
        // Once one line is dropped the loop ends, so no later line can print below a gap.
        if (i > 0 && top + r.y + r.height > heightPx + ToleranceMm * LayoutPxPerMm)
            break;
        for (const Piece &piece : r.pieces) {
            PreparedLine line;
            line.text = piece.text;
            // The baseline sits one ascent below the line's top; both coordinates go back to
            // millimetres and are offset by the box's corner on the sheet.
            line.baseline = QPointF(box.left() + piece.x / LayoutPxPerMm,
                                    box.top() + (top + r.y + r.ascent) / LayoutPxPerMm);
            line.width = piece.width / LayoutPxPerMm;
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

} // namespace mv::report
