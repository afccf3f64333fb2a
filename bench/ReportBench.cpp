/*
 * Prepares a 10 000-row list report with the report engine and compares it with laying out the
 * same cell texts by hand. The rows and the row cells are built once in statics and shared by both
 * benchmarks, so both lay out the same texts in the same rectangles. The template has a page
 * header whose columns line up with the data cells, a data band over "MemRealDoc", and a summary.
 */
#include "platform/report/ReportEngine.h"
#include "platform/report/TextLayout.h"
#include "platform/report/ValueFormatting.h"

#include <QTextLayout>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

using namespace mv::report;

constexpr int ListRows = 10000;

ValueFormat formatOf(ValueFormat::Kind kind) {
    ValueFormat f;
    f.kind = kind;
    return f;
}

// Goods lines as a waybill lists them.
std::vector<std::vector<Value>> goodsRows() {
    std::vector<std::vector<Value>> rows;
    rows.reserve(ListRows);
    for (int i = 0; i < ListRows; ++i) {
        // The quantity cycles from 1 to 7, and the raw price grows by 137 per row: row 3 has
        // quantity 4 and raw price 1000411.
        rows.push_back({Value(u"Товар номер %1 с длинным названием"_s.arg(i)), Value(u"шт."_s),
                        Value(Money::fromUnits(1 + i % 7)), Value(Money::fromRaw(1000000 + 137 * i))});
    }
    return rows;
}

const std::vector<std::vector<Value>> &rows() {
    static const std::vector<std::vector<Value>> r = goodsRows();
    return r;
}

// Every cell sits at the top of its band, 5 high, in a 9-point font, with a 0.2 frame on all four
// sides.
ReportObject cell(double left, double width, const QString &text,
                  ValueFormat::Kind format = ValueFormat::Kind::General) {
    ReportObject o;
    o.rect = QRectF(left, 0, width, 5);
    o.text = text;
    o.font.pointSize = 9;
    o.format.kind = format;
    o.frame = FrameSpec{true, true, true, true, 0.2};
    return o;
}

const std::vector<ReportObject> &rowCells() {
    static const std::vector<ReportObject> cells = {
        cell(0, 10, u"[Line]"_s),
        cell(10, 80, u"[Name]"_s),
        cell(90, 15, u"[EdIzm]"_s),
        cell(105, 20, u"[KolVo]"_s, ValueFormat::Kind::Number),
        cell(125, 25, u"[Price]"_s, ValueFormat::Kind::Money),
        cell(150, 30, u"[Price * KolVo]"_s, ValueFormat::Kind::Money),
    };
    return cells;
}

ReportTemplate listTemplate() {
    ReportTemplate t;
    ReportPage page;
    Band header;
    header.kind = BandKind::PageHeader;
    header.height = 6;
    for (const QString &h : {u"№"_s, u"Наименование"_s, u"Ед.изм."_s, u"Кол-во"_s, u"Цена"_s, u"Сумма"_s}) {
        // Each header cell starts at the previous one's right edge and takes the width of the data
        // cell at the same index. The columns therefore start at 0, 10, 90, 105, 125 and 150,
        // matching rowCells().
        ReportObject o = cell(header.objects.empty() ? 0 : header.objects.back().rect.right(),
                              rowCells()[header.objects.size()].rect.width(), h);
        header.objects.push_back(o);
    }
    Band data;
    data.kind = BandKind::Data;
    data.dataSet = u"MemRealDoc"_s;
    data.objects = rowCells();
    Band summary;
    summary.kind = BandKind::Summary;
    // The count spans the first five columns, 0 to 150, so the sum falls under the last column,
    // 150 to 180.
    summary.objects = {cell(0, 150, u"Всего наименований [COUNT]"_s),
                       cell(150, 30, u"[SUM(Price * KolVo)]"_s, ValueFormat::Kind::Money)};
    page.bands = {header, data, summary};
    t.pages.push_back(page);
    return t;
}

// Baseline: the same texts written and broken into lines by hand, one
// QTextLayout per cell, with no template, expressions or pages.
void BM_ListReport_HandLayout(benchmark::State &state) {
    const auto &data = rows();
    const auto &cells = rowCells();
    for (auto _ : state) {
        std::size_t lines = 0;
        for (int r = 0; r < ListRows; ++r) {
            const std::vector<Value> &row = data[static_cast<std::size_t>(r)];
            // The texts follow the order of rowCells(): the row number stands in for [Line], and
            // the last text is the line's sum.
            const QString texts[] = {
                QString::number(r + 1),
                row[0].toString(),
                row[1].toString(),
                formatValue(row[2], formatOf(ValueFormat::Kind::Number)),
                formatValue(row[3], formatOf(ValueFormat::Kind::Money)),
                formatValue(Value(row[2].toMoney() * row[3].toMoney()), formatOf(ValueFormat::Kind::Money))};
            for (std::size_t c = 0; c < cells.size(); ++c)
                lines += layoutText(texts[c], cells[c].rect, cells[c].font, HAlign::Left, VAlign::Top, true)
                             .size();
        }
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ListReport_HandLayout)->Unit(benchmark::kMillisecond);

// The engine preparing the list: 10 000 rows on about 370 sheets.
void BM_ListReport_Prepare(benchmark::State &state) {
    Report report;
    report.setTemplate(listTemplate());
    for (auto _ : state) {
        // The data is wrapped anew inside the timed loop, so building the table data is part of
        // each measurement. The field names follow the order of the values in each row.
        report.setData(u"MemRealDoc"_s,
                       tableReportData({u"Name"_s, u"EdIzm"_s, u"KolVo"_s, u"Price"_s}, rows()));
        const PreparedReport prepared = report.prepare();
        benchmark::DoNotOptimize(prepared.pages.size());
    }
    state.SetLabel("vs:BM_ListReport_HandLayout");
}
BENCHMARK(BM_ListReport_Prepare)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mv::bench
