// Where text lands on the screen: text is laid out in its own coordinates (x along the line, y
// down from the top of the first line) and turned onto the screen by quarter turns.
#pragma once

#include <cstdint>

#include "firmware/gui/gui.h"

struct TextFrame {
    // Screen point of layout point (x, y): (ox + xx * x + xy * y, oy + yx * x + yy * y).
    int64_t ox, oy;
    int xx, xy, yx, yy;
    // The part of the layout that may be drawn (the visible box turned back), inclusive;
    // empty when x0 > x1 or y0 > y1.
    int64_t x0, y0, x1, y1;
    // Layout width and height of the box the frame was made for.
    int64_t width, height;

    bool hidden() const { return x0 > x1 || y0 > y1; }
};

// Layout coordinates are screen coordinates; drawn inside the clip rectangle.
TextFrame screenFrame();
// Layout (0, 0) at the corner of `rect` where the turned text begins (GUI_ROTATE_*; other
// values do not turn); drawn inside the rectangle and the clip rectangle. The layout width is
// the rectangle's height for quarter turns.
TextFrame rectFrame(const GUI_RECT& rect, int rotation);
