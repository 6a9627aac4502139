#include "lcd.h"

namespace sim {

Time Lcd::frameTime() const {
    uint64_t htot = uint64_t(timing_.hfp) + timing_.hpw + timing_.hbp + HAL_LCD_WIDTH;
    uint64_t vtot = uint64_t(timing_.vfp) + timing_.vpw + timing_.vbp + HAL_LCD_HEIGHT;
    return htot * vtot * NS_PER_S / PIXEL_CLOCK_HZ;
}

void Lcd::start(const uint16_t* frame, const HalLcdTiming& timing, bool fallingEdge) {
    frame_ = frame;
    timing_ = timing;
    fallingEdge_ = fallingEdge;
    if (event_) scheduler_.cancel(event_);
    nextFrame();
}

void Lcd::nextFrame() {
    frameStart_ = true;
    // The timing is read at every frame start, so a change shows from the next frame on.
    event_ = scheduler_.after(frameTime(), [this] { nextFrame(); });
}

} // namespace sim
