/*
 * Checks the HTML and XLSX exporters by writing prepared reports to files and reading them back.
 * HTML output is read as text, and its positioned text boxes are pulled out with a regular
 * expression, so their inline styles can be compared as millimetre strings. XLSX output is
 * unpacked with the external unzip tool: shared strings, styles and the first worksheet are parsed
 * into a map of cells keyed by reference. Most checks use the goods-list sample; small hand-built
 * pages cover alignment, row ordering and value kinds. A write that fails must throw ReportError
 * naming the path.
 */
#include "platform/report/HtmlExport.h"
#include "platform/report/PreparedReportSamples.h"
#include "platform/report/XlsxExport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

// Reads the whole file as UTF-8. A failed open is only a non-fatal expectation naming the path, so
// the empty text it returns makes later checks fail instead of stopping the test.
QString readText(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// ---- HTML --------------------------------------------------------------------

struct HtmlBox {
    // The outer div's inline style (position, size, font, borders) and the inner div's content
    // exactly as written, with escapes and <br> kept.
    QString style;
    QString body;
};

// The text boxes of the document in order (class "t").
std::vector<HtmlBox> textBoxes(const QString &html) {
    // The lazy (.*?) stops at the first "</div></div>", and any box not written in exactly this
    // two-div shape is not matched at all. The expression is static, so it is compiled once.
    static const QRegularExpression box(
        uR"re(<div class="t" style="([^"]*)"><div style="[^"]*">(.*?)</div></div>)re"_s);
    std::vector<HtmlBox> boxes;
    for (auto it = box.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        boxes.push_back({m.captured(1), m.captured(2)});
    }
    return boxes;
}

// Matches the escaped markup of the body exactly and returns the first hit, or nullptr. The
// pointer points into the vector and is valid only while that vector lives.
const HtmlBox *boxWithText(const std::vector<HtmlBox> &boxes, const QString &body) {
    for (const HtmlBox &b : boxes)
        if (b.body == body)
            return &b;
    return nullptr;
}

// The sample is laid out on A4 portrait pages. Positions are checked with startsWith, so the order
// left, top, width, height at the start of each style is itself part of what is tested.
TEST(HtmlExport, PlacesEveryPageAndItemInMillimetres) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.html"_s);
    const PreparedReport report = samples::goodsList();
    exportHtml(report, path);

    const QString html = readText(path);
    EXPECT_TRUE(html.contains(u"<meta charset=\"utf-8\">"_s));
    EXPECT_TRUE(html.contains(u"<title>Остатки товаров</title>"_s));
    // Exactly three page divs, one per prepared page of the sample.
    EXPECT_EQ(html.count(u"<div class=\"page\" style=\"width:210mm;height:297mm\">"_s), 3);

    const auto boxes = textBoxes(html);
    const auto *title = boxWithText(boxes, u"Остатки товаров на складе"_s);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->style.startsWith(u"left:10mm;top:10mm;width:190mm;height:8mm;"_s))
        << title->style.toStdString();
    EXPECT_TRUE(title->style.contains(u"font-family:'Arial';font-size:14pt;font-weight:bold;"_s));

    // The price is found by its printed text with a decimal comma, and its box must carry no
    // font-weight at all when the font is not bold.
    const auto *price = boxWithText(boxes, u"100,25"_s);
    ASSERT_NE(price, nullptr);
    EXPECT_TRUE(price->style.startsWith(u"left:100mm;top:28mm;width:40mm;height:6mm;"_s));
    EXPECT_FALSE(price->style.contains(u"font-weight"_s));

    const auto *head = boxWithText(boxes, u"Наименование"_s);
    ASSERT_NE(head, nullptr);
    // The heading cell is framed on all four sides, and each side is written as its own border
    // property rather than a shorthand.
    for (const char16_t *side : {u"left", u"top", u"right", u"bottom"})
        EXPECT_TRUE(head->style.contains(u"border-%1:0.3mm solid #000;"_s.arg(QString::fromUtf16(side))));

    // Shapes are drawn in millimetres too, and the picture is embedded.
    EXPECT_TRUE(html.contains(
        u"<line x1=\"10\" y1=\"280\" x2=\"200\" y2=\"280\" stroke=\"#000\" stroke-width=\"0.5\"/>"_s));
    // Only the start of the rect element is matched, so its fill and stroke attributes may be
    // anything.
    EXPECT_TRUE(html.contains(u"<rect x=\"150\" y=\"240\" width=\"40\" height=\"20\""_s));
    EXPECT_TRUE(html.contains(u"src=\"data:image/png;base64,"_s));
}

TEST(HtmlExport, EscapesTextAndKeepsThePreparedLineBreaks) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"report.html"_s);
    // The note's prepared text holds a line break, angle brackets, an ampersand and double quotes,
    // which must come out as <br> and entities.
    exportHtml(samples::goodsList(1), path);
    const QString html = readText(path);

    // The item's own text never becomes markup.
    EXPECT_FALSE(html.contains(u"<проверено>"_s));
    const auto boxes = textBoxes(html);
    const auto *note =
        boxWithText(boxes, u"Итого по складу:<br>&lt;проверено&gt; &amp; &quot;подписано&quot;"_s);
    ASSERT_NE(note, nullptr);
    // One line step of 4.2 mm between the prepared baselines.
    EXPECT_TRUE(html.contains(u"line-height:4.2mm"_s));
    // The note has a 0.2 mm bottom border only; the absence of border-top shows that sides without
    // a line are left out.
    EXPECT_TRUE(note->style.contains(u"border-bottom:0.2mm solid #000;"_s));
    EXPECT_FALSE(note->style.contains(u"border-top"_s));
}

TEST(HtmlExport, AlignmentAndFontStyle) {
    PreparedReport report;
    PreparedPage page;
    page.size = QSizeF(297, 210);
    // outer is the text expected in the outer style, where empty means no justify-content at all;
    // inner is the entire expected inner style, where empty means nothing.
    const struct {
        HAlign h;
        VAlign v;
        QString outer, inner;
    } cases[] = {
        {HAlign::Left, VAlign::Top, {}, {}},
        {HAlign::Center, VAlign::Center, u"justify-content:center;"_s, u"text-align:center;"_s},
        {HAlign::Right, VAlign::Bottom, u"justify-content:flex-end;"_s, u"text-align:right;"_s},
        {HAlign::Justify, VAlign::Top, {}, u"text-align:justify;"_s},
    };
    for (const auto &c : cases) {
        PreparedItem item = samples::text(QRectF(10, 10, 50, 10), u"x"_s);
        item.hAlign = c.h;
        item.vAlign = c.v;
        item.font = FontSpec{u"Times New Roman"_s, 9.75, false, true, true};
        page.items.push_back(item);
    }
    report.pages.push_back(page);
    // htmlDocument builds the markup in memory, so no file is needed here.
    const QString html = htmlDocument(report);
    EXPECT_TRUE(html.contains(u"width:297mm;height:210mm"_s));

    static const QRegularExpression box(uR"re(<div class="t" style="([^"]*)"><div style="([^"]*)">)re"_s);
    int i = 0;
    // i both counts the matched boxes and indexes cases, so the boxes must come out in item order;
    // ASSERT_LT stops the loop before it reads past the table.
    for (auto it = box.globalMatch(html); it.hasNext(); ++i) {
        const auto m = it.next();
        ASSERT_LT(i, 4);
        EXPECT_TRUE(
            m.captured(1).contains(u"font-family:'Times New Roman';font-size:9.75pt;font-style:italic;"
                                   "text-decoration:underline;"_s));
        EXPECT_EQ(m.captured(1).contains(u"justify-content"_s), !cases[i].outer.isEmpty());
        if (!cases[i].outer.isEmpty()) {
            EXPECT_TRUE(m.captured(1).contains(cases[i].outer));
        }
        // Compared exactly, so Left alignment must leave the inner style empty.
        EXPECT_EQ(m.captured(2), cases[i].inner);
    }
    EXPECT_EQ(i, 4);
}

TEST(HtmlExport, UnwritableFileNamesThePath) {
    QTemporaryDir dir;
    // The subdirectory does not exist, so the file cannot be created.
    const QString path = dir.filePath(u"missing/report.html"_s);
    try {
        exportHtml(samples::goodsList(1), path);
        FAIL() << "no error";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(path)) << e.what();
    }
}

// ---- XLSX --------------------------------------------------------------------

struct Cell {
    QString type;   // "s" shared text, "n" number (empty in the file)
    QString text;   // shared text or the number as written
    QString format; // number format code, empty for General
    // Taken from the bold flag of the font that the cell's style refers to.
    bool bold = false;
};

// A workbook without text has no shared strings; that member is optional.
QByteArray unzipMember(const QString &xlsx, const QString &member, bool optional = false) {
    // unzip -p writes the member's bytes to standard output. The tool must be on the PATH, and the
    // wait is capped at 30 seconds.
    QProcess unzip;
    unzip.start(u"unzip"_s, {u"-p"_s, xlsx, member});
    EXPECT_TRUE(unzip.waitForFinished(30000));
    // unzip exits with 11 when no file matches. Only an optional member may be missing, and its
    // empty output then parses as a document with no entries.
    constexpr int kMemberMissing = 11;
    if (!(optional && unzip.exitCode() == kMemberMissing)) {
        EXPECT_EQ(unzip.exitCode(), 0) << member.toStdString();
    }
    return unzip.readAllStandardOutput();
}

// Reads the first worksheet back: cells by reference ("B3"), with shared
// strings resolved and number formats looked up in the styles.
std::map<QString, Cell> readSheet(const QString &xlsx) {
    // Each si may hold several t runs, which are joined. A string's position in the list is the
    // index that s-type cells store.
    QStringList shared;
    {
        QXmlStreamReader xml(unzipMember(xlsx, u"xl/sharedStrings.xml"_s, true));
        QString current;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"si")
                current.clear();
            else if (xml.isStartElement() && xml.name() == u"t")
                current += xml.readElementText();
            else if (xml.isEndElement() && xml.name() == u"si")
                shared << current;
        }
    }
    // Format 14 is built in and is not declared in styles.xml, so it is seeded here; custom numFmt
    // entries are added or overridden as they are read.
    std::map<int, QString> formatCodes = {{14, u"mm-dd-yy"_s}};
    // Indexed by position in cellXfs, which is what a cell's s attribute refers to.
    std::vector<std::pair<QString, bool>> styles; // format code, bold
    {
        QXmlStreamReader xml(unzipMember(xlsx, u"xl/styles.xml"_s));
        std::vector<bool> fontsBold;
        // The flags limit font and xf handling to the fonts and cellXfs lists, so similar elements
        // elsewhere in styles.xml are ignored.
        bool inFonts = false, inXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                const auto a = xml.attributes();
                // A b element marks the most recently opened font as bold; numFmt entries fill
                // formatCodes before the xf entries look them up.
                if (xml.name() == u"numFmt")
                    formatCodes[a.value(u"numFmtId"_s).toInt()] = a.value(u"formatCode"_s).toString();
                else if (xml.name() == u"fonts")
                    inFonts = true;
                else if (xml.name() == u"cellXfs")
                    inXfs = true;
                else if (inFonts && xml.name() == u"font")
                    fontsBold.push_back(false);
                else if (inFonts && xml.name() == u"b")
                    fontsBold.back() = true;
                else if (inXfs && xml.name() == u"xf") {
                    // For each xf in cellXfs, records its format code and whether its font is
                    // bold.
                    const int font = a.value(u"fontId"_s).toInt();
                    const int fmt = a.value(u"numFmtId"_s).toInt();
                    // numFmtId 0 (General) is recorded as an empty code, and an unknown id also
                    // gives an empty code through operator[]. A font index outside the list counts
                    // as not bold.
                    styles.emplace_back(fmt == 0 ? QString() : formatCodes[fmt],
                                        font < int(fontsBold.size()) && fontsBold[std::size_t(font)]);
                }
            } else if (xml.isEndElement()) {
                if (xml.name() == u"fonts")
                    inFonts = false;
                else if (xml.name() == u"cellXfs")
                    inXfs = false;
            }
        }
    }
    std::map<QString, Cell> cells;
    QXmlStreamReader xml(unzipMember(xlsx, u"xl/worksheets/sheet1.xml"_s));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"c")
            continue;
        const QString ref = xml.attributes().value(u"r"_s).toString();
        Cell cell;
        cell.type = xml.attributes().value(u"t"_s).toString();
        // A missing s attribute reads as 0. Style 0 is never looked up, so such cells keep an
        // empty format and are not bold.
        const int style = xml.attributes().value(u"s"_s).toInt();
        if (style > 0 && style < int(styles.size())) {
            cell.format = styles[std::size_t(style)].first;
            cell.bold = styles[std::size_t(style)].second;
        }
        // Walks the cell's children up to its end tag, keeping the text of v and skipping
        // everything else.
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v")
                cell.text = xml.readElementText();
            else
                xml.skipCurrentElement();
        }
        // A shared-string cell stores an index; an index out of range yields an empty string
        // through value().
        if (cell.type == u"s")
            cell.text = shared.value(cell.text.toInt());
        cells[ref] = cell;
    }
    return cells;
}

// Each test gets a fresh temporary directory, deleted afterwards. dir is declared before path
// because path's initializer uses it.
class XlsxExportTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(u"report.xlsx"_s);
};

TEST_F(XlsxExportTest, OneRowPerPrintedLineWithTypedCells) {
    exportXlsx(samples::goodsList(), path);
    const auto cells = readSheet(path);

    // Row 1: the title; row 2: headings; rows 3–12: the first page's goods;
    // then the second page's headings and goods, and so on.
    EXPECT_EQ(cells.at(u"A1"_s).text, u"Остатки товаров на складе"_s);
    EXPECT_TRUE(cells.at(u"A1"_s).bold);
    const QString heads[] = {u"№"_s, u"Наименование"_s, u"Цена"_s, u"Дата"_s};
    const QString columns[] = {u"A"_s, u"B"_s, u"C"_s, u"D"_s};
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(cells.at(columns[c] + u'2').text, heads[c]);
        EXPECT_EQ(cells.at(columns[c] + u'2').type, u"s"_s);
    }

    // Ten goods per page, each page followed by a footer row. Row 12 holds goods 9; row 13 is page
    // 1's footer and row 14 page 2's headings, so goods 10 is in row 15. Likewise row 36 holds
    // goods 29, the note is in row 37 and page 3's footer in row 38.
    const struct {
        int row;      // spreadsheet row
        int goodsRow; // row of the sample
    } rows[] = {{3, 0}, {12, 9}, {15, 10}, {36, 29}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.row);
        const QString n = QString::number(r.row);
        const Cell &number = cells.at(u"A"_s + n);
        // Numeric cells carry no t attribute, so their type reads as empty.
        EXPECT_EQ(number.type, QString());
        EXPECT_EQ(number.text.toInt(), r.goodsRow + 1);
        EXPECT_EQ(cells.at(u"B"_s + n).text, samples::goodsName(r.goodsRow));
        const Cell &price = cells.at(u"C"_s + n);
        EXPECT_EQ(price.type, QString());
        // The cell holds the amount as a number, so it is compared as a double rather than as
        // printed text.
        EXPECT_DOUBLE_EQ(price.text.toDouble(), samples::goodsPrice(r.goodsRow).toDouble());
        EXPECT_EQ(price.format, u"0.00"_s);
        const Cell &date = cells.at(u"D"_s + n);
        EXPECT_EQ(date.type, QString());
        // Spreadsheet dates count days from 30.12.1899.
        EXPECT_EQ(date.text.toDouble(), QDate(1899, 12, 30).daysTo(samples::goodsDate(r.goodsRow)));
        EXPECT_EQ(date.format, u"dd.mm.yyyy"_s);
    }
    // The page footer is a line of its own after each page's goods, in the
    // column of its left edge; the second page starts with its headings.
    EXPECT_EQ(cells.at(u"E13"_s).text, u"Страница 1"_s);
    // The footer is placed by its left edge in column E, so column A of its row stays empty.
    EXPECT_EQ(cells.count(u"A13"_s), 0u);
    EXPECT_EQ(cells.at(u"B14"_s).text, u"Наименование"_s);
    // Written as plain text: the line break becomes \n, and the brackets, ampersand and quotes are
    // unescaped.
    EXPECT_EQ(cells.at(u"B37"_s).text, u"Итого по складу:\n<проверено> & \"подписано\""_s);
    EXPECT_EQ(cells.at(u"E38"_s).text, u"Страница 3"_s);
}

TEST_F(XlsxExportTest, LinesOfOneBandPrintingAreSeparateRowsOrderedByHeight) {
    PreparedReport report;
    PreparedPage page;
    // Given out of order: the export sorts by height, then left to right.
    page.items.push_back(samples::text(QRectF(60, 20.4, 30, 5), u"b2"_s, {}, 3, 0));
    page.items.push_back(samples::text(QRectF(10, 20, 30, 5), u"a2"_s, {}, 3, 0));
    page.items.push_back(samples::text(QRectF(60, 10, 30, 5), u"b1"_s, {}, 3, 0));
    // Surrounding spaces are trimmed, so this becomes "a1". Tops of 20 and 20.4 still land on one
    // row (row 2).
    page.items.push_back(samples::text(QRectF(10, 10, 30, 5), u"  a1  "_s, {}, 3, 0));
    // Two items starting at one place on one line keep both values.
    page.items.push_back(samples::text(QRectF(10, 30, 30, 5), u"c1"_s, {}, 3, 1));
    // A left edge of 10.5 against 10 does not merge the two items: c1 and c2 go to columns A and B
    // of row 3.
    page.items.push_back(samples::text(QRectF(10.5, 30, 30, 5), u"c2"_s, {}, 3, 1));
    // Empty texts and shapes leave no cells.
    page.items.push_back(samples::text(QRectF(10, 40, 30, 5), u"   "_s, {}, 3, 2));
    report.pages.push_back(page);
    exportXlsx(report, path);

    const auto cells = readSheet(path);
    const std::map<QString, QString> expected = {
        {u"A1"_s, u"a1"_s}, {u"B1"_s, u"b1"_s}, {u"A2"_s, u"a2"_s},
        {u"B2"_s, u"b2"_s}, {u"A3"_s, u"c1"_s}, {u"B3"_s, u"c2"_s},
    };
    std::map<QString, QString> got;
    for (const auto &[ref, cell] : cells)
        got[ref] = cell.text;
    // Comparing the whole map also proves there is no cell for the blank item.
    EXPECT_EQ(got, expected);
}

TEST_F(XlsxExportTest, ValuesOfEveryKind) {
    // text is the printed text. type, cellText and format are what the sheet must hold; an empty
    // type means a numeric cell.
    const struct {
        Value value;
        QString text;
        QString type, cellText, format;
    } cases[] = {
        {Value(std::int64_t{42}), u"42"_s, {}, u"42"_s, {}},
        {Value(2.5), u"2,5"_s, {}, u"2.5"_s, {}},
        {Value(Money::fromRaw(-12345)), u"-1,23"_s, {}, u"-1.2345"_s, u"0.00"_s},
        {Value(DateTime(QDate(2000, 1, 1))), u"01.01.2000"_s, {}, u"36526"_s, u"dd.mm.yyyy"_s},
        // Dates before 1900 cannot be spreadsheet dates: the printed text stays.
        {Value(DateTime(QDate(1850, 6, 1))), u"01.06.1850"_s, u"s"_s, u"01.06.1850"_s, {}},
        {Value(true), u"Да"_s, u"s"_s, u"Да"_s, {}},
        {Value(u"007"_s), u"007"_s, u"s"_s, u"007"_s, {}},
        {Value(), u"текст"_s, u"s"_s, u"текст"_s, {}},
    };
    PreparedReport report;
    PreparedPage page;
    int run = 0;
    for (const auto &c : cases) {
        // Tops 6 mm apart put each case on its own line, so case i lands in cell A(i+1).
        page.items.push_back(samples::text(QRectF(10, 10 + 6 * run, 30, 5), c.text, c.value, 1, run));
        ++run;
    }
    report.pages.push_back(page);
    exportXlsx(report, path);

    const auto cells = readSheet(path);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const auto &c = cases[std::size_t(i)];
        SCOPED_TRACE(c.text.toStdString());
        const Cell &cell = cells.at(u"A"_s + QString::number(i + 1));
        EXPECT_EQ(cell.type, c.type);
        EXPECT_EQ(cell.text, c.cellText);
        EXPECT_EQ(cell.format, c.format);
    }
}

TEST_F(XlsxExportTest, EmptyReportGivesAnEmptySheet) {
    // With no text there is no shared-strings member, which readSheet allows; the sheet must hold
    // no cells.
    exportXlsx(PreparedReport{}, path);
    EXPECT_TRUE(readSheet(path).empty());
}

TEST_F(XlsxExportTest, UnwritableFileNamesThePathAndKeepsAnOldFile) {
    // The subdirectory does not exist, so the write fails.
    const QString missing = dir.filePath(u"missing/report.xlsx"_s);
    try {
        exportXlsx(samples::goodsList(1), missing);
        FAIL() << "no error";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.what();
    }

    // A report too wide for a sheet fails without touching the file there.
    {
        // Plants an existing file at the target path; it must survive the failed export.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    PreparedReport wide;
    PreparedPage page;
    // 16390 items at one spot on one line each need their own column, more than the 16384 columns
    // a worksheet has.
    for (int i = 0; i < 16390; ++i)
        page.items.push_back(samples::text(QRectF(10, 10, 5, 5), u"x"_s, {}, 0, 0));
    wide.pages.push_back(page);
    EXPECT_THROW(exportXlsx(wide, path), ReportError);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old content is intact, so the workbook is not written over the target before it is known
    // to be valid.
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // Only report.xlsx remains, so no temporary file from the failed export is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"report.xlsx"_s}) << "no temporary left";
}

} // namespace
} // namespace mv::report
