/*
 * Converts between 24-bit colours and 5-6-5 indexes in integer arithmetic.
 */
#include "tools/veka5-res/colour.h"

namespace veka5res {

namespace {

unsigned narrow(unsigned v, unsigned max) {
    // Adding 127 rounds to nearest: 128 with max 31 gives 4095 / 255 = 16, not 15.
    return (v * max + 127) / 255;
}
uint8_t widen(unsigned v, unsigned max) {
    return static_cast<uint8_t>(v * 255 / max);
}

} // namespace

uint16_t rgbToIndex(Rgb colour) {
    return static_cast<uint16_t>(narrow(colour.r, 31) << 11 | narrow(colour.g, 63) << 5 |
                                 narrow(colour.b, 31));
}

Rgb indexToRgb(uint16_t index) {
    return {widen(index >> 11, 31), widen(index >> 5 & 0x3F, 63), widen(index & 0x1F, 31)};
}

} // namespace veka5res
