// A macro of 100 cheap command lines run by the engine, next to the same 100 lines handed to the
// interpreter one by one: what the engine adds per line (argument replacement, variable
// substitution, comment cut, the pending-macro checks), as a ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/core/interpreter.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/macros/macro_links.h"
#include "tests/unit/image_builder.h"

namespace {

constexpr int LINES = 100;
constexpr char LINE[] = "o 0 0";

void loadMacro() {
    static bool loaded = false;
    if (loaded) return;
    test_image::ImageBuilder image(1);
    image.macros({std::vector<std::string>(LINES, LINE)});
    image.load();
    linkLineInterpreter(parse_command);
    loaded = true;
}

void BM_MacroOfLines(benchmark::State& state) {
    loadMacro();
    for (auto _ : state)
        benchmark::DoNotOptimize(processMacro(1, nullptr, nullptr));
}
BENCHMARK(BM_MacroOfLines);

void BM_ParseCommandLines(benchmark::State& state) {
    char line[129];
    for (auto _ : state) {
        for (int i = 0; i < LINES; ++i) {
            std::memcpy(line, LINE, sizeof LINE);
            benchmark::DoNotOptimize(parse_command(line));
        }
    }
}
BENCHMARK(BM_ParseCommandLines);

// The console output, then the macro's time as a multiple of the plain lines'.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.benchmark_name() == "BM_MacroOfLines") macro_ = run.GetAdjustedRealTime();
            if (run.benchmark_name() == "BM_ParseCommandLines") plain_ = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (macro_ > 0 && plain_ > 0)
            std::printf("\n%d lines as a macro / through parse_command alone: %.2f (target at most 2)\n",
                        LINES, macro_ / plain_);
    }

  private:
    double macro_ = 0;
    double plain_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
