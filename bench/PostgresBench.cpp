// The PostgreSQL engine beside the raw client library, over the generated
// database copied once to the throw-away server that MORVALIS_BENCH_PG names
// (bench/postgres.sh starts one and runs these).
#include "BenchSupport.h"

#include "database/DMAuto.h"
#include "platform/data/DataSet.h"
#include "platform/storage/DatabaseCopy.h"
#include "schema/Schema.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// The server's URI, its tables filled from the generated database on first
// use; empty when no server is named.
const QString &benchServer() {
    static const QString uri = [] {
        QString named = qEnvironmentVariable("MORVALIS_BENCH_PG");
        if (named.isEmpty())
            return named;
        std::unique_ptr<Database> server = openDatabase(named, {}, OpenMode::OpenExisting);
        if (server->userTables().empty()) {
            std::unique_ptr<Database> file = openGenerated();
            file->setNames(schemaNames());
            server->setNames(schemaNames());
            QElapsedTimer copying;
            copying.start();
            const CopyResult copied = copyDatabase(*file, *server);
            std::fprintf(stderr, "copied %lld rows of %d tables to the server in %.1f s\n",
                         static_cast<long long>(copied.rows), copied.tables,
                         static_cast<double>(copying.elapsed()) / 1000.0);
        }
        return named;
    }();
    return uri;
}

bool needServer(benchmark::State &state) {
    if (!benchServer().isEmpty())
        return true;
    state.SkipWithError("MORVALIS_BENCH_PG names no server (see bench/postgres.sh)");
    return false;
}

// Every cell of the statement's rows through libpq alone: one connection,
// the whole result at once, one accessor call per cell.
std::int64_t rawServerRead(const char *sql) {
    PGconn *conn = PQconnectdb(benchServer().toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        throw std::runtime_error("raw connect failed");
    }
    PGresult *res = PQexec(conn, sql);
    std::int64_t checksum = 0;
    const int rows = PQntuples(res);
    const int columns = PQnfields(res);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(res, r, c))
                continue;
            checksum += PQgetlength(res, r, c);
            checksum += PQgetvalue(res, r, c)[0];
        }
    }
    PQclear(res);
    PQfinish(conn);
    return checksum;
}

void BM_RawRead_Baza_Pg(benchmark::State &state) {
    if (!needServer(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(rawServerRead("SELECT ctid, xmin, * FROM baza ORDER BY idbaza"));
}
BENCHMARK(BM_RawRead_Baza_Pg)->Unit(benchmark::kMillisecond);

void BM_RawRead_Mat_Pg(benchmark::State &state) {
    if (!needServer(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(rawServerRead("SELECT ctid, xmin, * FROM mat ORDER BY id"));
}
BENCHMARK(BM_RawRead_Mat_Pg)->Unit(benchmark::kMillisecond);

void configure(DataSet &dataSet, const QString &table) {
    dataSet.setTableName(table);
    if (table != u"Mat"_s)
        return;
    dataSet.setFieldDefs({FieldDef::calculated(u"Summa"_s, FieldType::Money, u"0.00"_s),
                          FieldDef::calculated(u"SummaDol"_s, FieldType::Money, u"0.00"_s),
                          FieldDef::calculated(u"SummaEURO"_s, FieldType::Money, u"0.00"_s),
                          FieldDef::calculated(u"SummaYena"_s, FieldType::Money, u"0.00"_s)});
    dataSet.setCalcFieldsHandler(&TDMA::ADOTMatCalcFields);
}

// Heap bytes a table object of `table` holds per row once open on `db`.
double heldBytesPerRow(Database &db, const QString &table) {
    DataSet dataSet(u"held"_s);
    dataSet.setDatabase(&db);
    configure(dataSet, table);
    const std::int64_t before = heapBytes();
    dataSet.open();
    return static_cast<double>(heapBytes() - before) / dataSet.recordCount();
}

// A table object opened on the server, connection and all, against the raw
// read of the same rows; the heap it holds per row beside what the same
// table object holds on the file engine.
void openTableObject(benchmark::State &state, const QString &table) {
    if (!needServer(state))
        return;
    double bytesPerRow = 0;
    for (auto _ : state) {
        std::unique_ptr<Database> db = openDatabase(benchServer(), {}, OpenMode::OpenExisting);
        db->setNames(schemaNames());
        DataSet dataSet(u"opened"_s);
        dataSet.setDatabase(db.get());
        configure(dataSet, table);
        const std::int64_t before = heapBytes();
        dataSet.open();
        bytesPerRow = static_cast<double>(heapBytes() - before) / dataSet.recordCount();
        benchmark::DoNotOptimize(dataSet.recordCount());
    }
    std::unique_ptr<Database> file = openGenerated();
    file->setNames(schemaNames());
    const double embedded = heldBytesPerRow(*file, table);
    state.counters["bytes_per_row"] = bytesPerRow;
    state.counters["embedded_bytes_per_row"] = embedded;
    state.counters["bytes_ratio"] = bytesPerRow / embedded;
}

void BM_OpenTableObject_Baza_Pg(benchmark::State &state) {
    openTableObject(state, u"Baza"_s);
    state.SetLabel("vs:BM_RawRead_Baza_Pg");
}
BENCHMARK(BM_OpenTableObject_Baza_Pg)->Unit(benchmark::kMillisecond);

void BM_OpenTableObject_Mat_Pg(benchmark::State &state) {
    openTableObject(state, u"Mat"_s);
    state.SetLabel("vs:BM_RawRead_Mat_Pg");
}
BENCHMARK(BM_OpenTableObject_Mat_Pg)->Unit(benchmark::kMillisecond);

// Another desk inserts a batch too large to re-read row by row: the table
// object re-reads the whole table. What the process holds at most beyond
// what it held before, per row (a result held beside the packed rows would
// show here).
void BM_FullRefresh_Baza_Pg(benchmark::State &state) {
    if (!needServer(state))
        return;
    std::unique_ptr<Database> db = openDatabase(benchServer(), {}, OpenMode::OpenExisting);
    db->setNames(schemaNames());
    DataSet baza(u"ADOTBaza"_s);
    baza.setDatabase(db.get());
    baza.setTableName(u"Baza"_s);
    baza.setSort(u"DateDoc; SerSprav; NoSprav"_s);
    baza.open();
    std::int64_t peakExtra = 0;
    for (auto _ : state) {
        const std::int64_t before = residentBytes();
        resetPeakResident();
        baza.refresh();
        peakExtra = std::max(peakExtra, peakResidentBytes() - before);
    }
    state.counters["peak_extra_bytes_per_row"] = static_cast<double>(peakExtra) / baza.recordCount();
    state.SetLabel("vs:BM_RawRead_Baza_Pg");
}
BENCHMARK(BM_FullRefresh_Baza_Pg)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mv::bench
