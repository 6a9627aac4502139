// Row fills into the frame buffer and the raw pixel access of the display.
#include "firmware/gui/raster.h"

#include <cstring>
#include <cwchar>

#include "firmware/gui/gui.h"

namespace {

typedef uint32_t PixelBlock __attribute__((__vector_size__(16), __may_alias__)); // 16-byte aligned

// From this many pixels on, the C library's wide fill: for long runs it writes whole cache lines
// without reading them first, which plain stores cannot do.
constexpr size_t LIBRARY_RUN = 256;

// Short runs on `rows` rows `stride` pixels apart, all starting in the same column, so they share
// their alignment and the choice of stores. No loop runs a count that changes from row to row (a
// mispredicted branch at the end of every row costs more than a short row's stores): the first
// and the last pixel are stored on their own, the words between in a few stores that may overlap.
void storeRows(uint16_t* first, size_t count, size_t rows, ptrdiff_t stride, uint16_t index) {
    const size_t lead = pixelsBeforeWord(first);
    const size_t words = (count - lead) / 2;
    const uint32_t pair = index | static_cast<uint32_t>(index) << 16;
    const PixelPairs2 two = {pair, pair};
    const PixelPairs4 four = {pair, pair, pair, pair};
    // `store` gets the row's first whole word and the word after its last.
    auto eachRow = [&](auto store) {
        for (size_t row = 0; row < rows; ++row) {
            uint16_t* const at = first + static_cast<ptrdiff_t>(row) * stride;
            at[0] = index;
            at[count - 1] = index;
            PixelPair* out = reinterpret_cast<PixelPair*>(at + lead);
            store(out, out + words);
        }
    };
    auto put2 = [&two](PixelPair* at) { *reinterpret_cast<PixelPairs2*>(at) = two; };
    auto put4 = [&four](PixelPair* at) { *reinterpret_cast<PixelPairs4*>(at) = four; };
    if (words < 2) {
        if (words == 1)
            eachRow([pair](PixelPair* out, PixelPair*) { *out = pair; });
        else
            eachRow([](PixelPair*, PixelPair*) {});
    } else if (words < 4) {
        eachRow([&](PixelPair* out, PixelPair* end) {
            put2(out);
            put2(end - 2);
        });
    } else if (words <= 8) {
        eachRow([&](PixelPair* out, PixelPair* end) {
            put4(out);
            put4(end - 4);
        });
    } else if (words <= 16) {
        eachRow([&](PixelPair* out, PixelPair* end) {
            put4(out);
            put4(out + 4);
            put4(end - 8);
            put4(end - 4);
        });
    } else {
        eachRow([&](PixelPair* out, PixelPair* end) {
            for (PixelPair* const stop = end - 16; out < stop; out += 8) {
                put4(out);
                put4(out + 4);
            }
            put4(end - 16);
            put4(end - 12);
            put4(end - 8);
            put4(end - 4);
        });
    }
}

// Long runs: the library's fill of 32-bit units (wchar_t on both the host and the board), after
// the odd pixel that aligns them.
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wide fills store pixel pairs");

void libraryFill(uint16_t* first, size_t count, uint16_t index) {
    first[0] = index;
    first[count - 1] = index;
    const size_t lead = pixelsBeforeWord(first);
    const uint32_t pair = index | static_cast<uint32_t>(index) << 16;
    std::wmemset(reinterpret_cast<wchar_t*>(first + lead), static_cast<wchar_t>(pair), (count - lead) / 2);
}

} // namespace

void fillRows(uint16_t* first, size_t count, size_t rows, ptrdiff_t stride, uint16_t index) {
    if (count == 0) return;
    if (count < LIBRARY_RUN) {
        storeRows(first, count, rows, stride, index);
        return;
    }
    const bool bytesAlike = (index >> 8) == (index & 0xFF);
    for (size_t row = 0; row < rows; ++row) {
        uint16_t* const at = first + static_cast<ptrdiff_t>(row) * stride;
        if (bytesAlike)
            std::memset(at, index & 0xFF, count * sizeof *at);
        else
            libraryFill(at, count, index);
    }
}

namespace {

// From this many bytes a row on, the C library's copy, which moves long rows fastest.
constexpr size_t LIBRARY_COPY = 512;

// A row of N to 2N bytes as two blocks of N, the second one overlapping the first: a short row
// costs two fixed-size moves and no loop.
template <size_t N> inline void copyTwoBlocks(uint8_t* to, const uint8_t* from, size_t bytes) {
    std::memcpy(to, from, N);
    std::memcpy(to + bytes - N, from + bytes - N, N);
}

// A longer row as blocks of 16 bytes, the last one overlapping the one before it: as few stores
// as the row needs, whatever the alignment.
inline void copyBlocks(uint8_t* to, const uint8_t* from, size_t bytes) {
    for (size_t i = 0; i + 16 < bytes; i += 16)
        std::memcpy(to + i, from + i, 16);
    std::memcpy(to + bytes - 16, from + bytes - 16, 16);
}

} // namespace

void copyRows(uint16_t* first, const uint8_t* from, size_t count, size_t rows, size_t fromStride,
              ptrdiff_t stride) {
    if (count == 0) return;
    const size_t bytes = count * sizeof *first;
    // The choice of moves is made once: every row has the same length.
    auto eachRow = [&](auto copy) {
        uint16_t* to = first;
        for (size_t row = 0; row < rows; ++row, from += fromStride, to += stride)
            copy(reinterpret_cast<uint8_t*>(to), from);
    };
    if (bytes >= LIBRARY_COPY)
        eachRow([bytes](uint8_t* to, const uint8_t* row) { std::memcpy(to, row, bytes); });
    else if (bytes > 32)
        eachRow([bytes](uint8_t* to, const uint8_t* row) { copyBlocks(to, row, bytes); });
    else if (bytes >= 16)
        eachRow([bytes](uint8_t* to, const uint8_t* row) { copyTwoBlocks<16>(to, row, bytes); });
    else if (bytes >= 8)
        eachRow([bytes](uint8_t* to, const uint8_t* row) { copyTwoBlocks<8>(to, row, bytes); });
    else if (bytes >= 4)
        eachRow([bytes](uint8_t* to, const uint8_t* row) { copyTwoBlocks<4>(to, row, bytes); });
    else
        eachRow([](uint8_t* to, const uint8_t* row) { std::memcpy(to, row, 2); });
}

void invertPixels(uint16_t* first, size_t count) {
    // Pixel by pixel up to a 16-byte boundary, so that the blocks between never straddle a cache line.
    while (count && (reinterpret_cast<uintptr_t>(first) & 15)) {
        *first++ ^= 0xFFFF;
        --count;
    }
    PixelBlock* block = reinterpret_cast<PixelBlock*>(first);
    const size_t blocks = count / 8;
    size_t i = 0;
    for (; i + 4 <= blocks; i += 4) { // a cache line a turn
        block[i] = ~block[i];
        block[i + 1] = ~block[i + 1];
        block[i + 2] = ~block[i + 2];
        block[i + 3] = ~block[i + 3];
    }
    for (; i < blocks; ++i)
        block[i] = ~block[i];
    for (i = blocks * 8; i < count; ++i)
        first[i] ^= 0xFFFF;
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

void Painter::invertSpan(int y, int x, int count) const {
    if (invertOnce)
        invertUnmarked(x, y, count);
    else
        invertPixels(pixelAddress(x, y), static_cast<size_t>(count));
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
    if (!invert) {
        fillRows(first, width, rows, LCD_WIDTH, index);
        return;
    }
    for (size_t row = 0; row < rows; ++row, first += LCD_WIDTH)
        invertPixels(first, width);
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
