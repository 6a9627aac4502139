// Clearing, filled rectangles and rectangle outlines.
#include "firmware/gui/context.h"
#include "firmware/gui/raster.h"

namespace {

void order(int64_t& a, int64_t& b) {
    if (a > b) {
        int64_t t = a;
        a = b;
        b = t;
    }
}

void fill(const Painter& painter, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // The corners may come in either order, but box() needs them ascending.
    order(x0, x1);
    order(y0, y1);
    painter.box(x0, y0, x1, y1);
}

} // namespace

void GUI_Clear() {
    backgroundPainter().box(0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1);
    GUI_GotoXY(0, 0);
}

void GUI_ClearRect(int x0, int y0, int x1, int y1) {
    fill(backgroundPainter(), x0, y0, x1, y1);
}

void GUI_FillRect(int x0, int y0, int x1, int y1) {
    fill(foregroundPainter(), x0, y0, x1, y1);
}

void GUI_DrawRect(int x0, int y0, int x1, int y1) {
    Painter painter = foregroundPainter();
    // Widened to 64 bits so that top + 1 and bottom - 1 cannot overflow at the int limits.
    int64_t left = x0, top = y0, right = x1, bottom = y1;
    order(left, right);
    order(top, bottom);
    painter.span(top, left, right);
    // A one-row outline is complete here; a second span would invert the same pixels back in XOR
    // mode.
    if (bottom == top) return;
    painter.span(bottom, left, right);
    // The sides between, each pixel once so that XOR drawing inverts the outline exactly.
    int64_t first = top + 1 > painter.y0 ? top + 1 : painter.y0;
    int64_t last = bottom - 1 < painter.y1 ? bottom - 1 : painter.y1;
    // Rows outside the painter's box cost no iterations: with top = -1000 and painter.y0 = 0 the
    // loop starts at row 0.
    for (int64_t y = first; y <= last; ++y) {
        painter.pixel(left, y);
        if (right != left) painter.pixel(right, y);
    }
}
