/*
 * Derives what is visible from pin levels and backlight state, then scales a pixel by it; both
 * steps are pure functions that keep no state.
 */
#include "panel.h"

namespace sim {

namespace {

uint32_t seenChannel(unsigned value, unsigned max, uint8_t width) {
    return uint32_t(widenField(value, max)) * width / 255;
}

} // namespace

PanelView panelView(const Gpio& gpio, const Backlight& backlight) {
    PanelView v;
    // The supply and data-enable pins are active low, so a low level means on.
    v.powered = !gpio.read(HalPin::PanelPower);
    v.dataEnabled = !gpio.read(HalPin::LcdDataEnable);
    v.backlightOn = gpio.read(HalPin::InverterEnable) == INVERTER_ENABLE_ACTIVE_HIGH && backlight.enabled;
    v.width = backlight.width;
    return v;
}

uint32_t seenColour(uint16_t pixel, const PanelView& view) {
    if (!view.lit()) return 0;
    uint32_t r = seenChannel(pixel >> 11, 31, view.width);
    uint32_t g = seenChannel((pixel >> 5) & 0x3F, 63, view.width);
    uint32_t b = seenChannel(pixel & 0x1F, 31, view.width);
    return r << 16 | g << 8 | b;
}

} // namespace sim
