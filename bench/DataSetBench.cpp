/*
 * Measures the table object (DataSet) on the generated database against two baselines: a raw C-API
 * read of every row and the storage layer's readTable. It then times opening, sorting and
 * refiltering that object. Every benchmark other than the two raw reads names the raw read of its
 * own table as its baseline, so the runner prints their CPU-time ratio. The open benchmarks also
 * report heap and resident growth per row, beside the stored row size from storedRowBytes.
 */
#include "BenchSupport.h"

#include "database/DMAuto.h"
#include "platform/data/DataSet.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// Heap bytes the open table object holds per row, next to the average size
// of a row as the file stores it.
void reportMemory(benchmark::State &state, std::int64_t before, std::int64_t after, std::int64_t rssGrowth,
                  const char *table) {
    // Only the last iteration's before and after figures reach this point. Dividing by Rows relies
    // on each generated table holding exactly Rows rows.
    state.counters["bytes_per_row"] = static_cast<double>(after - before) / Rows;
    state.counters["rss_bytes_per_row"] = static_cast<double>(rssGrowth) / Rows;
    state.counters["stored_bytes_per_row"] = storedRowBytes(generatedDatabase(), table);
}

// Baseline with no storage layer: it opens, keys, reads and closes the file on every iteration.
void BM_RawRead_Baza(benchmark::State &state) {
    const QString &path = generatedDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawRead(path, "Baza"));
}
BENCHMARK(BM_RawRead_Baza)->Unit(benchmark::kMillisecond);

void BM_RawRead_Mat(benchmark::State &state) {
    const QString &path = generatedDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(rawRead(path, "Mat"));
}
BENCHMARK(BM_RawRead_Mat)->Unit(benchmark::kMillisecond);

// The storage layer alone: every row of a table into a result set.
void BM_EngineReadTable_Baza(benchmark::State &state) {
    // The connection is opened once, so each iteration times only readTable.
    std::unique_ptr<Database> db = openGenerated();
    for (auto _ : state)
        benchmark::DoNotOptimize(db->readTable(u"Baza"_s).rows.size());
    state.SetLabel("vs:BM_RawRead_Baza");
}
BENCHMARK(BM_EngineReadTable_Baza)->Unit(benchmark::kMillisecond);

void BM_EngineReadTable_Mat(benchmark::State &state) {
    std::unique_ptr<Database> db = openGenerated();
    for (auto _ : state)
        benchmark::DoNotOptimize(db->readTable(u"Mat"_s).rows.size());
    state.SetLabel("vs:BM_RawRead_Mat");
}
BENCHMARK(BM_EngineReadTable_Mat)->Unit(benchmark::kMillisecond);

// Opening the document register's table object: connection and all.
void BM_OpenTableObject_Baza(benchmark::State &state) {
    // Generates the database before the loop so the first timed iteration does not include the
    // one-time fill.
    generatedDatabase();
    std::int64_t before = 0, after = 0, rssGrowth = 0;
    for (auto _ : state) {
        // A fresh connection and object on every iteration, both destroyed at the end of it, so
        // each iteration pays the full open.
        std::unique_ptr<Database> db = openGenerated();
        DataSet baza(u"ADOTBaza"_s);
        baza.setDatabase(db.get());
        baza.setTableName(u"Baza"_s);
        // The samples bracket only open(), so memory from the connection and setup is excluded.
        before = heapBytes();
        const std::int64_t rss = residentBytes();
        baza.open();
        after = heapBytes();
        rssGrowth = residentBytes() - rss;
        benchmark::DoNotOptimize(baza.recordCount());
    }
    reportMemory(state, before, after, rssGrowth, "Baza");
    state.SetLabel("vs:BM_RawRead_Baza");
}
BENCHMARK(BM_OpenTableObject_Baza)->Unit(benchmark::kMillisecond);

// The goods table object with its calculated sums, as the data module opens it.
void BM_OpenTableObject_Mat(benchmark::State &state) {
    generatedDatabase();
    std::int64_t before = 0, after = 0, rssGrowth = 0;
    for (auto _ : state) {
        std::unique_ptr<Database> db = openGenerated();
        DataSet mat(u"ADOTMat"_s);
        mat.setDatabase(db.get());
        mat.setTableName(u"Mat"_s);
        // Field definitions and the calc handler must be set before open() so the calculated sums
        // exist for every row the open loads.
        mat.setFieldDefs({FieldDef::calculated(u"Summa"_s, FieldType::Money, u"0.00"_s),
                          FieldDef::calculated(u"SummaDol"_s, FieldType::Money, u"0.00"_s),
                          FieldDef::calculated(u"SummaEURO"_s, FieldType::Money, u"0.00"_s),
                          FieldDef::calculated(u"SummaYena"_s, FieldType::Money, u"0.00"_s)});
        mat.setCalcFieldsHandler(&TDMA::ADOTMatCalcFields);
        before = heapBytes();
        const std::int64_t rss = residentBytes();
        mat.open();
        after = heapBytes();
        rssGrowth = residentBytes() - rss;
        benchmark::DoNotOptimize(mat.recordCount());
    }
    reportMemory(state, before, after, rssGrowth, "Mat");
    state.SetLabel("vs:BM_RawRead_Mat");
}
BENCHMARK(BM_OpenTableObject_Mat)->Unit(benchmark::kMillisecond);

void BM_SortInMemory_Baza(benchmark::State &state) {
    std::unique_ptr<Database> db = openGenerated();
    DataSet baza(u"ADOTBaza"_s);
    baza.setDatabase(db.get());
    baza.setTableName(u"Baza"_s);
    baza.open();
    for (auto _ : state) {
        // Sorting starts from reading order on every timed iteration, because the reset below runs
        // untimed.
        baza.setSort(u"DateDoc; SerSprav; NoSprav"_s);
        benchmark::DoNotOptimize(baza.recNo());
        state.PauseTiming();
        baza.setSort(QString());
        state.ResumeTiming();
    }
    state.SetLabel("vs:BM_RawRead_Baza");
}
BENCHMARK(BM_SortInMemory_Baza)->Unit(benchmark::kMillisecond);

void BM_Refilter_Mat(benchmark::State &state) {
    std::unique_ptr<Database> db = openGenerated();
    DataSet mat(u"ADOTMat"_s);
    mat.setDatabase(db.get());
    mat.setTableName(u"Mat"_s);
    mat.open();
    int department = 1;
    // The filter captures `department` by reference, so changing it between refilters changes
    // which rows pass without installing a new filter. Column 1 is read by position. Rows with
    // zero quantity, every seventeenth in the generated data, never pass.
    mat.setFilterHandler([&department](const RecordRef &row) {
        return row.value(1).toInt() == department && row.value(u"KolVo"_s).toMoney() > Money();
    });
    mat.setFiltered(true);
    for (auto _ : state) {
        // The department cycles 2, 3, 4, 1, so each refilter selects a different quarter of the
        // rows.
        department = department % 4 + 1;
        mat.refilter();
        benchmark::DoNotOptimize(mat.recordCount());
    }
    state.SetLabel("vs:BM_RawRead_Mat");
}
BENCHMARK(BM_Refilter_Mat)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mv::bench
