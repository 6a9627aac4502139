/*
 * Exchanges a control byte and zero bytes over SPI within one select pulse, then rebuilds the
 * reading from the last two bytes received. Position and pressure readings are scaled down, while
 * the temperature readings stay raw. InitTouch has to run before the first reading, because it
 * sets up the bus.
 */
#include "touch_controller.h"

#include "firmware/board/hal.h"

namespace {

void select(bool on) {
    // The select output is active low, so `on` drives it to 0.
    hal_gpio_write(HalPin::TouchSelect, !on);
}

uint32_t singleFrame(uint8_t control) {
    select(true);
    hal_spia_exchange(control);
    uint8_t r1 = hal_spia_exchange(0);
    uint8_t r2 = hal_spia_exchange(0);
    select(false);
    return touchFrameResult(r1, r2);
}

// The first conversion lets the panel's drivers settle; its result is dropped.
uint32_t settledFrame(uint8_t first, uint8_t control) {
    select(true);
    hal_spia_exchange(first);
    hal_spia_exchange(0);
    // The select line stays asserted from the discarded conversion into the real one, so both
    // belong to one frame.
    hal_spia_exchange(control);
    uint8_t r1 = hal_spia_exchange(0);
    uint8_t r2 = hal_spia_exchange(0);
    select(false);
    return touchFrameResult(r1, r2);
}

} // namespace

void InitTouch() {
    select(false);
    hal_spia_init();
}

int GetPenState() {
    return hal_gpio_read(HalPin::PenDown) ? 0 : 1;
}

void ReadTouchX2(uint32_t* value) {
    *value = touchScale10(settledFrame(TOUCH_CTRL_X_SETTLE, TOUCH_CTRL_X));
}

void ReadTouchY2(uint32_t* value) {
    *value = touchScale10(settledFrame(TOUCH_CTRL_Y_SETTLE, TOUCH_CTRL_Y));
}

int ReadTouch(uint32_t* x, uint32_t* y) {
    *x = touchScale10(singleFrame(TOUCH_CTRL_X));
    *y = touchScale10(singleFrame(TOUCH_CTRL_Y));
    return 1;
}

int ReadTouchZ(uint32_t* z1, uint32_t* z2) {
    *z1 = touchScale10(singleFrame(TOUCH_CTRL_Z1));
    *z2 = touchScale10(singleFrame(TOUCH_CTRL_Z2));
    return 1;
}

uint32_t ReadTemp(int selector) {
    return singleFrame(selector == 0 ? TOUCH_CTRL_TEMP0 : TOUCH_CTRL_TEMP1);
}
