// The millisecond tick, the counters it advances, and the busy-wait delays.
#pragma once

#include <cstdint>

// Counts of the running timer per millisecond; the counter wraps to 0 here.
constexpr uint32_t TIMER_COUNTS_PER_MS = 16384;

extern volatile uint32_t gpTimer;
extern volatile uint32_t frameTimer;
extern volatile uint32_t typematicTimer;
extern volatile int32_t animateTimer;
extern volatile uint32_t ledFlashTimer;

void ZQ_TimerInit();
void msec_timer_isr();

// The touch sampler takes its step in the tick, after the countdowns. Touch sits above the
// board, so it links its sampler in at its start-up; until then the tick samples nothing.
using TickService = void (*)();
void linkTouchSampler(TickService sampler);

void ZQ_Delay_uSec(unsigned us);
void ZQ_Delay(unsigned ms);
void Delay_uSec(unsigned us);
void Delay(unsigned ms);

// Counts of the running timer between two readings, allowing one wrap.
constexpr uint32_t timerElapsed(uint32_t start, uint32_t now) {
    return start > now ? now + TIMER_COUNTS_PER_MS - start : now - start;
}
// Counts to wait for a remainder of r microseconds (r < 512).
constexpr uint32_t delayRemainderCounts(uint32_t r) {
    return r * TIMER_COUNTS_PER_MS / 1000 + 1;
}
