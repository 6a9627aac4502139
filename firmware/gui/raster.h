// Writing runs of pixels into the frame buffer, clipped to the visible box.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/board/lcd_driver.h"

inline uint16_t* pixelAddress(int x, int y) {
    return vram + static_cast<ptrdiff_t>(y) * LCD_WIDTH + x;
}

// The frame buffer written two pixels per word, for shapes that store their short rows
// themselves. These types may alias the 16-bit pixels and need only word alignment, so that a
// board without unaligned stores can use them too.
using PixelPair = uint32_t __attribute__((__may_alias__));
typedef uint32_t PixelPairs2 __attribute__((__vector_size__(8), __aligned__(4), __may_alias__));
typedef uint32_t PixelPairs4 __attribute__((__vector_size__(16), __aligned__(4), __may_alias__));

// Pixels before the first whole word from `at` on: 0 or 1.
inline size_t pixelsBeforeWord(const uint16_t* at) {
    return (reinterpret_cast<uintptr_t>(at) >> 1) & 1;
}

// Tight row loops: count pixels set to index, or inverted.
// The same run of count pixels on `rows` rows, `stride` pixels from one row's start to the next.
void fillRows(uint16_t* first, size_t count, size_t rows, ptrdiff_t stride, uint16_t index);
inline void fillPixels(uint16_t* first, size_t count, uint16_t index) {
    fillRows(first, count, 1, 0, index);
}
void invertPixels(uint16_t* first, size_t count);
// Rows of count stored pixels (in the frame buffer's byte order, at any alignment, `fromStride`
// bytes from one row's start to the next) copied to `rows` rows from `first` on, `stride` pixels
// apart.
void copyRows(uint16_t* first, const uint8_t* from, size_t count, size_t rows, size_t fromStride,
              ptrdiff_t stride);

// What one drawing call writes with: the part of the screen inside the clip rectangle, the
// index and whether pixels are inverted instead. Taken from the context when the call begins.
struct Painter {
    int x0, y0, x1, y1; // inclusive; x0 > x1 or y0 > y1 when nothing is visible
    uint16_t index;
    bool invert;
    // For shapes drawn in overlapping pieces: inverts each pixel once until clearInvertMarks().
    bool invertOnce = false;

    bool hidden() const { return x0 > x1 || y0 > y1; }
    // Pixels xa..xb of row y; anything outside the box is left alone.
    void span(int64_t y, int64_t xa, int64_t xb) const { spans(y, 0, xa, xb); }
    // The same pixels xa..xb of rows y and y + gap (gap > 0), or of row y alone (gap 0).
    void spans(int64_t y, int64_t gap, int64_t xa, int64_t xb) const {
        if (xa < x0) xa = x0;
        if (xb > x1) xb = x1;
        if (xa > xb) return;
        const bool first = y >= y0 && y <= y1;
        const bool second = gap > 0 && y + gap >= y0 && y + gap <= y1;
        if (!first && !second) return;
        if (!first) y += gap;
        const int x = static_cast<int>(xa), count = static_cast<int>(xb - xa + 1);
        if (invert) {
            invertSpan(static_cast<int>(y), x, count);
            if (first && second) invertSpan(static_cast<int>(y + gap), x, count);
        } else {
            fillRows(pixelAddress(x, static_cast<int>(y)), static_cast<size_t>(count),
                     first && second ? 2 : 1, first && second ? static_cast<ptrdiff_t>(gap) * LCD_WIDTH : 0,
                     index);
        }
    }
    void pixel(int64_t x, int64_t y) const { span(y, x, x); }
    // The rectangle xa..xb, ya..yb (inclusive, xa <= xb, ya <= yb).
    void box(int64_t xa, int64_t ya, int64_t xb, int64_t yb) const;

  private:
    void invertSpan(int y, int x, int count) const;
};

// Forgets the pixels an invertOnce painter has inverted.
void clearInvertMarks();

// The current colour in the current draw mode.
Painter foregroundPainter();
// The background colour, always written (clearing ignores the draw mode).
Painter backgroundPainter();
