// The interpreter's cost on the line that falls through every row, next to a 128-byte copy.
#include <benchmark/benchmark.h>

#include <cstring>

#include "firmware/core/interpreter.h"

namespace {

// Lines that no row accepts. The interpreter indexes rows by their first character, so the
// costly ones open like a keyword and almost convert a scan format.
constexpr const char* UNRECOGNISED[] = {
    "qq 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15",                    // no row opens with q
    "slc 1 2 3 4 5 6 7 8 9 10 11 12 13 -1234567890",             // one field short of "slc"
    "*eew 0xg",                                                  // handed to sscanf itself
    "*zz 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21", // every "*" row is tried
};

void BM_ParseCommandUnrecognised(benchmark::State& state) {
    const char* text = UNRECOGNISED[state.range(0)];
    size_t size = std::strlen(text) + 1;
    char line[129];
    for (auto _ : state) {
        std::memcpy(line, text, size);
        benchmark::DoNotOptimize(parse_command(line));
    }
    state.SetLabel(text);
}
BENCHMARK(BM_ParseCommandUnrecognised)->DenseRange(0, 3);

void BM_Memcpy128(benchmark::State& state) {
    char from[128];
    char to[128];
    std::memset(from, 'a', sizeof from);
    for (auto _ : state) {
        benchmark::DoNotOptimize(from);
        std::memcpy(to, from, sizeof to);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy128);

} // namespace

BENCHMARK_MAIN();
