/*
 * Colours written by hosts, as table numbers or as text, reach the library's byte order through
 * one shared swap; atoRGB alone keeps the command's order.
 */
#include "color_syntax.h"

#include <cstring>

#include "firmware/common/text_utils.h"

namespace {

constexpr GUI_COLOR lib(uint32_t rgb) {
    return swapRedBlue(rgb);
}

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

} // namespace

// Entries 17-19 repeat red, green and blue: hosts written for the older table use those numbers.
const std::array<GUI_COLOR, COLOR_MAP_SIZE> color_map = {
    lib(0x000000), lib(0xFFFFFF), lib(0x0000FF), lib(0x00FF00), lib(0x00FFFF), lib(0xFF0000), lib(0xFF00FF),
    lib(0xA52A2A), lib(0x404040), lib(0x808080), lib(0xD3D3D3), lib(0x8080FF), lib(0x80FF80), lib(0x80FFFF),
    lib(0xFF8080), lib(0xFF80FF), lib(0xFFFF00), lib(0xFF0000), lib(0x00FF00), lib(0x0000FF),
};

int32_t atoRGB(const char* text) {
    if (!text) return -1;
    while (isWhiteSpace(*text))
        ++text;
    // Only leading white space is skipped; a trailing blank counts, so "F80 " has length 4 and is
    // refused.
    const size_t length = std::strlen(text);
    int32_t rgb = 0;
    if (length == 3) {
        for (size_t i = 0; i < 3; ++i)
            rgb = (rgb << 8) | (atoh(text[i]) * 0x11);
    } else if (length == 6) {
        for (size_t i = 0; i < 6; ++i)
            rgb = (rgb << 4) | atoh(text[i]);
    } else {
        return -1;
    }
    return rgb;
}

GUI_COLOR atoBGR(const char* text) {
    // The -1 of a bad word becomes 0xFFFFFFFF, which the swap leaves alone and the mask cuts to
    // white.
    return swapRedBlue(static_cast<uint32_t>(atoRGB(text))) & 0xFFFFFF;
}
