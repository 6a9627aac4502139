// The clip rectangle, and the visible box each drawing call starts from.
#include "firmware/gui/context.h"
#include "firmware/gui/raster.h"

namespace {

Painter clippedPainter(uint16_t index, bool invert) {
    const GUI_RECT& clip = guiContext.clipRect;
    // A clip wholly off the screen leaves x0 > x1 or y0 > y1; the circle and BMP drawing test
    // hidden() before using the box.
    Painter painter{clip.x0 < 0 ? 0 : clip.x0,
                    clip.y0 < 0 ? 0 : clip.y0,
                    clip.x1 > LCD_WIDTH - 1 ? LCD_WIDTH - 1 : clip.x1,
                    clip.y1 > LCD_HEIGHT - 1 ? LCD_HEIGHT - 1 : clip.y1,
                    index,
                    invert};
    return painter;
}

} // namespace

Painter foregroundPainter() {
    return clippedPainter(guiContext.colorIndex, (guiContext.drawMode & GUI_DRAWMODE_XOR) != 0);
}

Painter backgroundPainter() {
    // Background filling ignores XOR mode and overwrites.
    return clippedPainter(guiContext.bkColorIndex, false);
}

GUI_RECT GUI_SetClipRect(const GUI_RECT* rect) {
    GUI_RECT previous = guiContext.clipRect;
    // The rectangle is stored uncut, so GUI_GetClipRect returns what was set; clippedPainter trims
    // it for each drawing call.
    guiContext.clipRect = rect ? *rect : GUI_RECT{0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1};
    return previous;
}

GUI_RECT GUI_GetClipRect() {
    return guiContext.clipRect;
}
