// 24-bit colours and the controller's 16-bit display indexes (red in bits 15-11, green 10-5, blue
// 4-0).
#pragma once

#include <cstdint>

namespace veka5res {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// Each channel narrowed to the nearest of its 5 or 6 bits.
uint16_t rgbToIndex(Rgb colour);
// Each channel widened back as the controller's "pr" does, v * 255 / max, so the colours an index
// shows exactly come back unchanged.
Rgb indexToRgb(uint16_t index);

// 0xRRGGBB.
inline Rgb rgbOf(uint32_t value) {
    return {static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}
inline uint32_t valueOf(Rgb colour) {
    return uint32_t{colour.r} << 16 | uint32_t{colour.g} << 8 | colour.b;
}

} // namespace veka5res
