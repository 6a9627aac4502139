/*
 * Holds the caller until the tick's frame count passes a row's target time.
 */
#include "row_wait.h"

#include "hal.h"
#include "lcd_driver.h"
#include "timer.h"

namespace {

constexpr uint32_t ROW_WAIT_LIMIT_MS = 20;

void waitPastRow(int64_t row) {
    int64_t t = rowWaitTarget(row, msPerFrame, LCD_HEIGHT);
    int64_t half = msPerFrame / 2;
    // This overwrites the shared `gpTimer`; its countdown ends the wait even without a match.
    gpTimer = ROW_WAIT_LIMIT_MS;
    while (gpTimer != 0 && !rowWaitOver(frameTimer, t, half))
        hal_idle();
}

} // namespace

void wvr(int row) {
    waitPastRow(row);
}

void wrf(int row, int32_t originY) {
    waitPastRow(int64_t(row) + originY);
}
