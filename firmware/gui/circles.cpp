// Circles and filled circles; only the rows on screen are visited, so any radius is quick.
#include "firmware/gui/circle_rows.h"
#include "firmware/gui/context.h"
#include "firmware/gui/raster.h"

void GUI_FillCircle(int x0, int y0, int r) {
    Painter painter = foregroundPainter();
    if (r < 0 || painter.hidden()) return;
    const int64_t limit = discLimit(2 * static_cast<int64_t>(r) + 1);
    int64_t first = static_cast<int64_t>(y0) - r, last = static_cast<int64_t>(y0) + r;
    if (first < painter.y0) first = painter.y0;
    if (last > painter.y1) last = painter.y1;
    for (int64_t y = first; y <= last; ++y) {
        int64_t half = discHalfWidth(limit, y - y0);
        if (half >= 0) painter.span(y, x0 - half, x0 + half);
    }
}

void GUI_DrawCircle(int x0, int y0, int r) {
    Painter painter = foregroundPainter();
    if (r < 0 || painter.hidden()) return;
    const Ring ring = makeRing(r, guiContext.penSize);
    int64_t first = static_cast<int64_t>(y0) - ring.reach, last = static_cast<int64_t>(y0) + ring.reach;
    if (first < painter.y0) first = painter.y0;
    if (last > painter.y1) last = painter.y1;
    for (int64_t y = first; y <= last; ++y) {
        int64_t runs[2][2];
        int count = ringRowRuns(ring, y - y0, runs);
        for (int i = 0; i < count; ++i)
            painter.span(y, x0 + runs[i][0], x0 + runs[i][1]);
    }
}
