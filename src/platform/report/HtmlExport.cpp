/*
 * Turns prepared pages into one HTML string. htmlDocument writes the head with a fixed stylesheet,
 * then one relatively positioned box per PreparedPage, and exportHtml encodes the string as UTF-8
 * and writes it in one call. Within a page, text and picture items become absolutely placed
 * elements in item order. Lines and rectangles are gathered and appended afterwards as one SVG
 * layer, so in tree order they paint above the text and pictures. Every length goes through mm, so
 * coordinates come out in millimetres with a dot as the decimal point.
 */
#include "platform/report/HtmlExport.h"

#include "platform/system/FileErrors.h"
#include "platform/system/WholeFile.h"

#include <QBuffer>
#include <QDir>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

QString mm(double value) {
    // Fixed notation with a dot whatever the locale; two decimals are finer
    // than any printer resolves.
    QString text = QString::number(value, 'f', 2);
    // The loop only runs while a point remains, so a whole number keeps its own zeros: 10.00
    // becomes 10. and then 10, and 12.50 becomes 12.5.
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    // A small negative such as -0.001 formats as -0.00 and trims to -0, which is written as 0.
    return text == u"-0"_s ? u"0"_s : text;
}

// A family name inside a CSS string: anything that could end the string or
// the attribute is dropped.
QString cssFamily(const QString &family) {
    QString clean;
    for (QChar c : family)
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_')
            clean += c;
    // The generic keyword stays unquoted because a quoted sans-serif would name a font family
    // called that; a family that lost every character falls back to it.
    return clean.isEmpty() ? u"sans-serif"_s : u"'%1'"_s.arg(clean);
}

QString borderCss(const FrameSpec &frame) {
    // With no side set, no border property is written at all.
    if (!frame.any())
        return {};
    // All four sides share the frame's single width; lineWidth 0.2 gives "0.2mm solid #000".
    const QString line = u"%1mm solid #000"_s.arg(mm(frame.lineWidth));
    QString css;
    if (frame.left)
        css += u"border-left:"_s + line + u';';
    if (frame.top)
        css += u"border-top:"_s + line + u';';
    if (frame.right)
        css += u"border-right:"_s + line + u';';
    if (frame.bottom)
        css += u"border-bottom:"_s + line + u';';
    return css;
}

QString boxCss(const QRectF &r) {
    // Offsets are relative to the page box, which is the containing block because .page is
    // position:relative.
    return u"left:%1mm;top:%2mm;width:%3mm;height:%4mm;"_s.arg(mm(r.left()), mm(r.top()), mm(r.width()),
                                                               mm(r.height()));
}

QString textItem(const PreparedItem &item) {
    // The outer div carries box, font, vertical alignment and frame; the inner div carries
    // horizontal alignment, line height and the text lines joined by <br>.
    QString css = boxCss(item.rect);
    css += u"font-family:%1;font-size:%2pt;"_s.arg(cssFamily(item.font.family), mm(item.font.pointSize));
    if (item.font.bold)
        css += u"font-weight:bold;"_s;
    if (item.font.italic)
        css += u"font-style:italic;"_s;
    if (item.font.underline)
        css += u"text-decoration:underline;"_s;
    // The outer .t box is a column flexbox, so justify-content moves the inner div vertically; Top
    // keeps the default start.
    switch (item.vAlign) {
    case VAlign::Top:
        break;
    case VAlign::Center:
        css += u"justify-content:center;"_s;
        break;
    case VAlign::Bottom:
        css += u"justify-content:flex-end;"_s;
        break;
    }
    css += borderCss(item.frame);

    // The laid-out lines carry the breaks every other output uses; the
    // whole text is the fallback for items laid out without them.
    QStringList lines;
    for (const PreparedLine &line : item.lines)
        lines << line.text;
    // Only used when there are no laid-out lines, so "a\nb" still prints as two lines.
    if (item.lines.empty() && !item.text.isEmpty())
        lines = item.text.split(u'\n');

    QString inner;
    switch (item.hAlign) {
    case HAlign::Left:
        break;
    case HAlign::Center:
        inner = u"text-align:center;"_s;
        break;
    case HAlign::Right:
        inner = u"text-align:right;"_s;
        break;
    case HAlign::Justify:
        inner = u"text-align:justify;"_s;
        break;
    }
    if (item.lines.size() >= 2) {
        // The distance between the first two baselines becomes the line height: baselines at y
        // 20.0 and 24.5 give line-height:4.5mm. With one line or a non-positive step the browser's
        // default applies.
        const double step = item.lines[1].baseline.y() - item.lines[0].baseline.y();
        if (step > 0)
            inner += u"line-height:%1mm;"_s.arg(mm(step));
    }
    QStringList escaped;
    // Each line is escaped on its own before joining, so the <br> separators stay markup while
    // text such as a<b prints literally.
    for (const QString &line : std::as_const(lines))
        escaped << line.toHtmlEscaped();
    return u"<div class=\"t\" style=\"%1\"><div style=\"%2\">%3</div></div>\n"_s.arg(css, inner,
                                                                                     escaped.join(u"<br>"_s));
}

QString pictureItem(const PreparedItem &item) {
    // An item without an image produces no markup.
    if (item.picture.isNull())
        return {};
    // The image is encoded as PNG in memory and embedded as a base64 data URL, keeping the file
    // self-contained.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    item.picture.save(&buffer, "PNG");
    return u"<img class=\"p\" style=\"%1%2\" alt=\"\" src=\"data:image/png;base64,%3\">\n"_s.arg(
        boxCss(item.rect), borderCss(item.frame), QString::fromLatin1(png.toBase64()));
}

// Lines and rectangles go into one SVG layer per page, drawn in millimetres.
QString shapeItem(const PreparedItem &item) {
    const QRectF &r = item.rect;
    const QString stroke = u"stroke=\"#000\" stroke-width=\"%1\""_s.arg(mm(item.lineWidth));
    // A line runs from the rect's top-left corner to its bottom-right corner, so the rect's width
    // and height give its direction.
    if (item.kind == ObjectKind::Line)
        return u"<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" %5/>\n"_s.arg(
            mm(r.left()), mm(r.top()), mm(r.right()), mm(r.bottom()), stroke);
    return u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" %5/>\n"_s.arg(
        mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()), stroke);
}

QString pageHtml(const PreparedPage &page) {
    QString out = u"<div class=\"page\" style=\"width:%1mm;height:%2mm\">\n"_s.arg(mm(page.size.width()),
                                                                                   mm(page.size.height()));
    // Shapes are collected apart from the other items and written after all of them.
    QString shapes;
    for (const PreparedItem &item : page.items) {
        switch (item.kind) {
        case ObjectKind::Text:
            out += textItem(item);
            break;
        case ObjectKind::Picture:
            out += pictureItem(item);
            break;
        case ObjectKind::Line:
        case ObjectKind::Rect:
            shapes += shapeItem(item);
            break;
        }
    }
    // The viewBox uses the page's size in mm as its units while the CSS size is in mm, so one SVG
    // unit is one millimetre and shapeItem can write raw mm values. A page without shapes gets no
    // SVG.
    if (!shapes.isEmpty())
        out += u"<svg class=\"s\" style=\"width:%1mm;height:%2mm\" viewBox=\"0 0 %1 %2\">\n"_s.arg(
                   mm(page.size.width()), mm(page.size.height())) +
               shapes + u"</svg>\n"_s;
    out += u"</div>\n"_s;
    return out;
}

} // namespace

QString htmlDocument(const PreparedReport &report) {
    QString out = u"<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>"_s +
                  report.title.toHtmlEscaped() + u"</title>\n"_s;
    // When printed, the grey background, padding, gaps and shadows are dropped and each page box
    // ends with a page break. The .t>div rule uses white-space:pre, so spaces in a line are kept
    // and only the <br> tags break it.
    out += u"<style>\n"
           "body{margin:0;padding:8mm 0;background:#8a8a8a}\n"
           ".page{position:relative;overflow:hidden;margin:0 auto 8mm;background:#fff;"
           "box-shadow:1.5mm 1.5mm 2mm rgba(0,0,0,.45)}\n"
           ".t{position:absolute;box-sizing:border-box;overflow:hidden;display:flex;flex-direction:column;"
           "color:#000}\n"
           ".t>div{white-space:pre}\n"
           ".p{position:absolute;box-sizing:border-box;object-fit:contain}\n"
           ".s{position:absolute;left:0;top:0;overflow:visible;pointer-events:none}\n"
           "@media print{body{padding:0;background:none}"
           ".page{margin:0;box-shadow:none;break-after:page}}\n"
           "</style>\n</head>\n<body>\n"_s;
    for (const PreparedPage &page : report.pages)
        out += pageHtml(page);
    out += u"</body>\n</html>\n"_s;
    return out;
}

void exportHtml(const PreparedReport &report, const QString &path) {
    // The whole document is built and encoded before the file is touched.
    const QByteArray bytes = htmlDocument(report).toUtf8();
    try {
        writeFileWhole(path, bytes);
    } catch (const FileError &e) {
        throw ReportError(e.userMessage(), e.detail());
    }
}

} // namespace mv::report
