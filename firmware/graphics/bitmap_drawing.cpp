#include "bitmap_drawing.h"

#include <cstddef>

#include "drawing_state.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/board/row_wait.h"
#include "firmware/gui/gui.h"
#include "firmware/gui/raster.h"

using image_format::readLe16;

// Unkeyed rows are copied as they lie in the image.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stored pixels are little-endian");

namespace {

bool uncompressedView(const ExtDirEntry* entry, ExtBitmapView& view) {
    return extBitmapView(entry, view) && view.type != image_format::RECORD_COMPRESSED_BITMAP;
}

// Bitmap columns c0 to c1 - 1 and rows r0 to r1 - 1, already inside the bitmap.
struct Window {
    int64_t c0, r0, c1, r1;
};

// Copies the window with its top-left pixel at screen (sx, sy), leaving out whatever falls off
// the screen. Every row goes straight into the frame buffer; a keyed copy keeps the screen's
// pixel wherever the bitmap's equals `key`, written as a select so that the loop vectorises.
template <bool KEYED>
void copyToScreen(const ExtBitmapView& view, Window w, int64_t sx, int64_t sy, uint16_t key) {
    if (sx < 0) {
        w.c0 -= sx;
        sx = 0;
    }
    if (sy < 0) {
        w.r0 -= sy;
        sy = 0;
    }
    if (w.c1 - w.c0 > LCD_WIDTH - sx) w.c1 = w.c0 + (LCD_WIDTH - sx);
    if (w.r1 - w.r0 > LCD_HEIGHT - sy) w.r1 = w.r0 + (LCD_HEIGHT - sy);
    if (w.c0 >= w.c1 || w.r0 >= w.r1) return;
    const size_t count = static_cast<size_t>(w.c1 - w.c0);
    const size_t stride = size_t{view.xSize} * 2;
    const uint8_t* from = view.pixels + static_cast<size_t>(w.r0) * stride + static_cast<size_t>(w.c0) * 2;
    uint16_t* to = vram + static_cast<size_t>(sy) * LCD_WIDTH + static_cast<size_t>(sx);
    if constexpr (!KEYED) {
        copyRows(to, from, count, static_cast<size_t>(w.r1 - w.r0), stride, LCD_WIDTH);
    } else {
        for (int64_t row = w.r0; row < w.r1; ++row, from += stride, to += LCD_WIDTH) {
            for (size_t i = 0; i < count; ++i) {
                const uint16_t pixel = readLe16(from + 2 * i);
                to[i] = pixel != key ? pixel : to[i];
            }
        }
    }
}

void drawKeyed(const ExtBitmapView& view, int x, int y, uint16_t key) {
    copyToScreen<true>(view, {0, 0, view.xSize, view.ySize}, x, y, key);
}

// The record as the library takes it; dataSize keeps every read inside the image.
GUI_BITMAP libraryBitmap(const ExtBitmapView& view, const GUI_BITMAP_METHODS* method) {
    return GUI_BITMAP{.XSize = view.xSize,
                      .YSize = view.ySize,
                      .BytesPerLine = static_cast<uint16_t>(2 * view.xSize),
                      .BitsPerPixel = 16,
                      .data = view.pixels,
                      .palette = nullptr,
                      .method = method,
                      .dataSize = view.pixelBytes};
}

// A stream that runs out before its last pixel (it may run to the image's end) draws nothing.
void drawCompressed(const ExtBitmapView& view, int x, int y) {
    const GUI_BITMAP bitmap = libraryBitmap(view, &GUI_BitmapMethodsRLE16);
    GUI_DrawBitmap(&bitmap, x, y);
}

void drawUncompressed(const ExtBitmapView& view, int x, int y) {
    const GUI_BITMAP bitmap = libraryBitmap(view, nullptr);
    GUI_DrawBitmap(&bitmap, x, y);
}

int64_t smaller(int64_t a, int64_t b) {
    return a < b ? a : b;
}

} // namespace

void drawBitmapView(const ExtBitmapView& view, int x, int y) {
    switch (view.type) {
    case image_format::RECORD_COMPRESSED_BITMAP: drawCompressed(view, x, y); break;
    case image_format::RECORD_TRANSPARENT_BITMAP: drawKeyed(view, x, y, view.key); break;
    default: drawUncompressed(view, x, y); break;
    }
}

void drawBitmapViewTrClipAbs(const ExtBitmapView& view, int x, int y, int x0, int y0, int x1, int y1,
                             uint16_t key) {
    if (view.type == image_format::RECORD_COMPRESSED_BITMAP) return;
    if (x0 < x || y0 < y || x0 > x1 || y0 > y1) return;
    // (x0, y0) lies inside or beyond the bitmap's top-left, so the window starts there.
    const Window w{int64_t{x0} - x, int64_t{y0} - y, smaller(int64_t{x1} - x + 1, view.xSize),
                   smaller(int64_t{y1} - y + 1, view.ySize)};
    if (w.c0 < w.c1 && w.r0 < w.r1) copyToScreen<true>(view, w, x0, y0, key);
}

unsigned drawBitmapViewCutOff(const ExtBitmapView& view, int x, int y, int sx, int sy, int ex, int ey) {
    if (view.type == image_format::RECORD_COMPRESSED_BITMAP || sx < 0 || sy < 0) return 0;
    const bool whole = ex <= view.xSize && ey <= view.ySize;
    const Window w{sx, sy, smaller(ex, view.xSize), smaller(ey, view.ySize)};
    if (w.c0 < w.c1 && w.r0 < w.r1) copyToScreen<false>(view, w, x, y, 0);
    return whole ? 1 : 0;
}

unsigned ZQ_DrawBitmap(const ExtDirEntry* entry, int x, int y) {
    ExtBitmapView view;
    if (!extBitmapView(entry, view)) return 0;
    drawBitmapView(view, x, y);
    return 1;
}

unsigned ZQ_DrawBitmapW(const ExtDirEntry* entry, int x, int y) {
    if (!entry) return 0;
    wvr(saturateToInt(int64_t{y} + ZQ_BitmapHeight(entry)));
    return ZQ_DrawBitmap(entry, x, y);
}

unsigned ZQ_DrawCompressedBitmap(const ExtDirEntry* entry, int x, int y) {
    ExtBitmapView view;
    if (!extBitmapView(entry, view) || view.type != image_format::RECORD_COMPRESSED_BITMAP) return 0;
    drawCompressed(view, x, y);
    return 1;
}

unsigned ZQ_DrawBitmapTr(const ExtDirEntry* entry, int x, int y, uint16_t key) {
    ExtBitmapView view;
    if (!uncompressedView(entry, view)) return 0;
    drawKeyed(view, x, y, key);
    return 1;
}

unsigned ZQ_DrawBitmapTrClipAbs(const ExtDirEntry* entry, int x, int y, int x0, int y0, int x1, int y1,
                                uint16_t key) {
    ExtBitmapView view;
    if (!uncompressedView(entry, view)) return 0;
    drawBitmapViewTrClipAbs(view, x, y, x0, y0, x1, y1, key);
    return 1;
}

unsigned ZQ_DrawBitmapCutOff(const ExtDirEntry* entry, int x, int y, int sx, int sy, int ex, int ey) {
    ExtBitmapView view;
    if (!extBitmapView(entry, view)) return 0;
    return drawBitmapViewCutOff(view, x, y, sx, sy, ex, ey);
}
