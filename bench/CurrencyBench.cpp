#include "BenchSupport.h"

#include "goods/CurrencyRules.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// A copy of the generated database with one rate row, for the benchmarks
// that change prices (the others read the original).
const QString &recalculationDatabase() {
    static QTemporaryDir dir;
    static const QString path = [] {
        QString file = dir.filePath(u"Recalc.mde"_s);
        if (!QFile::copy(generatedDatabase(), file))
            throw std::runtime_error("cannot copy the generated database");
        std::unique_ptr<Database> db =
            openDatabase(file, QString::fromUtf16(Password), OpenMode::OpenExisting);
        db->insertRow(u"SprUE"_s, {{u"UEDate"_s, Value(QDate(2026, 3, 1))},
                                   {u"Dollar"_s, Value(Money::fromUnits(30))},
                                   {u"EURO"_s, Value(Money::fromUnits(40))},
                                   {u"Yena"_s, Value(Money::fromUnits(25))},
                                   {u"Tec"_s, Value(true)}});
        return file;
    }();
    return path;
}

void exec(sqlite3 *db, const char *sql) {
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "unknown";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

// The bare statements of a recalculation with the rouble as base, texts
// spliced, in one transaction on the engine's own C API.
void BM_RawUpdate_Recalculation(benchmark::State &state) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(recalculationDatabase()).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
        throw std::runtime_error("raw open failed");
    const QByteArray key = QString::fromUtf16(Password).toUtf8();
    sqlite3_key(db, key.constData(), static_cast<int>(key.size()));
    for (auto _ : state) {
        exec(db, "BEGIN");
        exec(db, "UPDATE Mat SET PriceDol=Price/30.0, PriceEURO=Price/40.0, PriceYena=Price/0.25 WHERE "
                 "IDPodrazd<>4");
        exec(db, "UPDATE SprUE SET Tec=0");
        exec(db, "UPDATE SprUE SET Tec=1 WHERE IDUE=1");
        exec(db, "COMMIT");
    }
    sqlite3_close(db);
}
BENCHMARK(BM_RawUpdate_Recalculation)->Unit(benchmark::kMillisecond);

// The same recalculation through recalculatePrices(): translated statements,
// bound rates, the checks and the transaction.
void BM_RecalculatePrices(benchmark::State &state) {
    std::unique_ptr<Database> db =
        openDatabase(recalculationDatabase(), QString::fromUtf16(Password), OpenMode::OpenExisting);
    PriceRecalculation recalculation;
    recalculation.rateRowId = 1;
    recalculation.rates = {Money::fromUnits(30), Money::fromUnits(40), Money::fromUnits(25)};
    recalculation.valuta = ValutaRouble;
    recalculation.salesDepartment = 4;
    for (auto _ : state)
        recalculatePrices(*db, recalculation);
    state.SetLabel("vs:BM_RawUpdate_Recalculation");
}
BENCHMARK(BM_RecalculatePrices)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mv::bench
