#include "timer.h"

#include <cstdio>

#include "beeper.h"
#include "hal.h"
#include "interrupt.h"
#include "leds.h"

volatile uint32_t gpTimer;
volatile uint32_t frameTimer;
volatile uint32_t typematicTimer;
volatile int32_t animateTimer = -1;
volatile uint32_t ledFlashTimer;

namespace {
TickService touchSampler;
}

void linkTouchSampler(TickService sampler) {
    touchSampler = sampler;
}

void ZQ_TimerInit() {
    hal_timer_start(TIMER_COUNTS_PER_MS);
    // The handler is in place before the source is enabled. `interrupt_init` must run earlier, as
    // it resets every handler.
    interrupt_set_isr(HAL_IRQ_TIMER, msec_timer_isr);
    interrupt_enable(HAL_IRQ_TIMER, 0);
}

void msec_timer_isr() {
    if (hal_lcd_take_frame_start())
        frameTimer = 0;
    else
        frameTimer = frameTimer + 1;
    if (gpTimer) gpTimer = gpTimer - 1;
    BeepTimerCheck();
    if (typematicTimer) typematicTimer = typematicTimer - 1;
    if (animateTimer > 0) animateTimer = animateTimer - 1;
    if (touchSampler) touchSampler();
    ledFlashService();
    hal_timer_ack();
}

// Half a millisecond per chunk keeps every measurement inside one counter period.
constexpr unsigned DELAY_CHUNK_US = 512;
constexpr uint32_t DELAY_CHUNK_COUNTS = 8388;

void ZQ_Delay_uSec(unsigned us) {
    for (unsigned chunk = us / DELAY_CHUNK_US; chunk > 0; --chunk) {
        uint32_t start = hal_timer_counter();
        // 512 us is 8388.6 counts, so `<=` waits for at least 8389.
        while (timerElapsed(start, hal_timer_counter()) <= DELAY_CHUNK_COUNTS) {
        }
    }
    unsigned remainder = us % DELAY_CHUNK_US;
    if (remainder) {
        // For 1000 us the remainder is 488: 7995 whole counts plus 1 gives 7996.
        uint32_t target = delayRemainderCounts(remainder);
        uint32_t start = hal_timer_counter();
        while (timerElapsed(start, hal_timer_counter()) < target) {
        }
    }
}

void ZQ_Delay(unsigned ms) {
    while (ms--)
        ZQ_Delay_uSec(1000);
}

void Delay_uSec(unsigned us) {
    ZQ_Delay_uSec(us);
}
void Delay(unsigned ms) {
    ZQ_Delay(ms);
}
