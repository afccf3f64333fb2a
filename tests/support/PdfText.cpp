/*
 * Runs pdftotext with -bbox on a PDF, reads its output from standard output and turns it into page
 * sizes and word boxes, all converted from points to millimetres. occurrences and find then search
 * those words by exact text.
 */
#include "support/PdfText.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv::test {

namespace {

// A point is 1/72 inch and an inch is 25.4 mm, so 72 pt gives 25.4 mm and an A4 width of 595.28 pt
// gives about 210 mm.
constexpr double MmPerPt = 25.4 / 72.0;

// &amp; is replaced last, so a word written as &amp;lt; comes out as &lt; and not as <.
QString unescapeXml(QString text) {
    text.replace(u"&apos;"_s, u"'"_s).replace(u"&quot;"_s, u"\""_s).replace(u"&lt;"_s, u"<"_s);
    return text.replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
}

} // namespace

std::vector<const PdfWord *> PdfText::occurrences(const QString &text) const {
    std::vector<const PdfWord *> found;
    for (const PdfWord &w : words)
        if (w.text == text)
            found.push_back(&w);
    return found;
}

const PdfWord *PdfText::find(const QString &text) const {
    for (const PdfWord &w : words)
        if (w.text == text)
            return &w;
    return nullptr;
}

PdfText pdfText(const QString &pdfPath) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-bbox"_s, pdfPath, u"-"_s});
    // No limit: a loaded machine may take long, and ctest bounds the whole test.
    EXPECT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // One pattern matches either a page element, whose size is in groups 1–2, or a word element,
    // whose box is in groups 3–6 and whose text is in group 7.
    static const QRegularExpression tag(
        uR"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    PdfText result;
    // Starts at -1 so that the first page element makes it 0, which keeps each word's page an
    // index into pageSizes.
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only the page alternative captures group 1, so a non-empty capture marks a page element.
        if (m.capturedLength(1) > 0) {
            ++page;
            result.pageSizes.emplace_back(m.captured(1).toDouble() * MmPerPt,
                                          m.captured(2).toDouble() * MmPerPt);
            continue;
        }
        result.words.push_back(
            PdfWord{unescapeXml(m.captured(7)),
                    QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()) * MmPerPt,
                           QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()) * MmPerPt),
                    page});
    }
    return result;
}

} // namespace mv::test
