// Touch sampling: the virtual time one sampling tick takes with its SPI frames, as a share of the
// 1 ms tick; and how much faster than real time the board runs with a finger held on the panel.
#include <benchmark/benchmark.h>

#include <chrono>

#include "firmware/board/interrupt.h"
#include "firmware/core/startup.h"
#include "firmware/touch/touch_sensing.h"
#include "sim/board/board.h"
#include "sim/host/board_link.h"

namespace {

constexpr sim::Time RUN = 20 * sim::NS_PER_S;

// A sampling step on the bare board: pen down, a full sample (four settled frames, Z1/Z2).
void BM_SamplingTickAgainstOneMillisecond(benchmark::State& state) {
    sim::Board board({0, nullptr, {}});
    board.touch().setFinger(sim::Finger{true, 400, 240});
    double share = 0;
    for (auto _ : state) {
        enableTouch(1);
        ZQ_Update_Touch(); // idle: sees the pen
        const sim::Time begin = board.now();
        ZQ_Update_Touch(); // start and the first sample
        share = double(board.now() - begin) / double(sim::NS_PER_MS);
    }
    state.counters["tick_share_of_1ms"] = share;
}
BENCHMARK(BM_SamplingTickAgainstOneMillisecond);

void BM_FingerHeld20VirtualSeconds(benchmark::State& state) {
    double virtualSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        sim::BoardLink link({veka5_board_entry, irq_handler});
        link.touch(sim::Finger{true, 400, 240}, sim::TouchPanelOptions{.noise = 1});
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
BENCHMARK(BM_FingerHeld20VirtualSeconds)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
