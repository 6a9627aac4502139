// The touch areas the firmware has defined, as a debugger reads them out of its memory: what the
// browser view's overlay draws over the screen.
#pragma once

#include <cstdint>
#include <vector>

namespace sim {

enum class TouchAreaKind : uint8_t { Spot, Button, Slider, Knob };

struct TouchArea {
    TouchAreaKind kind = TouchAreaKind::Spot;
    uint16_t index = 0; // the hot spot
    uint8_t slider = 0; // Slider, Knob: the slider's own number
    bool disabled = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0; // screen pixels, all four edges inclusive
    bool operator==(const TouchArea&) const = default;
};

} // namespace sim
