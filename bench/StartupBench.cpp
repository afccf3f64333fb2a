// Start-up and the document register over the generated database: the data
// module opening every table object, and the register shown with its first
// screenful painted, each beside the raw read of what it shows.
#include "BenchSupport.h"

#include "database/DMAuto.h"
#include "directories/SelectColShow.h"
#include "documents/Baza.h"
#include "platform/ui/DialogService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// A program folder whose data folder holds a copy of the generated database.
const QString &programFolder() {
    static QTemporaryDir dir;
    static const QString path = [] {
        QDir(dir.path()).mkpath(u"Data"_s);
        if (!QFile::copy(generatedDatabase(), dir.filePath(u"Data/Morvalis.mde"_s)))
            throw std::runtime_error("cannot copy the generated database");
        return dir.path();
    }();
    return path;
}

std::unique_ptr<TDMA> openDataModule() {
    TDMA::Ui ui{[](const QString &) {}, [](const QString &) { return false; },
                [] {
                }};
    auto dm = std::make_unique<TDMA>(programFolder(), ui, [] { return QString::fromUtf16(Password); });
    dm->DataModuleCreate();
    if (!dm->isConnected())
        throw std::runtime_error("the data module did not open the database");
    return dm;
}

// Every table the data module opens, read raw.
void BM_RawRead_AllTables(benchmark::State &state) {
    const QString &path = programFolder();
    const QString file = QDir(path).filePath(u"Data/Morvalis.mde"_s);
    std::vector<QByteArray> tables;
    {
        std::unique_ptr<TDMA> dm = openDataModule();
        for (const DataSet *ds : {&dm->ADOTBaza,
                                  &dm->ADOTSprGroup,
                                  &dm->ADOTSprKlient,
                                  &dm->ADOTSprKlientProd,
                                  &dm->ADOTSprKlientPokup,
                                  &dm->ADOTSprKlientDover,
                                  &dm->ADOTFirm,
                                  &dm->ADOTInputSchet,
                                  &dm->ADOTOst,
                                  &dm->ADOTConfig,
                                  &dm->ADOTMat,
                                  &dm->ADOTSprPodrazd,
                                  &dm->ADOTSprPodrazd2,
                                  &dm->ADOTSprEdIzm,
                                  &dm->ADOTSprText,
                                  &dm->ADOTSprUE,
                                  &dm->ADOTSprDocUL,
                                  &dm->ADOTSprREG,
                                  &dm->ADOTSprRaion,
                                  &dm->ADOTSprNasel,
                                  &dm->ADOTSprStreet,
                                  &dm->ADOTSprModel,
                                  &dm->ADOTSprCreator,
                                  &dm->ADOTSprKateg,
                                  &dm->ADOTSprColor}) {
            if (!ds->tableName().isEmpty())
                tables.push_back(ds->tableName().toUtf8());
        }
    }
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const QByteArray &t : tables)
            sum += rawRead(file, t.constData());
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RawRead_AllTables)->Unit(benchmark::kMillisecond);

// The data module's start: connection, lock, schema check and every table
// object in its order.
void BM_OpenDataSets(benchmark::State &state) {
    programFolder();
    std::int64_t before = 0, after = 0;
    for (auto _ : state) {
        before = residentBytes();
        std::unique_ptr<TDMA> dm = openDataModule();
        after = residentBytes();
        benchmark::DoNotOptimize(dm->ADOTBaza.recordCount());
    }
    state.counters["MB_held"] = static_cast<double>(after - before) / 1e6;
    state.SetLabel("vs:BM_RawRead_AllTables");
}
BENCHMARK(BM_OpenDataSets)->Unit(benchmark::kMillisecond);

class SilentDialogs : public DialogService {
public:
    Answer message(Kind, const QString &, Buttons, QWidget *) override { return Answer::Closed; }
    QString openFileName(const QString &, const QString &, const QString &, QWidget *) override { return {}; }
    QString saveFileName(const QString &, const QString &, const QString &, QWidget *) override { return {}; }
    QColor chooseColour(const QColor &, QWidget *) override { return {}; }
};

// The main window's command "Журнал справок-счетов": the register re-reads
// `Baza` and shows itself; measured until its first screenful is painted.
// The peak counter is what the process held at most beyond what it held
// before, per row: a second copy of the table would show here.
void BM_ShowRegister(benchmark::State &state) {
    std::unique_ptr<TDMA> dm = openDataModule();
    SilentDialogs dialogs;
    TFSelectColShow chooser;
    TFBaza window(*dm, dialogs, chooser, programFolder());
    std::int64_t extraPeak = 0;
    for (auto _ : state) {
        const std::int64_t before = residentBytes();
        resetPeakResident();
        window.openFromMain();
        benchmark::DoNotOptimize(window.grab().width());
        extraPeak = peakResidentBytes() - before;
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    state.counters["peak_extra_bytes_per_row"] = static_cast<double>(extraPeak) / Rows;
    state.SetLabel("vs:BM_RawRead_Baza");
}
BENCHMARK(BM_ShowRegister)->Unit(benchmark::kMillisecond);

} // namespace

void makeProgramFolder(const QString &folder) {
    QDir(folder).mkpath(u"Data"_s);
    const QString target = QDir(folder).filePath(u"Data/Morvalis.mde"_s);
    if (!QFile::copy(generatedDatabase(), target))
        throw std::runtime_error("cannot copy the generated database");
}

void printRegisterPeak() {
    programFolder(); // generating the database is not what is measured
    resetPeakResident();
    std::unique_ptr<TDMA> dm = openDataModule();
    std::printf("data module open: peak %lld MB\n", static_cast<long long>(peakResidentBytes() >> 20));
    SilentDialogs dialogs;
    TFSelectColShow chooser;
    TFBaza window(*dm, dialogs, chooser, programFolder());
    window.openFromMain();
    benchmark::DoNotOptimize(window.grab().width());
    std::printf("register shown: peak %lld MB\n", static_cast<long long>(peakResidentBytes() >> 20));
}
} // namespace mv::bench
