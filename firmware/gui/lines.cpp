// Lines in the current pen and line style.
#include "firmware/gui/context.h"
#include "firmware/gui/raster.h"
#include "firmware/gui/thick_line.h"
#include "firmware/gui/thin_line.h"

void GUI_DrawLine(int x0, int y0, int x1, int y1) {
    Painter painter = foregroundPainter();
    // Pen 0 takes the thin path too, so sizes 0 and 1 draw alike.
    if (guiContext.penSize <= 1)
        drawThinLine(painter, x0, y0, x1, y1, guiContext.lineStyle);
    else
        drawThickLine(painter, x0, y0, x1, y1, guiContext.penSize, guiContext.lineStyle);
}

void GUI_DrawHLine(int y, int x0, int x1) {
    // The ends may come in either order: x0 = 9, x1 = 2 gives the run 2 to 9.
    int64_t a = x0 < x1 ? x0 : x1, b = x0 < x1 ? x1 : x0;
    foregroundPainter().span(y, a, b);
}

void GUI_DrawVLine(int x, int y0, int y1) {
    Painter painter = foregroundPainter();
    int64_t a = y0 < y1 ? y0 : y1, b = y0 < y1 ? y1 : y0;
    // Trimming to the painter's rows first keeps huge ranges from looping over hidden rows; a line
    // wholly above or below ends with a > b and draws nothing.
    if (a < painter.y0) a = painter.y0;
    if (b > painter.y1) b = painter.y1;
    for (int64_t y = a; y <= b; ++y)
        painter.pixel(x, y);
}
