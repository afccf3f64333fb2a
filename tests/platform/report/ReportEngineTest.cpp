/*
 * Runs the report engine on hand-built templates and checks what it prepares. It covers where page
 * objects land in millimetres, how bracketed expressions, variables, groups and visibility
 * conditions resolve, and how data bands number, group, total and break across sheets. It also
 * covers stepping a Report::Run, and how layoutText and paintPage break, justify and clip text.
 * textObject, band and reportOf build the templates, while texts, allTexts and findText read
 * prepared pages back. Expected strings use a comma as the decimal mark and a space between
 * thousands.
 */
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPainter.h"
#include "platform/report/TextLayout.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <map>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

// Only the rectangle and text are set; every other ReportObject field keeps its default.
ReportObject textObject(QRectF rect, QString text, QString name = {}) {
    ReportObject o;
    o.name = std::move(name);
    o.rect = rect;
    o.text = std::move(text);
    return o;
}

// Leave dataSet empty for bands that are not bound to data.
Band band(BandKind kind, double height, std::vector<ReportObject> objects = {}, QString dataSet = {}) {
    Band b;
    b.kind = kind;
    b.height = height;
    b.objects = std::move(objects);
    b.dataSet = std::move(dataSet);
    return b;
}

// A template with a single page and no variable declarations.
Report reportOf(ReportPage page) {
    ReportTemplate t;
    t.pages.push_back(std::move(page));
    Report r;
    r.setTemplate(std::move(t));
    return r;
}

// The texts of a sheet's items, in print order.
QStringList texts(const PreparedPage &page) {
    QStringList out;
    for (const PreparedItem &item : page.items)
        if (item.kind == ObjectKind::Text)
            out << item.text;
    return out;
}

QStringList allTexts(const PreparedReport &report) {
    QStringList out;
    for (const PreparedPage &page : report.pages)
        out << texts(page);
    return out;
}

// Returns the first item of any kind whose text matches, or nullptr. The pointer is valid only
// while the page lives.
const PreparedItem *findText(const PreparedPage &page, const QString &text) {
    for (const PreparedItem &item : page.items)
        if (item.text == text)
            return &item;
    return nullptr;
}

TEST(ReportEngine, PageObjectsLandWhereTheTemplatePutsThem) {
    ReportPage page;
    // An A5 sheet, 148 × 210 mm, to check that the size carries over to the prepared page.
    page.paperSize = QSizeF(148, 210);
    ReportObject firm = textObject(QRectF(78.4, 40.2, 59.1, 4.8), u"[FirmName]"_s);
    firm.font.pointSize = 8.25;
    firm.font.bold = true;
    page.objects.push_back(firm);
    ReportObject right = textObject(QRectF(10, 60, 50, 5), u"справа"_s);
    right.hAlign = HAlign::Right;
    page.objects.push_back(right);
    ReportObject centred = textObject(QRectF(10, 70, 50, 20), u"середина"_s);
    centred.hAlign = HAlign::Center;
    centred.vAlign = VAlign::Center;
    page.objects.push_back(centred);
    Report report = reportOf(page);
    // Set in lower case while the template says [FirmName]: the test expects names to match
    // regardless of case.
    report.setVariable(u"firmname"_s, Value(u"ООО «Ромашка»"_s));

    PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pages.size(), 1u);
    EXPECT_EQ(prepared.pages[0].size, QSizeF(148, 210));
    const PreparedItem *item = findText(prepared.pages[0], u"ООО «Ромашка»"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->rect, QRectF(78.4, 40.2, 59.1, 4.8));
    ASSERT_EQ(item->lines.size(), 1u);
    const QFontMetricsF metrics(reportFont(firm.font));
    // The expected first baseline is the top plus the font ascent in millimetres: pixels × 25.4 /
    // font DPI.
    const double ascentMm = metrics.ascent() * 25.4 / metrics.fontDpi();
    EXPECT_NEAR(item->lines[0].baseline.x(), 78.4, 1e-6);
    EXPECT_NEAR(item->lines[0].baseline.y(), 40.2 + ascentMm, 0.05);
    EXPECT_EQ(item->value, Value(u"ООО «Ромашка»"_s));

    const PreparedItem *r = findText(prepared.pages[0], u"справа"_s);
    ASSERT_NE(r, nullptr);
    // Right-aligned text ends at the box's right edge, 10 + 50 = 60. Centred text is centred on
    // 35, with its baseline near the middle of 70..90.
    EXPECT_NEAR(r->lines[0].baseline.x() + r->lines[0].width, 60, 1e-6);
    const PreparedItem *c = findText(prepared.pages[0], u"середина"_s);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->lines[0].baseline.x() + c->lines[0].width / 2, 35, 1e-6);
    EXPECT_GT(c->lines[0].baseline.y(), 80 - 1); // about the middle of 70..90
    EXPECT_LT(c->lines[0].baseline.y(), 80 + 3);

    // Printer calibration moves everything of that page.
    report.setPageOffset(0, QPointF(1.5, -2));
    prepared = report.prepare();
    item = findText(prepared.pages[0], u"ООО «Ромашка»"_s);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->rect, QRectF(79.9, 38.2, 59.1, 4.8));
    EXPECT_NEAR(item->lines[0].baseline.x(), 79.9, 1e-6);
}

TEST(ReportEngine, VariablesDefaultsAndLiteralText) {
    ReportTemplate t;
    // Declared defaults are parsed by their kind, so "3" becomes the integer 3, which
    // variable("vis") returns.
    t.variables = {{u"DateDoc"_s, VariableDecl::Kind::Date, u"01.02.2003"_s},
                   {u"Vis"_s, VariableDecl::Kind::Integer, u"3"_s},
                   {u"Note"_s, VariableDecl::Kind::Text, u"по умолчанию"_s}};
    ReportPage page;
    ReportObject date = textObject(QRectF(10, 10, 100, 5), u"Дата: [DateDoc]"_s);
    // "mmmm" gives the month name in the genitive case, as in "01 февраля 2003".
    date.format = ValueFormat{ValueFormat::Kind::Date, u"dd mmmm yyyy"_s};
    page.objects = {date, textObject(QRectF(10, 20, 100, 5), u"[Vis]/[Note]/[Unknown]/[Pokup]"_s),
                    textObject(QRectF(10, 30, 100, 5), u"[Date] стр. [Page]"_s)};
    t.pages.push_back(page);
    Report report;
    report.setTemplate(t);
    report.setPrintDate(QDate(2008, 1, 15));
    report.setVariable(u"POKUP"_s, Value(u"O'Brien Пётр"_s));
    report.setVariable(u"NotInTemplate"_s, Value(u"ничего"_s)); // not an error

    // [Unknown] resolves to empty text, [Pokup] takes the value set as POKUP, [Date] is the print
    // date, and [Page] is the 1-based sheet number.
    EXPECT_EQ(
        texts(report.prepare().pages.at(0)),
        (QStringList{u"Дата: 01 февраля 2003"_s, u"3/по умолчанию//O'Brien Пётр"_s, u"15.01.2008 стр. 1"_s}));
    EXPECT_EQ(report.variable(u"vis"_s), Value(3));

    // Set values replace the declared defaults, whatever the case of the name.
    report.setVariable(u"datedoc"_s, Value(QDate(2007, 12, 25)));
    report.setVariable(u"Vis"_s, Value(2));
    EXPECT_EQ(texts(report.prepare().pages.at(0)).mid(0, 2),
              (QStringList{u"Дата: 25 декабря 2007"_s, u"2/по умолчанию//O'Brien Пётр"_s}));
}

TEST(ReportEngine, BadExpressionFailsWithItsText) {
    ReportPage page;
    // An unclosed bracket must fail, and the error must quote the broken text.
    page.objects.push_back(textObject(QRectF(0, 0, 10, 5), u"[Model"_s));
    try {
        reportOf(page).prepare();
        ADD_FAILURE() << "no error";
    } catch (const ReportError &e) {
        EXPECT_TRUE(e.message().contains(u"[Model"_s)) << e.what();
    }
    ReportPage conditional;
    ReportObject o = textObject(QRectF(0, 0, 10, 5), u"x"_s);
    // An unknown function in a visibility condition also throws.
    o.visibleIf = u"FOO(Vis)"_s;
    conditional.objects.push_back(o);
    EXPECT_THROW(reportOf(conditional).prepare(), ReportError);
}

// Four blocks of which the print area shows one, as on a vehicle passport.
TEST(ReportEngine, GroupsAndObjectsShowByCondition) {
    // Each block's objects belong to a group whose condition is "Vis = n", so exactly one block
    // shows for Vis 1..4. An object in an undeclared group is always shown. visibleIf hides "если
    // есть имя" when Pokup is empty.
    ReportPage page;
    for (int block = 1; block <= 4; ++block) {
        const QString group = u"Block%1"_s.arg(block);
        page.groups.push_back(ObjectGroup{group, u"Vis = %1"_s.arg(block)});
        ReportObject o = textObject(QRectF(10 * block, 10, 10, 5), u"[Pokup] %1"_s.arg(block));
        o.group = group;
        page.objects.push_back(o);
    }
    ReportObject always = textObject(QRectF(0, 50, 10, 5), u"всегда"_s);
    always.group = u"NoSuchGroup"_s;
    page.objects.push_back(always);
    ReportObject named = textObject(QRectF(0, 60, 10, 5), u"если есть имя"_s);
    named.visibleIf = u"Pokup <> ''"_s;
    page.objects.push_back(named);

    Report report = reportOf(page);
    for (int vis = 1; vis <= 4; ++vis) {
        report.setVariable(u"Vis"_s, Value(vis));
        report.setVariable(u"Pokup"_s, Value(u"Иванов"_s));
        EXPECT_EQ(texts(report.prepare().pages.at(0)),
                  (QStringList{u"Иванов %1"_s.arg(vis), u"всегда"_s, u"если есть имя"_s}))
            << vis;
    }
    report.setVariable(u"Vis"_s, Value(0));
    report.setVariable(u"Pokup"_s, Value(u""_s));
    EXPECT_EQ(texts(report.prepare().pages.at(0)), QStringList{u"всегда"_s});
}

// Goods rows: the group changes from 1 to 2 and back to 1.
std::unique_ptr<ReportData> goods() {
    // priceCents * 100 turns cents into Money raw units, the same scale as the samples' raw
    // 1002500 for 100.25. The last row goes back to group 1 to check that a group ends on a change
    // of value, not at the end of sorted data.
    auto row = [](int group, const char16_t *groupName, const char16_t *name, std::int64_t priceCents,
                  int qty) {
        return std::vector<Value>{Value(group), Value(groupName), Value(name),
                                  Value(Money::fromRaw(priceCents * 100)), Value(Money::fromUnits(qty))};
    };
    return tableReportData(
        {u"IDGroup"_s, u"NewGroupName"_s, u"Name"_s, u"Price"_s, u"KolVo"_s},
        {row(1, u"Фильтры", u"Фильтр масляный", 15050, 2), row(1, u"Фильтры", u"Фильтр воздушный", 20000, 1),
         row(2, u"Свечи", u"Свеча", 12525, 4), row(1, u"Фильтры", u"Фильтр салона", 9999, 3)});
}

ReportPage goodsList() {
    ReportPage page;
    // The same text serves as the summary total and, copied, as the group footer total; each is
    // summed over its own rows.
    ReportObject money = textObject(QRectF(100, 0, 30, 5), u"[SUM(Price * KolVo)]"_s);
    money.format = ValueFormat{ValueFormat::Kind::Money, {}, 2, true};
    Band header =
        band(BandKind::GroupHeader, 5, {textObject(QRectF(0, 0, 100, 5), u"Группа [NewGroupName]"_s)});
    // The header repeats whenever IDGroup changes value.
    header.condition = u"IDGroup"_s;
    ReportObject rowSum = textObject(QRectF(100, 0, 30, 5), u"[Price * KolVo]"_s);
    rowSum.format = money.format;
    ReportObject footerSum = money;
    footerSum.text = u"[SUM(Price * KolVo)]"_s;
    page.bands = {
        band(BandKind::ReportTitle, 10, {textObject(QRectF(0, 0, 100, 5), u"Отчет по реализации"_s)}),
        header,
        band(BandKind::Data, 5,
             {textObject(QRectF(0, 0, 10, 5), u"[Line]"_s), textObject(QRectF(10, 0, 80, 5), u"[Mat.Name]"_s),
              rowSum},
             u"mat"_s),
        band(BandKind::GroupFooter, 5,
             {textObject(QRectF(0, 0, 100, 5), u"Итого по группе [NewGroupName]: [COUNT]"_s), footerSum}),
        band(BandKind::Summary, 5,
             {textObject(QRectF(0, 0, 100, 5), u"Всего [Line] наименований, [COUNT]"_s), money}),
    };
    return page;
}

TEST(ReportEngine, DataBandWithLineNumbersGroupsAndSums) {
    Report report = reportOf(goodsList());
    report.setData(u"Mat"_s, goods());
    const PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pages.size(), 1u);
    // Row sums: 150.50 × 2 = 301,00, 200 × 1 = 200,00, 125.25 × 4 = 501,00 and 99.99 × 3 = 299,97.
    // The first group totals 501,00, and all four rows total 1 301,97. [Line] keeps counting
    // across groups, and a footer's [COUNT] counts only its own group's rows.
    EXPECT_EQ(texts(prepared.pages[0]), (QStringList{u"Отчет по реализации"_s,
                                                     u"Группа Фильтры"_s,
                                                     u"1"_s,
                                                     u"Фильтр масляный"_s,
                                                     u"301,00"_s,
                                                     u"2"_s,
                                                     u"Фильтр воздушный"_s,
                                                     u"200,00"_s,
                                                     u"Итого по группе Фильтры: 2"_s,
                                                     u"501,00"_s,
                                                     u"Группа Свечи"_s,
                                                     u"3"_s,
                                                     u"Свеча"_s,
                                                     u"501,00"_s,
                                                     u"Итого по группе Свечи: 1"_s,
                                                     u"501,00"_s,
                                                     u"Группа Фильтры"_s,
                                                     u"4"_s,
                                                     u"Фильтр салона"_s,
                                                     u"299,97"_s,
                                                     u"Итого по группе Фильтры: 1"_s,
                                                     u"299,97"_s,
                                                     u"Всего 4 наименований, 4"_s,
                                                     u"1 301,97"_s}));
    // Bands follow each other from the top margin down.
    const PreparedItem *first = findText(prepared.pages[0], u"Группа Свечи"_s);
    ASSERT_NE(first, nullptr);
    // Top margin 10, title 10, group header 5, two rows of 5 and the group footer 5 put the second
    // header at 40 mm.
    EXPECT_DOUBLE_EQ(first->rect.top(), 10 + 10 + 5 + 5 + 5 + 5);
    EXPECT_DOUBLE_EQ(first->rect.left(), 10);

    // No rows: no groups, totals of 0.
    report.setData(u"Mat"_s, tableReportData({u"IDGroup"_s, u"Price"_s, u"KolVo"_s}, {}));
    EXPECT_EQ(allTexts(report.prepare()),
              (QStringList{u"Отчет по реализации"_s, u"Всего 0 наименований, 0"_s, u"0,00"_s}));
}

TEST(ReportEngine, PagesBreakWhenABandDoesNotFit) {
    ReportPage page; // A4, 10 mm margins: 277 mm for bands
    page.bands = {
        band(BandKind::PageHeader, 7, {textObject(QRectF(0, 0, 50, 5), u"Шапка"_s)}),
        band(BandKind::ReportTitle, 20, {textObject(QRectF(0, 0, 50, 5), u"Заголовок"_s)}),
        band(BandKind::Data, 10, {textObject(QRectF(0, 0, 50, 5), u"Строка [Line]"_s)}, u"rows"_s),
        band(BandKind::Summary, 10, {textObject(QRectF(0, 0, 50, 5), u"Итого [COUNT]"_s)}),
        band(BandKind::PageFooter, 10, {textObject(QRectF(0, 0, 50, 5), u"Лист [Page#]"_s)}),
    };
    Report report = reportOf(page);
    std::vector<std::vector<Value>> rows(60, std::vector<Value>{Value(1)});
    report.setData(u"rows"_s, tableReportData({u"x"_s}, rows));
    const PreparedReport prepared = report.prepare();
    // Sheet 1: 277 − 7 − 10 − 20 = 240 → 24 rows; then 260 mm → 26 rows;
    // the last 10 rows and the summary on sheet 3.
    ASSERT_EQ(prepared.pages.size(), 3u);
    const QStringList first = texts(prepared.pages[0]);
    EXPECT_EQ(first.front(), u"Заголовок"_s);
    // On the first sheet the report title comes before the page header.
    EXPECT_EQ(first.mid(1, 1), QStringList{u"Шапка"_s});
    // The title, the header, 24 rows and the footer on sheet 1. Later sheets fit 277 − 7 − 10 =
    // 260 mm, which is 26 rows.
    EXPECT_EQ(first.count(), 2 + 24 + 1);
    EXPECT_EQ(first.back(), u"Лист 1"_s);
    const QStringList second = texts(prepared.pages[1]);
    EXPECT_EQ(second.front(), u"Шапка"_s);
    EXPECT_EQ(second[1], u"Строка 25"_s);
    EXPECT_EQ(second.count(), 1 + 26 + 1);
    const QStringList third = texts(prepared.pages[2]);
    EXPECT_EQ(third.mid(third.size() - 3), (QStringList{u"Строка 60"_s, u"Итого 60"_s, u"Лист 3"_s}));
    // The footer sits at the bottom margin, whatever is above it.
    for (const PreparedPage &sheet : prepared.pages) {
        const PreparedItem &footer = sheet.items.back();
        // Every footer starts at 297 − 10 − 10 = 277 mm, the page height less the bottom margin
        // and the footer's height.
        EXPECT_DOUBLE_EQ(footer.rect.top(), 297 - 10 - 10);
        for (const PreparedItem &item : sheet.items)
            EXPECT_LE(item.rect.top(), 297 - 10 - 10);
    }
}

TEST(ReportEngine, StartNewPageAndSeveralTemplatePages) {
    ReportTemplate t;
    ReportPage list;
    Band second = band(BandKind::Data, 10, {textObject(QRectF(0, 0, 50, 5), u"второй раздел"_s)});
    // Forces the second data band onto a sheet of its own, although it would fit.
    second.startNewPage = true;
    list.bands = {band(BandKind::Data, 10, {textObject(QRectF(0, 0, 50, 5), u"первый раздел"_s)}), second};
    ReportPage front;
    front.paperSize = QSizeF(148, 210);
    front.objects.push_back(textObject(QRectF(10, 10, 50, 5), u"лицевая"_s));
    ReportPage back = front;
    // Landscape swaps the A5 sizes to 210 × 148. A page with no paper size set comes out as A4,
    // 210 × 297.
    back.orientation = Orientation::Landscape;
    back.objects[0].text = u"оборот"_s;
    t.pages = {list, front, back};
    Report report;
    report.setTemplate(t);
    const PreparedReport prepared = report.prepare();
    ASSERT_EQ(prepared.pages.size(), 4u);
    EXPECT_EQ(texts(prepared.pages[0]), QStringList{u"первый раздел"_s});
    EXPECT_EQ(texts(prepared.pages[1]), QStringList{u"второй раздел"_s});
    EXPECT_EQ(texts(prepared.pages[2]), QStringList{u"лицевая"_s});
    EXPECT_EQ(texts(prepared.pages[3]), QStringList{u"оборот"_s});
    EXPECT_EQ(prepared.pages[0].size, QSizeF(210, 297));
    EXPECT_EQ(prepared.pages[2].size, QSizeF(148, 210));
    EXPECT_EQ(prepared.pages[3].size, QSizeF(210, 148));
    EXPECT_EQ(prepared.pages[3].orientation, Orientation::Landscape);
}

TEST(ReportEngine, RunPreparesPageByPage) {
    ReportPage page;
    page.bands = {band(BandKind::Data, 10, {textObject(QRectF(0, 0, 50, 5), u"[Line]"_s)}, u"rows"_s)};
    Report report = reportOf(page);
    report.setData(u"rows"_s, tableReportData({u"x"_s}, std::vector<std::vector<Value>>(1000, {Value(1)})));
    const std::unique_ptr<Report::Run> run = report.start();
    // start() prepares nothing before the first step.
    EXPECT_TRUE(run->prepared().pages.empty());
    run->step();
    ASSERT_FALSE(run->prepared().pages.empty());
    EXPECT_FALSE(run->atEnd());
    EXPECT_EQ(texts(run->prepared().pages[0]).front(), u"1"_s);
    std::size_t steps = 1;
    while (!run->atEnd()) {
        const std::size_t before = run->prepared().pages.size();
        run->step();
        // Each step must add at least one sheet.
        EXPECT_GT(run->prepared().pages.size(), before);
        ++steps;
    }
    // 277 mm of band space holds 27 rows of 10 mm. 37 sheets of 27 rows take 999 rows, so row 1000
    // is alone on sheet 38.
    EXPECT_EQ(run->prepared().pages.size(), 38u); // 27 rows a sheet
    EXPECT_EQ(texts(run->prepared().pages.back()), QStringList{u"1000"_s});
    EXPECT_EQ(steps, 38u);
}

TEST(ReportEngine, LinesBreakInsideTheBoxAndKeepLeadingBlanks) {
    ReportPage page;
    ReportObject pokup = textObject(QRectF(21.4, 65.2, 114.0, 10.9), u"                    [Pokup]"_s);
    pokup.font.pointSize = 8.25;
    page.objects.push_back(pokup);
    ReportObject narrow =
        textObject(QRectF(10, 100, 20, 4.8), u"Очень длинный текст в узкой рамке, которая его не вместит"_s);
    page.objects.push_back(narrow);
    Report report = reportOf(page);
    report.setVariable(
        u"Pokup"_s, Value(u"Константинопольский Константин Константинович ЧЕРЕЗ Иванова Ивана Ивановича"_s));
    const PreparedPage sheet = report.prepare().pages.at(0);

    const PreparedItem &p = sheet.items[0];
    ASSERT_GE(p.lines.size(), 2u);
    // The 20 leading spaces survive on the first line, but a wrapped line does not start with a
    // blank.
    EXPECT_TRUE(p.lines[0].text.startsWith(QString(20, u' '))) << p.lines[0].text.toStdString();
    EXPECT_FALSE(p.lines[1].text.startsWith(u' '));
    for (const PreparedLine &line : p.lines) {
        EXPECT_GE(line.baseline.x(), 21.4 - 1e-9);
        // Every line stays between the box's left and right edges.
        EXPECT_LE(line.baseline.x() + line.width, 21.4 + 114.0 + 1e-6) << line.text.toStdString();
    }
    QString joined;
    for (const PreparedLine &line : p.lines)
        joined += line.text + u' ';
    // Joining the lines and folding whitespace gives back the whole text, so the wrap dropped no
    // words.
    EXPECT_EQ(joined.simplified(), p.text.simplified());

    // Only what starts inside the box is kept; the rest is clipped away.
    const PreparedItem &n = sheet.items[1];
    // The narrow box ends at 104.8 mm. Lines after the first must have baselines above 109.8, and
    // fewer than three lines may be kept.
    ASSERT_FALSE(n.lines.empty());
    for (std::size_t i = 1; i < n.lines.size(); ++i)
        EXPECT_LT(n.lines[i].baseline.y(), 104.8 + 5);
    EXPECT_LT(n.lines.size(), 3u);
}

TEST(ReportEngine, JustifiedLinesReachBothEdges) {
    const QRectF box(20, 20, 60, 30);
    const std::vector<PreparedLine> words = layoutText(
        u"Настоящим подтверждается, что транспортное средство продано через комиссионный магазин\nКонец."_s,
        box, FontSpec{}, HAlign::Justify, VAlign::Top, true);
    // layoutText returns separate pieces when it justifies, so pieces are grouped into rows by
    // their baseline.
    std::map<double, std::vector<PreparedLine>> rows; // by baseline
    for (const PreparedLine &w : words)
        rows[w.baseline.y()].push_back(w);
    ASSERT_GE(rows.size(), 3u);
    std::size_t row = 0;
    for (const auto &[baseline, pieces] : rows) {
        EXPECT_NEAR(pieces.front().baseline.x(), box.left(), 1e-6);
        // `last` holds for the final two rows, which are not stretched and so stay a single piece;
        // every other row must end within 0.05 mm of the right edge.
        const bool last = ++row >= rows.size() - 1; // the paragraph's last line and "Конец."
        if (!last) {
            EXPECT_NEAR(pieces.back().baseline.x() + pieces.back().width, box.right(), 0.05) << baseline;
        } else {
            EXPECT_EQ(pieces.size(), 1u);
        }
    }
}

// Paints a sheet and checks that no ink falls outside the text boxes.
TEST(ReportEngine, LongTextIsClippedInsideItsBox) {
    ReportPage page;
    page.paperSize = QSizeF(100, 60);
    ReportObject noWrap = textObject(QRectF(10, 10, 25, 5), u"ШШШШШШШШШШШШШШШШШШШШШШШШШШШШШШ"_s);
    noWrap.wordWrap = false;
    ReportObject wrap =
        textObject(QRectF(10, 30, 25, 6), u"слово слово слово слово слово слово слово слово слово"_s);
    ReportObject big = textObject(QRectF(50, 30, 20, 3), u"Ж"_s);
    big.font.pointSize = 40;
    page.objects = {noWrap, wrap, big};
    const PreparedPage sheet = reportOf(page).prepare().pages.at(0);

    // 8 pixels per millimetre, so the 800 × 480 image covers the 100 × 60 mm sheet.
    constexpr double ppm = 8;
    QImage image(800, 480, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        paintPage(painter, sheet, ppm);
    }
    int inside = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels with a gray value above 200 count as blank paper. Any darker pixel's centre,
            // in millimetres, must fall inside some object's box widened by 0.2 mm.
            if (qGray(image.pixel(x, y)) > 200)
                continue;
            const QPointF mm((x + 0.5) / ppm, (y + 0.5) / ppm);
            bool inBox = false;
            for (const ReportObject &o : page.objects)
                inBox = inBox || o.rect.adjusted(-0.2, -0.2, 0.2, 0.2).contains(mm);
            // ASSERT stops at the first stray pixel instead of reporting thousands of them.
            ASSERT_TRUE(inBox) << "ink at " << mm.x() << " mm, " << mm.y() << " mm";
            ++inside;
        }
    }
    EXPECT_GT(inside, 100); // something was painted
}

} // namespace
} // namespace mv::report
