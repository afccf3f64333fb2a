#include "BenchSupport.h"

#include "platform/data/DataSet.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// What the document register does when opened and sorted by its date
// title: re-read `Baza` and order it by date, series and number.
void BM_RequerySort_Baza(benchmark::State &state) {
    std::unique_ptr<Database> db = openGenerated();
    DataSet baza(u"ADOTBaza"_s);
    baza.setDatabase(db.get());
    baza.setTableName(u"Baza"_s);
    baza.open();
    for (auto _ : state) {
        baza.setSort(QString()); // reading order, so the sort below has work to do
        baza.requery();
        baza.setSort(u"DateDoc, SerSprav, NoSprav"_s);
        benchmark::DoNotOptimize(baza.recordCount());
    }
    state.SetLabel("vs:BM_RawRead_Baza");
}
BENCHMARK(BM_RequerySort_Baza)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mv::bench
