#include "BenchSupport.h"

#include "rules/Backup.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace mv::bench {
namespace {

// The most this process held resident while `work` ran, beyond what it held
// before.
template <typename Work> std::int64_t peakExtraBytes(Work &&work) {
    resetPeakResident();
    const std::int64_t before = residentBytes();
    work();
    return peakResidentBytes() - before;
}

const QString &generatedArchive() {
    static QTemporaryDir dir;
    static const QString archive = [] {
        QString path = dir.filePath(u"generated.zip"_s);
        backUpDatabase(generatedDatabase(), path, nullptr, QString::fromUtf16(Password));
        return path;
    }();
    return archive;
}

// "Сохранить" on the generated database: the file packed into an archive.
void BM_Backup_Generated(benchmark::State &state) {
    QTemporaryDir dir;
    std::int64_t peak = 0;
    for (auto _ : state)
        peak = std::max(peak, peakExtraBytes([&] {
                            backUpDatabase(generatedDatabase(), dir.filePath(u"copy.zip"_s), nullptr,
                                           QString::fromUtf16(Password));
                        }));
    state.counters["peak_extra_bytes"] = static_cast<double>(peak);
    state.counters["database_bytes"] = static_cast<double>(QFileInfo(generatedDatabase()).size());
}
BENCHMARK(BM_Backup_Generated)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Восстановить" up to the replacement: the archive unpacked beside the
// database and checked page by page. Its memory must not grow with the
// tables (peak_extra_bytes beside the backup's).
void BM_RestoreCheck_Generated(benchmark::State &state) {
    const QString &archive = generatedArchive();
    QTemporaryDir dir;
    std::int64_t peak = 0;
    for (auto _ : state)
        peak = std::max(peak, peakExtraBytes([&] {
                            RestoreCandidate candidate(archive, dir.filePath(u"Morvalis.mde"_s),
                                                       QString::fromUtf16(Password));
                            benchmark::DoNotOptimize(candidate.unpackedPath());
                        }));
    state.counters["peak_extra_bytes"] = static_cast<double>(peak);
    state.counters["database_bytes"] = static_cast<double>(QFileInfo(generatedDatabase()).size());
    state.SetLabel("vs:BM_Backup_Generated");
}
BENCHMARK(BM_RestoreCheck_Generated)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace mv::bench
