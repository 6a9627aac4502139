/*
 * Each command scans its line, looks up the bitmap's directory entry by number and moves screen
 * positions by the origin before the drawing functions take over. The clipped and window commands
 * open the record first, because its type decides which route can draw it.
 */
#include "bitmap_commands.h"

#include <cstdint>
#include <cstdio>

#include "bitmap_drawing.h"
#include "drawing_state.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/board/row_wait.h"
#include "firmware/common/result_codes.h"
#include "firmware/gui/gui.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/serial/transmit.h"

namespace {

int64_t smaller(int64_t a, int64_t b) {
    return a < b ? a : b;
}
int clampTo(int v, int low, int high) {
    return v < low ? low : v > high ? high : v;
}

} // namespace

unsigned CmdDrawBitmap(char* line) {
    int n = 0, x = 0, y = 0;
    if (std::sscanf(line, DRAW_BITMAP_FORMAT, &n, &x, &y) != 3) return RESULT_ERROR;
    return ZQ_DrawBitmap(ZQ_GetExtBitmap(n), originX(x), originY(y));
}

unsigned CmdDrawBitmapKeyed(char* line) {
    int n = 0, x = 0, y = 0;
    unsigned key = 0;
    if (std::sscanf(line, DRAW_BITMAP_KEYED_FORMAT, &n, &x, &y, &key) != 4) return RESULT_ERROR;
    // Pixels are 16 bits wide, so only the key's low 16 bits count: 1F800 acts as F800.
    const unsigned drawn =
        ZQ_DrawBitmapTr(ZQ_GetExtBitmap(n), originX(x), originY(y), static_cast<uint16_t>(key));
    return drawn ? RESULT_OK : RESULT_ERROR;
}

unsigned CmdDrawBitmapClipped(char* line) {
    int n = 0, x = 0, y = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (std::sscanf(line, DRAW_BITMAP_CLIPPED_FORMAT, &n, &x, &y, &x0, &y0, &x1, &y1) != 7)
        return RESULT_ERROR;
    const ExtDirEntry* entry = ZQ_GetExtBitmap(n);
    ExtBitmapView view;
    if (!extBitmapView(entry, view)) return RESULT_ERROR;
    // A transparent bitmap is copied past the library and would ignore its clip rectangle, so the
    // corners go to the copy itself. The reply is RESULT_OK even when they leave nothing to draw.
    if (view.type == image_format::RECORD_TRANSPARENT_BITMAP) {
        ZQ_DrawBitmapTrClipAbs(entry, originX(x), originY(y), originX(x0), originY(y0), originX(x1),
                               originY(y1), view.key);
        return RESULT_OK;
    }
    // The library clips these; its own rectangle is lent for this one drawing.
    const GUI_RECT clip{clampTo(originX(x0), 0, LCD_WIDTH - 1), clampTo(originY(y0), 0, LCD_HEIGHT - 1),
                        clampTo(originX(x1), 0, LCD_WIDTH - 1), clampTo(originY(y1), 0, LCD_HEIGHT - 1)};
    const GUI_RECT previous = GUI_SetClipRect(&clip);
    ZQ_DrawBitmap(entry, originX(x), originY(y));
    GUI_SetClipRect(&previous);
    return RESULT_OK;
}

// d = 0: rows s to s + c - 1 and every column; otherwise columns s to s + c - 1 and every row.
// The count is first cut where the band would pass the screen's far edge, one short of it.
unsigned CmdDrawBitmapWindow(char* line) {
    int n = 0, x = 0, y = 0, d = 0, c = 0, s = 0;
    if (std::sscanf(line, DRAW_BITMAP_WINDOW_FORMAT, &n, &x, &y, &d, &c, &s) != 6) return RESULT_ERROR;
    const ExtDirEntry* entry = ZQ_GetExtBitmap(n);
    ExtBitmapView view;
    if (!extBitmapView(entry, view)) {
        txString(":invalid bitmap\r");
        return RESULT_ERROR;
    }
    // A band is found by row and column offsets into the pixels, which run-length data does not
    // offer.
    if (view.type == image_format::RECORD_COMPRESSED_BITMAP) {
        txString(":bitmap must be uncompressed\r");
        txString(":invalid bitmap\r");
        return RESULT_ERROR;
    }
    if (s < 0 || c < 0) return RESULT_ERROR;
    const int left = originX(x), top = originY(y);
    int64_t count = c;
    int64_t sx = 0, sy = 0, ex = 0, ey = 0, endRow = 0;
    if (d == 0) {
        // With 10 rows left from top down, c = 10 keeps all 10 but c = 11 leaves 9. A top below
        // the screen leaves no positive count, so the band is empty.
        if (top + count > LCD_HEIGHT) count = LCD_HEIGHT - 1 - int64_t{top};
        sy = s;
        ey = s + count;
        // ex never passes the bitmap's width, so in this branch only a band running past the
        // bitmap's last row makes the final result 0.
        ex = smaller(view.xSize, LCD_WIDTH - int64_t{left});
        endRow = ey;
    } else {
        if (left + count > LCD_WIDTH) count = LCD_WIDTH - 1 - int64_t{left};
        sx = s;
        ex = s + count;
        ey = smaller(view.ySize, LCD_HEIGHT - int64_t{top});
        endRow = ey < 0 ? 0 : ey;
    }
    wvr(saturateToInt(top + endRow));
    // s + count can exceed an int; saturated, it still lies past the bitmap's end and is trimmed
    // there.
    return ZQ_DrawBitmapCutOff(entry, left, top, saturateToInt(sx), saturateToInt(sy), saturateToInt(ex),
                               saturateToInt(ey));
}
