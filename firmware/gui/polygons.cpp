// Polygon outlines and rotation.
#include <cmath>

#include "firmware/gui/context.h"
#include "firmware/gui/thick_line.h"
#include "firmware/gui/thin_line.h"

void GUI_DrawPolygon(const GUI_POINT* points, int count, int x, int y) {
    Painter painter = foregroundPainter();
    if (!points || count <= 0 || painter.hidden()) return;
    const int pen = guiContext.penSize;
    const int style = guiContext.lineStyle;
    // Edges meet and may cross; inverted pixels are marked so that each flips once.
    painter.invertOnce = painter.invert;
    // One point is a dot, two a single line; from three on the outline closes.
    const int edges = count <= 2 ? 1 : count;
    for (int i = 0; i < edges; ++i) {
        const GUI_POINT& p = points[i];
        const GUI_POINT& q = points[(i + 1) % count];
        int64_t x0 = static_cast<int64_t>(p.x) + x, y0 = static_cast<int64_t>(p.y) + y;
        int64_t x1 = static_cast<int64_t>(q.x) + x, y1 = static_cast<int64_t>(q.y) + y;
        if (pen <= 1)
            drawThinLine(painter, x0, y0, x1, y1, style);
        else
            drawThickLine(painter, x0, y0, x1, y1, pen, style);
    }
    if (painter.invertOnce) clearInvertMarks();
}

namespace {

int32_t roundToInt32(double v) {
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (v >= 2147483647.0) return INT32_MAX;
    // Half away from zero, as lround, without the library call: the part cut off is exact here.
    const auto whole = static_cast<int64_t>(v);
    const double rest = v - static_cast<double>(whole);
    return static_cast<int32_t>(whole + (rest >= 0.5) - (rest <= -0.5));
}

} // namespace

void GUI_RotatePolygon(GUI_POINT* dest, const GUI_POINT* source, int count, float angle) {
    if (!dest || !source) return;
    const double c = std::cos(static_cast<double>(angle));
    const double s = std::sin(static_cast<double>(angle));
    for (int i = 0; i < count; ++i) {
        const double px = source[i].x, py = source[i].y;
        // y grows downwards, so a counter-clockwise turn on screen subtracts x sin from y.
        dest[i] = GUI_POINT{roundToInt32(px * c + py * s), roundToInt32(py * c - px * s)};
    }
}
