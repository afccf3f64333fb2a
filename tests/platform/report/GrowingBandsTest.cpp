// Text that does not fit its box: growing objects and bands, bands broken
// across pages, fonts shrunk into fixed boxes, lines left out when their
// values are empty, and list heads repeated on every page.
#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateFile.h"
#include "platform/report/TextLayout.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

// Builds a text object at rect with the given content. Every other property keeps its default, so
// the object neither grows nor shrinks unless the caller sets that.
ReportObject growingText(QRectF rect, QString content) {
    ReportObject o;
    o.rect = rect;
    o.text = std::move(content);
    return o;
}

// Makes a Data band that can grow and, by default, break across pages. It also marks every object
// in it as growing, so text longer than its box enlarges both the object and the band.
Band growing(double height, std::vector<ReportObject> objects, bool canBreak = true) {
    Band b;
    b.kind = BandKind::Data;
    b.height = height;
    b.canGrow = true;
    b.canBreak = canBreak;
    for (ReportObject &o : objects)
        o.canGrow = true;
    b.objects = std::move(objects);
    return b;
}

// Wraps the page in a one-page template and prepares it. Each variable is passed as a text Value,
// so a default-constructed QString gives an empty text value.
PreparedReport prepare(ReportPage page, const std::vector<std::pair<QString, QString>> &variables = {}) {
    ReportTemplate t;
    t.pages.push_back(std::move(page));
    Report r;
    r.setTemplate(std::move(t));
    for (const auto &[name, value] : variables)
        r.setVariable(name, Value(value));
    return r.prepare();
}

// Every word the prepared pages paint, in order.
QStringList paintedWords(const PreparedReport &report) {
    // Splitting on blanks and dropping empties makes the result independent of where the engine
    // wraps lines or breaks pages. Comparing it with the source text therefore exposes lost,
    // repeated or reordered words.
    QStringList words;
    for (const PreparedPage &page : report.pages)
        for (const PreparedItem &item : page.items)
            for (const PreparedLine &line : item.lines)
                words << line.text.split(u' ', Qt::SkipEmptyParts);
    return words;
}

// Numbered words make every word unique, so a dropped or duplicated word shows up in the
// comparison.
QString longParagraph(int words) {
    QStringList out;
    for (int i = 1; i <= words; ++i)
        out << u"слово%1"_s.arg(i);
    return out.join(u' ');
}

// Returns the first item whose text begins with start, or nullptr when none does. The pointer
// refers into page.items and lives as long as the page.
const PreparedItem *itemWith(const PreparedPage &page, const QString &start) {
    for (const PreparedItem &item : page.items)
        if (item.text.startsWith(start))
            return &item;
    return nullptr;
}

TEST(GrowingBands, AGrowingObjectPushesTheObjectsBelowItAndItsBandGrows) {
    ReportPage page;
    const QString paragraph = longParagraph(120);
    // The 120-word paragraph in a 100 × 5 box must grow past 20. The object laid out at top 7 sits
    // 2 mm below the 5 mm box, and that gap must survive the growth. The object at x 110 does not
    // overlap horizontally, so it stays at 10, the top of the first band on the sheet.
    page.bands.push_back(
        growing(12, {growingText({0, 0, 100, 5}, paragraph), growingText({0, 7, 100, 5}, u"подпись"_s),
                     growingText({110, 0, 50, 5}, u"сбоку"_s)}));
    page.bands.push_back(growing(5, {growingText({0, 0, 100, 5}, u"дальше"_s)}));
    const PreparedReport report = prepare(page);
    ASSERT_EQ(report.pages.size(), 1u);
    const PreparedPage &sheet = report.pages[0];
    const PreparedItem *grown = itemWith(sheet, u"слово1 "_s);
    ASSERT_NE(grown, nullptr);
    EXPECT_GT(grown->rect.height(), 20.0);
    EXPECT_EQ(paintedWords(report).mid(0, 120), paragraph.split(u' ')); // every word, in order

    // Below it: moved down as far as it grew, 2 mm under it as laid out.
    const PreparedItem *below = itemWith(sheet, u"подпись"_s);
    ASSERT_NE(below, nullptr);
    EXPECT_NEAR(below->rect.top() - grown->rect.bottom(), 2.0, 0.01);
    // Beside it: stays.
    EXPECT_NEAR(itemWith(sheet, u"сбоку"_s)->rect.top(), 10.0, 0.01);
    // The next band starts under the grown one.
    EXPECT_NEAR(itemWith(sheet, u"дальше"_s)->rect.top(), below->rect.bottom(), 0.01);
}

TEST(GrowingBands, ABreakingBandContinuesOnTheNextPagesWithoutLosingALine) {
    ReportPage page;
    page.paperSize = QSizeF(148, 105);
    Band header;
    header.kind = BandKind::PageHeader;
    header.height = 8;
    header.objects.push_back(growingText({0, 0, 100, 6}, u"шапка"_s));
    page.bands.push_back(header);
    // On a 148 × 105 sheet, 600 words force several pages. After the header words are removed, the
    // painted words must equal the paragraph followed by "конец", so no line is lost or repeated
    // at a page break.
    const QString paragraph = longParagraph(600);
    page.bands.push_back(growing(5, {growingText({0, 0, 128, 5}, paragraph)}));
    page.bands.push_back(growing(5, {growingText({0, 0, 128, 5}, u"конец"_s)}));
    const PreparedReport report = prepare(page);
    EXPECT_GE(report.pages.size(), 2u);
    QStringList words = paintedWords(report);
    words.removeAll(u"шапка"_s);
    QStringList expected = paragraph.split(u' ');
    expected << u"конец"_s;
    EXPECT_EQ(words, expected);
    // Each page must carry the page header. Every other line's baseline must lie below the header
    // and no lower than 95, the 105 mm sheet minus the 10 mm bottom margin the check allows.
    for (const PreparedPage &sheet : report.pages) {
        const PreparedItem *head = itemWith(sheet, u"шапка"_s);
        ASSERT_NE(head, nullptr); // the page header on every page
        for (const PreparedItem &item : sheet.items) {
            for (const PreparedLine &line : item.lines) {
                EXPECT_LE(line.baseline.y(), 105 - 10 + 0.01) << line.text.toStdString(); // above the margin
                if (&item != head) {
                    EXPECT_GT(line.baseline.y(), head->rect.bottom()) << line.text.toStdString();
                }
            }
        }
    }
}

TEST(GrowingBands, ABandThatDoesNotGrowKeepsItsHeight) {
    ReportPage page;
    Band fixed;
    fixed.kind = BandKind::Data;
    // The band itself cannot grow, so its object, though canGrow, is cut to the band's 10 mm. The
    // next band then starts at 20: the first band's top of 10 plus its height.
    fixed.height = 10;
    ReportObject o = growingText({0, 0, 100, 5}, longParagraph(100));
    o.canGrow = true;
    fixed.objects.push_back(o);
    page.bands.push_back(fixed);
    page.bands.push_back(growing(5, {growingText({0, 0, 100, 5}, u"дальше"_s)}));
    const PreparedReport report = prepare(page);
    const PreparedItem *first = itemWith(report.pages[0], u"слово1 "_s);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->rect.height(), 10.0, 0.01); // grows only to the band's bottom
    EXPECT_NEAR(itemWith(report.pages[0], u"дальше"_s)->rect.top(), 20.0, 0.01);
}

TEST(GrowingBands, HiddenParagraphsAndEmptyLinesTakeNoRoom) {
    ReportPage page;
    ReportObject optional = growingText({0, 0, 100, 5}, u"в лице [Head]"_s);
    // Head is empty, so this object is hidden and yields no item. The details band is expected at
    // 10, where this band would have begun, so a band whose only object is hidden takes no height.
    optional.visibleIf = u"Head <> ''"_s;
    page.bands.push_back(growing(6, {optional}));
    ReportObject details = growingText({0, 0, 100, 5}, u"[Name]\nИНН [INN]\nР/с [RS] в [Bank]\nПодпись"_s);
    // This drops "ИНН [INN]" because its only value is empty, but keeps "Р/с [RS] в [Bank]"
    // because Bank has a value. The empty RS leaves the double blank seen in the expected text.
    details.hideEmptyLines = true;
    page.bands.push_back(growing(6, {details}));
    const PreparedReport report = prepare(
        page,
        {{u"Head"_s, {}}, {u"Name"_s, u"Иванов"_s}, {u"INN"_s, {}}, {u"RS"_s, {}}, {u"Bank"_s, u"Банк"_s}});
    ASSERT_EQ(report.pages[0].items.size(), 1u);
    const PreparedItem &item = report.pages[0].items[0];
    EXPECT_EQ(item.text, u"Иванов\nР/с  в Банк\nПодпись"_s); // a line stays while one of its values is there
    EXPECT_NEAR(item.rect.top(), 10.0, 0.01);                // where the hidden paragraph would be
}

TEST(GrowingBands, ShrinkingTextFitsItsBoxAndNothingLeavesTheSheet) {
    ReportPage page;
    page.paperSize = QSizeF(297, 210);
    // The bold 8.25 pt text in this 45 × 4.8 box is expected to need a smaller font, checked below
    // as a point size under 8.25.
    ReportObject box =
        growingText({90.5, 141.5, 45.0, 4.8}, u"77 УТ 123456 10702070/150626/0012345 15.06.2026"_s);
    box.font.pointSize = 8.25;
    box.font.bold = true;
    box.shrinkToFit = true;
    page.objects.push_back(box);
    // This box starts at 150.6 and is 160.9 wide, so it would end at 311.5, past the 297 mm sheet.
    // Its left edge must stay put while its right edge is held within the sheet.
    ReportObject edge =
        growingText({150.6, 28.5, 160.9, 6.0},
                    u"MERCEDES-BENZ GLE 350 D 4MATIC COUPE ЛЕГКОВОЙ УНИВЕРСАЛ ПОЛНОПРИВОДНЫЙ"_s);
    edge.shrinkToFit = true;
    edge.font.pointSize = 11.25;
    page.objects.push_back(edge);
    ReportObject fits = growingText({10, 10, 100, 6}, u"коротко"_s);
    fits.shrinkToFit = true;
    page.objects.push_back(fits);
    const PreparedReport report = prepare(page);
    ASSERT_EQ(report.pages[0].items.size(), 3u);
    // For each item, the text must fit its final box according to textFits. Every line must end
    // within 0.2 mm of the right edge and sit above the bottom, and the words, split at blanks and
    // hyphens, must reassemble the original text.
    for (const PreparedItem &item : report.pages[0].items) {
        SCOPED_TRACE(item.text.toStdString());
        EXPECT_LE(item.rect.right(), 297.0 + 0.001);
        EXPECT_TRUE(textFits(item.text, item.rect.size(), item.font, true));
        static const QRegularExpression breaks(u"[\\s\\-]+"_s); // a line may break after a hyphen
        QStringList words;
        for (const PreparedLine &line : item.lines) {
            words << line.text.split(breaks, Qt::SkipEmptyParts);
            EXPECT_LE(line.baseline.x() + line.width, item.rect.right() + 0.2);
            EXPECT_LE(line.baseline.y(), item.rect.bottom());
        }
        EXPECT_EQ(words, item.text.split(breaks, Qt::SkipEmptyParts));
    }
    EXPECT_LT(report.pages[0].items[0].font.pointSize, 8.25);
    EXPECT_NEAR(report.pages[0].items[1].rect.left(), 150.6, 0.001); // the place stays
    EXPECT_EQ(report.pages[0].items[2].font.pointSize, 10.0);        // text that fits keeps its size
}

// Twenty leading blanks at 10 pt set an indent. After shrinking, the line must start with more
// blanks, so that the count times the size stays near 200, within one blank at the new size. At 8
// pt that would be 25 blanks.
TEST(GrowingBands, LeadingBlanksKeepTheirWidthWhenTheFontShrinks) {
    ReportPage page;
    ReportObject o = growingText({20, 20, 60, 4.8}, QString(20, u' ') + longParagraph(6));
    o.shrinkToFit = true;
    page.objects.push_back(o);
    const PreparedReport report = prepare(page);
    const PreparedItem &item = report.pages[0].items.at(0);
    ASSERT_LT(item.font.pointSize, 10.0);
    // More blanks in front of the first word, as wide as the 20 at 10 pt.
    const QString line = item.lines.front().text;
    const qsizetype blanks = line.size() - QString(line).remove(QRegularExpression(u"^ +"_s)).size();
    EXPECT_NEAR(double(blanks) * item.font.pointSize, 20.0 * 10.0, item.font.pointSize);
}

TEST(GrowingBands, ListHeadsRepeatOnEveryPageTheRowsContinueOn) {
    ReportPage page;
    page.paperSize = QSizeF(148, 105);
    Band heads;
    heads.kind = BandKind::GroupHeader;
    heads.height = 6;
    // Sixty 5 mm rows cannot fit on one 105 mm sheet, so they continue over several pages. This
    // head must then come first on each page that has rows, exactly once.
    heads.repeatOnEveryPage = true;
    heads.objects.push_back(growingText({0, 0, 100, 5}, u"Головка"_s));
    page.bands.push_back(heads);
    Band rows;
    rows.kind = BandKind::Data;
    rows.height = 5;
    rows.dataSet = u"Rows"_s;
    rows.objects.push_back(growingText({0, 0, 100, 5}, u"[N]"_s));
    page.bands.push_back(rows);
    Band summary;
    summary.kind = BandKind::Summary;
    summary.height = 5;
    summary.objects.push_back(growingText({0, 0, 100, 5}, u"Итого"_s));
    page.bands.push_back(summary);
    ReportTemplate t;
    t.pages.push_back(page);
    Report r;
    r.setTemplate(t);
    std::vector<std::vector<Value>> data;
    for (int i = 1; i <= 60; ++i)
        data.push_back({Value(i)});
    r.setData(u"Rows"_s, tableReportData({u"N"_s}, data));
    const PreparedReport report = r.prepare();
    ASSERT_GE(report.pages.size(), 3u);
    int pagesWithRows = 0;
    int headsPrinted = 0;
    for (const PreparedPage &sheet : report.pages) {
        ASSERT_FALSE(sheet.items.empty());
        if (sheet.items.size() == 1 && sheet.items[0].text == u"Итого"_s)
            continue;                                      // the summary alone on a last page needs no heads
        EXPECT_EQ(sheet.items.front().text, u"Головка"_s); // first on the page
        ++pagesWithRows;
        // Adding the bool counts heads, so a second head on any page would push the total above
        // pagesWithRows.
        for (const PreparedItem &item : sheet.items)
            headsPrinted += item.text == u"Головка"_s;
    }
    EXPECT_EQ(headsPrinted, pagesWithRows); // once a page
}

TEST(GrowingBands, NewPropertiesSurviveTheTemplateFileAndOldFilesReadWithout) {
    ReportTemplate t;
    ReportPage page;
    Band b = growing(5, {growingText({0, 0, 10, 5}, u"x"_s)});
    b.repeatOnEveryPage = true;
    b.objects[0].shrinkToFit = true;
    b.objects[0].hideEmptyLines = true;
    b.objects[0].padding = 0.6;
    page.bands.push_back(b);
    t.pages.push_back(page);
    // Writing and reading back must reproduce the template exactly, including repeatOnEveryPage,
    // shrinkToFit, hideEmptyLines and padding.
    EXPECT_EQ(readTemplate(writeTemplate(t), u"t.rkt"_s), t);

    // A version 1 file without the newer attributes must load with all of them switched off and
    // padding at 0.
    const QByteArray old = R"(<?xml version="1.0"?><report-template version="1"><page paper="210x297">
        <band kind="data" height="5"><object kind="text" left="0" top="0" width="10" height="5">x</object></band>
        </page></report-template>)";
    const ReportTemplate read = readTemplate(old, u"old.rkt"_s);
    const Band &oldBand = read.pages.at(0).bands.at(0);
    EXPECT_FALSE(oldBand.canGrow || oldBand.canBreak || oldBand.repeatOnEveryPage);
    const ReportObject &oldObject = oldBand.objects.at(0);
    EXPECT_FALSE(oldObject.canGrow || oldObject.shrinkToFit || oldObject.hideEmptyLines);
    EXPECT_EQ(oldObject.padding, 0.0);
}

} // namespace
} // namespace mv::report
