// Bitmaps on the frame buffer: uncompressed 16-bit rows and the run-length 16-bit method.
#include "firmware/gui/bitmap.h"

#include <cstring>

#include "firmware/gui/raster.h"

// Stored indexes are little-endian, and runs of them are copied as they lie.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "bitmap indexes are copied in place");

const GUI_BITMAP_METHODS GUI_BitmapMethodsRLE16{1};

namespace {

// The screen part of the bitmap at (x, y): visible columns cx0..cx1 and rows cy0..cy1, both
// relative to the bitmap's top-left.
struct Window {
    int64_t cx0, cy0, cx1, cy1;
    bool empty() const { return cx0 > cx1 || cy0 > cy1; }
};

Window visibleWindow(const Painter& painter, const GUI_BITMAP& bitmap, int x, int y) {
    Window w{0, 0, int64_t{bitmap.XSize} - 1, int64_t{bitmap.YSize} - 1};
    if (painter.x0 - int64_t{x} > w.cx0) w.cx0 = painter.x0 - int64_t{x};
    if (painter.y0 - int64_t{y} > w.cy0) w.cy0 = painter.y0 - int64_t{y};
    if (painter.x1 - int64_t{x} < w.cx1) w.cx1 = painter.x1 - int64_t{x};
    if (painter.y1 - int64_t{y} < w.cy1) w.cy1 = painter.y1 - int64_t{y};
    return w;
}

uint64_t uncompressedBytesNeeded(const GUI_BITMAP& bitmap) {
    if (bitmap.YSize == 0 || bitmap.XSize == 0) return 0;
    return uint64_t{bitmap.YSize - 1u} * bitmap.BytesPerLine + 2u * uint64_t{bitmap.XSize};
}

uint16_t readIndex(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Walks the packets of a run-length stream, handing each piece of a row to `emit(row, column,
// count, index, literal)`: a run repeats `index`, a literal block reads `count` indexes from
// `literal`. Stops after `total` pixels or when the data run out; returns whether all were made.
// Bytes of a packet beyond the pixels still needed are not read.
template <typename Emit> bool walkRle(const GUI_BITMAP& bitmap, int64_t lastRow, Emit emit) {
    const auto* in = static_cast<const uint8_t*>(bitmap.data);
    const uint64_t size = bitmap.dataSize;
    const uint64_t total = uint64_t{bitmap.XSize} * bitmap.YSize;
    const int64_t width = bitmap.XSize;
    uint64_t pos = 0, made = 0;
    int64_t row = 0, column = 0;
    while (made < total) {
        if (row > lastRow) return true;
        if (pos >= size) return false;
        const bool isRun = in[pos] != 0;
        uint64_t count;
        if (isRun) {
            count = in[pos];
            pos += 1;
            if (size - pos < 2) return false;
        } else {
            if (size - pos < 2) return false;
            count = in[pos + 1] ? in[pos + 1] : 256;
            pos += 2;
        }
        if (count > total - made) count = total - made;
        if (!isRun && (size - pos) / 2 < count) return false;
        const uint8_t* pixels = in + pos;
        pos += isRun ? 2 : 2 * count;
        made += count;
        while (count) {
            const uint64_t room = static_cast<uint64_t>(width - column);
            const uint64_t piece = count < room ? count : room;
            emit(row, column, static_cast<int64_t>(piece), isRun ? readIndex(pixels) : 0,
                 isRun ? nullptr : pixels);
            if (!isRun) pixels += 2 * piece;
            count -= piece;
            column += static_cast<int64_t>(piece);
            if (column == width) {
                column = 0;
                // Rows past the last one wanted are neither drawn nor walked.
                if (++row > lastRow) return true;
            }
        }
    }
    return true;
}

// Packet headers only: whether the stream yields every pixel inside its data.
bool rleIsComplete(const GUI_BITMAP& bitmap) {
    const auto* in = static_cast<const uint8_t*>(bitmap.data);
    const uint64_t size = bitmap.dataSize;
    const uint64_t total = uint64_t{bitmap.XSize} * bitmap.YSize;
    uint64_t pos = 0, made = 0;
    while (made < total) {
        if (pos >= size) return false;
        if (in[pos]) {
            made += in[pos];
            pos += 3;
            if (pos > size) return false;
        } else {
            if (size - pos < 2) return false;
            const uint64_t count = in[pos + 1] ? in[pos + 1] : 256;
            const uint64_t need = total - made < count ? total - made : count;
            if ((size - pos - 2) / 2 < need) return false;
            made += count;
            pos += 2 + 2 * count;
        }
    }
    return true;
}

void drawUncompressed(const Painter& painter, const GUI_BITMAP& bitmap, const Window& w, int x, int y) {
    const auto* source = static_cast<const uint8_t*>(bitmap.data);
    const size_t count = static_cast<size_t>(w.cx1 - w.cx0 + 1);
    if (!painter.invert) {
        copyRows(pixelAddress(static_cast<int>(x + w.cx0), static_cast<int>(y + w.cy0)),
                 source + w.cy0 * bitmap.BytesPerLine + 2 * w.cx0, count,
                 static_cast<size_t>(w.cy1 - w.cy0 + 1), bitmap.BytesPerLine, LCD_WIDTH);
        return;
    }
    for (int64_t row = w.cy0; row <= w.cy1; ++row) {
        const uint8_t* from = source + row * bitmap.BytesPerLine + 2 * w.cx0;
        uint16_t* to = pixelAddress(static_cast<int>(x + w.cx0), static_cast<int>(y + row));
        for (size_t i = 0; i < count; ++i) {
            uint16_t index;
            std::memcpy(&index, from + 2 * i, sizeof index);
            to[i] ^= index;
        }
    }
}

// A run of a compressed bitmap: stores of 16 pixels, the last one overlapping the one before it
// instead of a tail loop, so a run costs few branches whatever its length.
inline void fillRun(uint16_t* to, size_t count, uint16_t index) {
    if (count < 16) {
        for (size_t i = 0; i < count; ++i)
            to[i] = index;
        return;
    }
    uint16_t block[16];
    for (uint16_t& pixel : block)
        pixel = index;
    for (size_t i = 0; i + 16 < count; i += 16)
        std::memcpy(to + i, block, sizeof block);
    std::memcpy(to + count - 16, block, sizeof block);
}

// Every pixel visible, normal mode: packets are written through a running pointer; rows as wide
// as the screen lie back to back, so a packet is cut only where a narrower row ends.
void drawRleWhole(const GUI_BITMAP& bitmap, int x, int y) {
    const auto* in = static_cast<const uint8_t*>(bitmap.data);
    const size_t width = bitmap.XSize;
    const size_t gap = LCD_WIDTH - width;
    size_t left = size_t{bitmap.XSize} * bitmap.YSize; // checked complete beforehand
    size_t room = width;
    uint16_t* to = pixelAddress(x, y);
    while (left) {
        size_t count;
        const uint8_t* literal = nullptr;
        uint16_t index = 0;
        if (*in) {
            count = *in < left ? *in : left;
            index = readIndex(in + 1);
            in += 3;
        } else {
            count = in[1] ? in[1] : 256;
            if (count > left) count = left;
            literal = in + 2;
            in += 2 + 2 * count;
        }
        left -= count;
        while (count) {
            const size_t piece = gap == 0 ? count : count < room ? count : room;
            if (literal) {
                std::memcpy(to, literal, piece * sizeof *to);
                literal += 2 * piece;
            } else {
                fillRun(to, piece, index);
            }
            to += piece;
            count -= piece;
            if (gap != 0 && (room -= piece) == 0 && (count || left)) { // never past the last row
                to += gap;
                room = width;
            }
        }
    }
}

void drawRle(const Painter& painter, const GUI_BITMAP& bitmap, const Window& w, int x, int y) {
    if (!painter.invert && w.cx0 == 0 && w.cy0 == 0 && w.cx1 == bitmap.XSize - 1 &&
        w.cy1 == bitmap.YSize - 1) {
        drawRleWhole(bitmap, x, y);
        return;
    }
    walkRle(bitmap, w.cy1,
            [&](int64_t row, int64_t column, int64_t count, uint16_t index, const uint8_t* literal) {
                if (row < w.cy0) return;
                int64_t first = column > w.cx0 ? column : w.cx0;
                const int64_t last = column + count - 1 < w.cx1 ? column + count - 1 : w.cx1;
                if (first > last) return;
                uint16_t* to = pixelAddress(static_cast<int>(x + first), static_cast<int>(y + row));
                const size_t n = static_cast<size_t>(last - first + 1);
                if (!literal) {
                    if (painter.invert) {
                        for (size_t i = 0; i < n; ++i)
                            to[i] ^= index;
                    } else {
                        fillPixels(to, n, index);
                    }
                    return;
                }
                literal += 2 * (first - column);
                if (!painter.invert) {
                    std::memcpy(to, literal, n * sizeof *to);
                    return;
                }
                for (size_t i = 0; i < n; ++i, literal += 2)
                    to[i] ^= readIndex(literal);
            });
}

} // namespace

bool bitmapIsDrawable(const GUI_BITMAP& bitmap) {
    if (!bitmap.data) return false;
    if (bitmap.method == &GUI_BitmapMethodsRLE16) return rleIsComplete(bitmap);
    if (bitmap.method) return false;
    return bitmap.BitsPerPixel == 16 && bitmap.BytesPerLine >= 2u * bitmap.XSize &&
           bitmap.dataSize >= uncompressedBytesNeeded(bitmap);
}

void GUI_DrawBitmap(const GUI_BITMAP* bitmap, int x, int y) {
    if (!bitmap || !bitmapIsDrawable(*bitmap)) return;
    const Painter painter = foregroundPainter();
    if (painter.hidden()) return;
    const Window w = visibleWindow(painter, *bitmap, x, y);
    if (w.empty()) return;
    if (bitmap->method)
        drawRle(painter, *bitmap, w, x, y);
    else
        drawUncompressed(painter, *bitmap, w, x, y);
}
