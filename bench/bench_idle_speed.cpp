// How much faster than real time an idle controller runs when nothing paces it: the board
// process with the real firmware, 60 virtual seconds per iteration.
#include <benchmark/benchmark.h>

#include <chrono>

#include "firmware/board/interrupt.h"
#include "firmware/core/startup.h"
#include "sim/host/board_link.h"

namespace {

constexpr sim::Time RUN = 60 * sim::NS_PER_S;

void BM_IdleController60VirtualSeconds(benchmark::State& state) {
    double virtualSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        sim::BoardLink link({veka5_board_entry, irq_handler});
        auto begin = std::chrono::steady_clock::now();
        link.powerOn();
        link.run(link.now() + RUN);
        auto end = std::chrono::steady_clock::now();
        link.powerOff();
        virtualSeconds += double(RUN) / sim::NS_PER_S;
        wallSeconds += std::chrono::duration<double>(end - begin).count();
    }
    state.counters["virtual_s_per_wall_s"] = virtualSeconds / wallSeconds;
}
BENCHMARK(BM_IdleController60VirtualSeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
