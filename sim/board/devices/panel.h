// The panel as a person in front of it sees it: lit only with its supply, its data lines and
// its backlight all on, and as bright as the backlight's PWM width makes it.
#pragma once

#include <cstdint>

#include "gpio.h"

namespace sim {

// The backlight PWM output.
struct Backlight {
    uint8_t width = 0; // pulse width, 255 = always on
    bool enabled = false;
    bool alternateSource = false;
};

// The inverter on this board lights on a high enable level, the sense the settings assume
// unless told otherwise.
constexpr bool INVERTER_ENABLE_ACTIVE_HIGH = true;

struct PanelView {
    bool powered = false;     // panel supply on
    bool dataEnabled = false; // data lines driven
    bool backlightOn = false; // inverter enabled and PWM output running
    uint8_t width = 0;        // the PWM pulse width
    bool lit() const { return powered && dataEnabled && backlightOn; }
    bool operator==(const PanelView&) const = default;
};

PanelView panelView(const Gpio& gpio, const Backlight& backlight);

// The 8-bit value of a 565 field: v * 255 / max, truncated.
constexpr uint8_t widenField(unsigned v, unsigned max) {
    return static_cast<uint8_t>(v * 255 / max);
}

// A frame-buffer pixel (565) as it appears: 0xRRGGBB, each channel widened to 8 bits and
// scaled by width / 255 (the light follows the duty cycle), black while the panel is not lit.
uint32_t seenColour(uint16_t pixel, const PanelView& view);

} // namespace sim
