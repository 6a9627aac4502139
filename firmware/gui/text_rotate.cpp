// Text frames for the four quarter turns, clockwise and counter-clockwise as seen on the screen.
#include "firmware/gui/text_rotate.h"

#include "firmware/gui/raster.h"

namespace {

int64_t lesser(int64_t a, int64_t b) {
    return a < b ? a : b;
}
int64_t greater(int64_t a, int64_t b) {
    return a > b ? a : b;
}

// The visible box (screen, inclusive) turned back into layout coordinates. The turns only swap
// and mirror the axes, so the inverse is the transpose.
void setVisible(TextFrame& frame, int64_t sx0, int64_t sy0, int64_t sx1, int64_t sy1) {
    if (sx0 > sx1 || sy0 > sy1) {
        frame.x0 = frame.y0 = 0;
        frame.x1 = frame.y1 = -1;
        return;
    }
    auto layoutX = [&](int64_t sx, int64_t sy) {
        return frame.xx * (sx - frame.ox) + frame.yx * (sy - frame.oy);
    };
    auto layoutY = [&](int64_t sx, int64_t sy) {
        return frame.xy * (sx - frame.ox) + frame.yy * (sy - frame.oy);
    };
    const int64_t ax = layoutX(sx0, sy0), bx = layoutX(sx1, sy1);
    const int64_t ay = layoutY(sx0, sy0), by = layoutY(sx1, sy1);
    frame.x0 = lesser(ax, bx);
    frame.x1 = greater(ax, bx);
    frame.y0 = lesser(ay, by);
    frame.y1 = greater(ay, by);
}

} // namespace

TextFrame screenFrame() {
    const Painter box = foregroundPainter();
    TextFrame frame{0, 0, 1, 0, 0, 1, 0, 0, 0, 0, LCD_WIDTH, LCD_HEIGHT};
    setVisible(frame, box.x0, box.y0, box.x1, box.y1);
    return frame;
}

TextFrame rectFrame(const GUI_RECT& rect, int rotation) {
    const int64_t w = int64_t{rect.x1} - rect.x0 + 1, h = int64_t{rect.y1} - rect.y0 + 1;
    TextFrame frame;
    switch (rotation) {
    case GUI_ROTATE_CW: // reads downwards, tops of the letters to the right
        frame = {rect.x1, rect.y0, 0, -1, 1, 0, 0, 0, 0, 0, h, w};
        break;
    case GUI_ROTATE_180: frame = {rect.x1, rect.y1, -1, 0, 0, -1, 0, 0, 0, 0, w, h}; break;
    case GUI_ROTATE_CCW: // reads upwards, tops of the letters to the left
        frame = {rect.x0, rect.y1, 0, 1, -1, 0, 0, 0, 0, 0, h, w};
        break;
    default: frame = {rect.x0, rect.y0, 1, 0, 0, 1, 0, 0, 0, 0, w, h}; break;
    }
    const Painter box = foregroundPainter();
    setVisible(frame, greater(box.x0, rect.x0), greater(box.y0, rect.y0), lesser(box.x1, rect.x1),
               lesser(box.y1, rect.y1));
    return frame;
}
