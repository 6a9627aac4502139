// A macro of 100 cheap command lines run by the engine, next to the same 100 lines handed to the
// interpreter one by one: what the engine adds per line (argument replacement, variable
// substitution, comment cut, the pending-macro checks), as a ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/run_ratio_reporter.h"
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

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RunRatioReporter reporter("BM_MacroOfLines", "BM_ParseCommandLines", [](double, double ratio) {
        std::printf("\n%d lines as a macro / through parse_command alone: %.2f (target at most 2)\n", LINES,
                    ratio);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
