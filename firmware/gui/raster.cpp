// Row fills into the frame buffer and the raw pixel access of the display.
#include "firmware/gui/raster.h"

#include <cstring>

#include "firmware/gui/gui.h"

namespace {

// The frame buffer is written two pixels per store; the type may alias the 16-bit pixels.
using PixelPair = uint32_t __attribute__((__may_alias__));

// Long runs: the first block is stored, the rest copied from it while it sits in the cache.
// The C library's large copies and fills write whole cache lines without reading them first,
// which plain stores cannot do.
constexpr size_t COPY_BLOCK = 4096; // pixels; 8 KB copies measured fastest

void storePixels(uint16_t* first, size_t count, uint16_t index) {
    if (count && (reinterpret_cast<uintptr_t>(first) & 2)) {
        *first++ = index;
        --count;
    }
    PixelPair pair = index | static_cast<uint32_t>(index) << 16;
    PixelPair* out = reinterpret_cast<PixelPair*>(first);
    size_t pairs = count / 2;
    for (size_t i = 0; i < pairs; ++i)
        out[i] = pair;
    if (count & 1) first[count - 1] = index;
}

} // namespace

void fillPixels(uint16_t* first, size_t count, uint16_t index) {
    if ((index >> 8) == (index & 0xFF)) {
        std::memset(first, index & 0xFF, count * sizeof *first);
        return;
    }
    if (count < 2 * COPY_BLOCK) {
        storePixels(first, count, index);
        return;
    }
    storePixels(first, COPY_BLOCK, index);
    for (size_t done = COPY_BLOCK; done < count; done += COPY_BLOCK) {
        size_t n = count - done < COPY_BLOCK ? count - done : COPY_BLOCK;
        std::memcpy(first + done, first, n * sizeof *first);
    }
}

void invertPixels(uint16_t* first, size_t count) {
    if (count && (reinterpret_cast<uintptr_t>(first) & 2)) {
        *first++ ^= 0xFFFF;
        --count;
    }
    PixelPair* out = reinterpret_cast<PixelPair*>(first);
    size_t pairs = count / 2;
    for (size_t i = 0; i < pairs; ++i)
        out[i] ^= 0xFFFFFFFFu;
    if (count & 1) first[count - 1] ^= 0xFFFF;
}

namespace {

// One bit per pixel, set while a shape made of pieces is being inverted; the rows used are
// remembered so that clearing costs what the shape touched.
constexpr int MARK_WORDS = (LCD_WIDTH + 31) / 32;
uint32_t invertMarks[LCD_HEIGHT][MARK_WORDS];
int markedTop = LCD_HEIGHT, markedBottom = -1;

void invertUnmarked(int x, int y, int count) {
    if (y < markedTop) markedTop = y;
    if (y > markedBottom) markedBottom = y;
    uint32_t* marks = invertMarks[y];
    uint16_t* pixel = pixelAddress(x, y);
    for (int i = 0; i < count; ++i, ++x, ++pixel) {
        uint32_t bit = 1u << (x % 32);
        if (marks[x / 32] & bit) continue;
        marks[x / 32] |= bit;
        *pixel ^= 0xFFFF;
    }
}

} // namespace

void clearInvertMarks() {
    if (markedBottom >= markedTop)
        std::memset(invertMarks[markedTop], 0,
                    sizeof invertMarks[0] * static_cast<size_t>(markedBottom - markedTop + 1));
    markedTop = LCD_HEIGHT;
    markedBottom = -1;
}

void Painter::span(int64_t y, int64_t xa, int64_t xb) const {
    if (y < y0 || y > y1) return;
    if (xa < x0) xa = x0;
    if (xb > x1) xb = x1;
    if (xa > xb) return;
    uint16_t* first = pixelAddress(static_cast<int>(xa), static_cast<int>(y));
    size_t count = static_cast<size_t>(xb - xa + 1);
    if (invert && invertOnce)
        invertUnmarked(static_cast<int>(xa), static_cast<int>(y), static_cast<int>(count));
    else if (invert)
        invertPixels(first, count);
    else
        fillPixels(first, count, index);
}

void Painter::box(int64_t xa, int64_t ya, int64_t xb, int64_t yb) const {
    if (xa < x0) xa = x0;
    if (xb > x1) xb = x1;
    if (ya < y0) ya = y0;
    if (yb > y1) yb = y1;
    if (xa > xb || ya > yb) return;
    uint16_t* first = pixelAddress(static_cast<int>(xa), static_cast<int>(ya));
    size_t width = static_cast<size_t>(xb - xa + 1);
    size_t rows = static_cast<size_t>(yb - ya + 1);
    if (width == LCD_WIDTH) { // whole rows lie back to back: one run
        width *= rows;
        rows = 1;
    }
    for (size_t row = 0; row < rows; ++row, first += LCD_WIDTH) {
        if (invert)
            invertPixels(first, width);
        else
            fillPixels(first, width, index);
    }
}

namespace {

bool onScreen(int x, int y) {
    return x >= 0 && x < LCD_WIDTH && y >= 0 && y < LCD_HEIGHT;
}

} // namespace

uint16_t LCD_GetPixelIndex(int x, int y) {
    return onScreen(x, y) ? *pixelAddress(x, y) : 0;
}

void LCD_SetPixelIndex(int x, int y, uint16_t index) {
    if (onScreen(x, y)) *pixelAddress(x, y) = index;
}

int LCD_GetXSize() {
    return LCD_WIDTH;
}
int LCD_GetYSize() {
    return LCD_HEIGHT;
}

void GUI_DrawPixel(int x, int y) {
    foregroundPainter().pixel(x, y);
}
