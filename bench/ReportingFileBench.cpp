#include "BenchSupport.h"

#include "rules/ExportLayout.h"
#include "rules/ReportingFile.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// "Создать" without its windows: the query for a period holding every
// generated document and one reporting line each with the default layout,
// against the raw read of the whole table.
void BM_ReportingLines_Baza(benchmark::State &state) {
    std::unique_ptr<Database> db = openGenerated();
    const ExportLayout layout;
    qsizetype calls = 0;
    for (auto _ : state) {
        const QStringList lines = formReportingLines(*db, layout, QDate(2000, 1, 1), QDate(2100, 12, 31),
                                                     [&calls](qsizetype, qsizetype) { ++calls; });
        if (lines.size() != Rows)
            state.SkipWithError("not every document was formed");
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["progress_calls"] = static_cast<double>(calls) / static_cast<double>(state.iterations());
    state.SetLabel("vs:BM_RawRead_Baza");
}
BENCHMARK(BM_ReportingLines_Baza)->Unit(benchmark::kMillisecond);

// The same lines written as the file's bytes.
void BM_ReportingFileBytes_Baza(benchmark::State &state) {
    std::unique_ptr<Database> db = openGenerated();
    const QStringList lines = formReportingLines(*db, ExportLayout(), QDate(2000, 1, 1), QDate(2100, 12, 31));
    for (auto _ : state)
        benchmark::DoNotOptimize(reportingFileBytes(lines).size());
    state.SetLabel("vs:BM_RawRead_Baza");
}
BENCHMARK(BM_ReportingFileBytes_Baza)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mv::bench
