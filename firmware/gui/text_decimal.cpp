// Decimal numbers at the cursor.
#include "firmware/gui/gui.h"

void GUI_DispDec(int32_t value, uint8_t digits) {
    char text[1 + 255 + 1]; // sign, up to 255 digits with the leading zeros, terminator
    char* end = text + sizeof text - 1;
    *end = 0;
    char* p = end;
    // Through the unsigned magnitude, so that the most negative value has one too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (end - p < digits)
        *--p = '0';
    if (value < 0) *--p = '-';
    GUI_DispString(p);
}
