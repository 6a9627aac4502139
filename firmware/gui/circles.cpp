// Circles and filled circles; only the rows on screen are visited, so any radius is quick.
#include "firmware/gui/circle_rows.h"
#include "firmware/gui/context.h"
#include "firmware/gui/raster.h"

void GUI_FillCircle(int x0, int y0, int r) {
    Painter painter = foregroundPainter();
    if (r < 0 || painter.hidden()) return;
    const int64_t limit = discLimit(2 * static_cast<int64_t>(r) + 1);
    const int64_t cy = y0;
    int64_t first = cy - r, last = cy + r;
    if (first < painter.y0) first = painter.y0;
    if (last > painter.y1) last = painter.y1;
    if (first > last) return;
    // Rows cy - m and cy + m are as wide: each half width serves both. m runs over the distances
    // of the visible rows from the centre, from the farthest in.
    const int64_t mFar = cy - first > last - cy ? cy - first : last - cy;
    const int64_t mNear = cy < first ? first - cy : cy > last ? cy - last : 0;
    DiscRows rows(limit, -mFar);
    for (int64_t m = mFar; m >= mNear; --m, rows.next()) {
        const int64_t half = rows.half();
        if (half < 0) continue;
        painter.spans(cy - m, 2 * m, x0 - half, x0 + half);
    }
}

void GUI_DrawCircle(int x0, int y0, int r) {
    Painter painter = foregroundPainter();
    if (r < 0 || painter.hidden()) return;
    const Ring ring = makeRing(r, guiContext.penSize);
    int64_t first = static_cast<int64_t>(y0) - ring.reach, last = static_cast<int64_t>(y0) + ring.reach;
    if (first < painter.y0) first = painter.y0;
    if (last > painter.y1) last = painter.y1;
    RingRows rows(ring, first - y0);
    for (int64_t y = first; y <= last; ++y, rows.next()) {
        int64_t runs[2][2];
        const int count = rows.runs(runs);
        for (int i = 0; i < count; ++i)
            painter.span(y, x0 + runs[i][0], x0 + runs[i][1]);
    }
}
