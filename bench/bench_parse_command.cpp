// The interpreter's cost on the line that falls through every row, next to a 128-byte copy.
#include <benchmark/benchmark.h>

#include <cstring>

#include "firmware/core/interpreter.h"

namespace {

// Starts with no keyword of the table and has blanks and digits, so every scan test is tried.
constexpr char WORST_LINE[] = "qq 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15";

void BM_ParseCommandWorstCase(benchmark::State& state) {
    char line[129];
    for (auto _ : state) {
        std::memcpy(line, WORST_LINE, sizeof WORST_LINE);
        benchmark::DoNotOptimize(parse_command(line));
    }
}
BENCHMARK(BM_ParseCommandWorstCase);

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
