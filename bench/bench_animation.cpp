// What an animation step costs the main loop when all ten slots hold a script and none is due:
// the drawing state saved and put back around a look at every slot. Reported in nanoseconds and
// as a multiple of a 128-byte copy timed in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "firmware/board/interrupt.h"
#include "firmware/board/timer.h"
#include "firmware/graphics/animation.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "sim/board/board.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nanoseconds per 128-byte copy, over enough copies to see past the clock's resolution.
double memcpy128Ns() {
    constexpr int COPIES = 1000000;
    char from[128];
    char to[128];
    std::memset(from, 'a', sizeof from);
    const Clock::time_point begin = Clock::now();
    for (int i = 0; i < COPIES; ++i) {
        benchmark::DoNotOptimize(from);
        std::memcpy(to, from, sizeof to);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - begin).count() / COPIES;
}

void BM_AnimationStepTenIdleSlots(benchmark::State& state) {
    sim::Board board({0, irq_handler});
    startupDrawingState();
    GUIDEMO_SetFont("16");
    init_animation();
    constexpr char LINE[] = "t \"frame\" 10 10";
    for (int n = 0; n < ANIMATION_SLOTS; ++n) {
        appendAnimationLine(n, LINE, sizeof LINE - 1);
        dta[n].state = n % 2 ? ANI_IDLE : ANI_STOPPED;
    }
    const double reference = memcpy128Ns();
    const Clock::time_point begin = Clock::now();
    for (auto _ : state) {
        animateTimer = 0;
        handle_animation();
        benchmark::ClobberMemory();
    }
    const double stepNs = std::chrono::duration<double, std::nano>(Clock::now() - begin).count() /
                          static_cast<double>(state.iterations());
    state.counters["step_ns"] = stepNs;
    state.counters["memcpy128_ns"] = reference;
    state.counters["step_per_memcpy128"] = stepNs / reference;
}
BENCHMARK(BM_AnimationStepTenIdleSlots);

} // namespace

BENCHMARK_MAIN();
