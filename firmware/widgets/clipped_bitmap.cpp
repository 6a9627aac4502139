/*
 * Draws transparent bitmaps through a copy routine that takes the rectangle and the key, and other
 * bitmaps under a temporary clip rectangle that is put back afterwards.
 */
#include "clipped_bitmap.h"

#include "firmware/board/lcd_driver.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/gui/gui.h"

namespace {
int clampTo(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}
} // namespace

void drawBitmapWithin(const ExtDirEntry* entry, int x, int y, int x0, int y0, int x1, int y1) {
    ExtBitmapView view;
    if (!extBitmapView(entry, view) || x0 > x1 || y0 > y1) return;
    if (view.type == image_format::RECORD_TRANSPARENT_BITMAP) {
        // Copied past the library, which limits it to the bitmap and the screen itself.
        ZQ_DrawBitmapTrClipAbs(entry, x, y, x0 < x ? x : x0, y0 < y ? y : y0, x1, y1, view.key);
        return;
    }
    // Without this test, clamping would move an off-screen rectangle onto the edge: columns -20 to
    // -5 would become column 0 and be drawn.
    if (x1 < 0 || y1 < 0 || x0 >= LCD_WIDTH || y0 >= LCD_HEIGHT) return;
    const GUI_RECT clip{clampTo(x0, 0, LCD_WIDTH - 1), clampTo(y0, 0, LCD_HEIGHT - 1),
                        clampTo(x1, 0, LCD_WIDTH - 1), clampTo(y1, 0, LCD_HEIGHT - 1)};
    const GUI_RECT previous = GUI_SetClipRect(&clip);
    ZQ_DrawBitmap(entry, x, y);
    GUI_SetClipRect(&previous);
}
