// Console output of the pixel benchmarks, followed by each run's time per pixel as a multiple of
// a reference run's (a memset or memcpy of the frame buffer in the same run). Benchmarks give
// the pixels one iteration writes in their "px" counter.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class PixelRatioReporter : public benchmark::ConsoleReporter {
  public:
    // `reference`: the name (or name prefix) of the run the others are compared with.
    PixelRatioReporter(std::string reference, std::string referenceLabel)
        : referenceName_(std::move(reference)), referenceLabel_(std::move(referenceLabel)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            auto px = run.counters.find("px");
            if (px == run.counters.end() || px->second.value <= 0 || run.iterations == 0) continue;
            double nsPerPixel = run.GetAdjustedRealTime() * nsPer(run.time_unit) / px->second.value;
            std::string name = run.benchmark_name();
            if (!run.report_label.empty()) name += " (" + run.report_label + ")";
            results_.emplace_back(name, nsPerPixel);
            if (run.benchmark_name().rfind(referenceName_, 0) == 0) reference_ = nsPerPixel;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        if (reference_ <= 0) return;
        std::printf("\nTime per pixel as a multiple of %s's (%.4f ns per pixel):\n", referenceLabel_.c_str(),
                    reference_);
        for (const auto& [name, ns] : results_)
            std::printf("  %-48s %8.2f\n", name.c_str(), ns / reference_);
    }

  private:
    static double nsPer(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1;
        }
    }
    std::string referenceName_;
    std::string referenceLabel_;
    std::vector<std::pair<std::string, double>> results_;
    double reference_ = 0;
};

// main() of a pixel benchmark program.
inline int runPixelBenchmarks(int argc, char** argv, const char* reference, const char* referenceLabel) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    PixelRatioReporter reporter(reference, referenceLabel);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
