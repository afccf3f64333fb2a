#include "BenchSupport.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Prints the usual console table, then for every benchmark that names a
// baseline (label "vs:<name>") the ratio of their CPU times: the machines
// the benchmarks run on are shared, and wall time follows their load.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "mean")
                continue;
            const std::string name = run.run_name.function_name;
            times_[name] = run.GetAdjustedCPUTime();
            labels_[name] = run.report_label;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nRatios (our code / baseline, same run):\n");
        for (const auto &[name, label] : labels_) {
            if (label.rfind("vs:", 0) != 0)
                continue;
            const std::string baseline = label.substr(3);
            const auto it = times_.find(baseline);
            if (it == times_.end() || it->second <= 0)
                continue;
            std::printf("  %-40s %6.2fx  %s\n", name.c_str(), times_[name] / it->second, baseline.c_str());
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, std::string> labels_;
};

} // namespace

int main(int argc, char **argv) {
    // A GUI application without a screen: the report benchmarks lay out
    // text, the register benchmark paints its window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Helpers of bench/memory.sh rather than benchmarks.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--make-program-folder=", 0) == 0) {
            mv::bench::makeProgramFolder(QString::fromStdString(arg.substr(22)));
            return 0;
        }
        if (arg == "--register-peak") {
            mv::bench::printRegisterPeak();
            return 0;
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
