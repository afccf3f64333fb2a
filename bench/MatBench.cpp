#include "BenchSupport.h"

#include "platform/data/DataSet.h"
#include "rules/MatRules.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// The goods table object read whole, as the register holds it.
DataSet &goodsTable() {
    static std::unique_ptr<Database> db = openGenerated();
    static DataSet goods(u"ADOTMat"_s);
    if (!goods.isActive()) {
        goods.setDatabase(db.get());
        goods.setTableName(u"Mat"_s);
        goods.setSort(u"DateDoc"_s);
        goods.open();
    }
    return goods;
}

// The choices switched back and forth, as a user does in the filter bar.
const MatFilterChoices Choices[] = {{u"АвтоВАЗ"_s, {}, 3}, {{}, {}, 0}};

// The plain loop: the same predicate over the same rows, keeping the row
// numbers that pass.
void BM_PlainLoop_GoodsFilter(benchmark::State &state) {
    DataSet &goods = goodsTable();
    goods.setFiltered(false);
    const int d = goods.fieldIndex(u"IDPodrazd"_s), g = goods.fieldIndex(u"IDGroup"_s),
              p = goods.fieldIndex(u"Proizved"_s), m = goods.fieldIndex(u"MarkaAuto"_s);
    std::vector<int> shown;
    int turn = 0;
    for (auto _ : state) {
        const MatFilterChoices &choices = Choices[turn++ % 2];
        shown.clear();
        for (int row = 0; row < goods.recordCount(); ++row) {
            if (ADOTMatFilterRecord({goods.valueAt(row, d).toInt(), goods.valueAt(row, g).toInt(),
                                     goods.valueAt(row, p).toString(), goods.valueAt(row, m).toString()},
                                    choices, 1))
                shown.push_back(row);
        }
        benchmark::DoNotOptimize(shown.size());
    }
}
BENCHMARK(BM_PlainLoop_GoodsFilter)->Unit(benchmark::kMillisecond);

// The register's refilter: the filter switched off and on over the table
// object with the register's handler.
void BM_Refilter_Goods(benchmark::State &state) {
    DataSet &goods = goodsTable();
    const int d = goods.fieldIndex(u"IDPodrazd"_s), g = goods.fieldIndex(u"IDGroup"_s),
              p = goods.fieldIndex(u"Proizved"_s), m = goods.fieldIndex(u"MarkaAuto"_s);
    const MatFilterChoices *choices = &Choices[0];
    goods.setFilterHandler([&](const RecordRef &r) {
        return ADOTMatFilterRecord(
            {r.value(d).toInt(), r.value(g).toInt(), r.value(p).toString(), r.value(m).toString()}, *choices,
            1);
    });
    int turn = 0;
    for (auto _ : state) {
        choices = &Choices[turn++ % 2];
        goods.setFiltered(false);
        goods.setFiltered(true);
        benchmark::DoNotOptimize(goods.recordCount());
    }
    goods.setFiltered(false);
    goods.setFilterHandler({});
    state.SetLabel("vs:BM_PlainLoop_GoodsFilter");
}
BENCHMARK(BM_Refilter_Goods)->Unit(benchmark::kMillisecond);

// Sorting the register by a title click, the make under its maker.
void BM_Sort_GoodsByMake(benchmark::State &state) {
    DataSet &goods = goodsTable();
    for (auto _ : state) {
        goods.setSort(u"DateDoc"_s);
        goods.setSort(u"Proizved, MarkaAuto"_s);
        benchmark::DoNotOptimize(goods.recordCount());
    }
    goods.setSort(u"DateDoc"_s);
}
BENCHMARK(BM_Sort_GoodsByMake)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mv::bench
