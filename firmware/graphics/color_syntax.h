// Colours as commands write them: the numbered colours of "s", and the hexadecimal words that
// "S", "r" and "tr" take. A command colour is 0xRRGGBB; the library's is 0xBBGGRR.
#pragma once

#include <array>
#include <cstdint>

#include "firmware/gui/gui.h"

constexpr int COLOR_MAP_SIZE = 20;

// The numbered colours, as library colours.
extern const std::array<GUI_COLOR, COLOR_MAP_SIZE> color_map;

// Swaps the red and blue bytes: command colour to library colour and back. Bits 24-31 are kept.
constexpr uint32_t swapRedBlue(uint32_t c) {
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

// A command colour from a word of exactly 3 (each digit doubled: F80 is 0xFF8800) or 6 digits,
// after leading white space; -1 for any other length.
int32_t atoRGB(const char* text);

// atoRGB as a library colour; an invalid word gives white.
GUI_COLOR atoBGR(const char* text);
