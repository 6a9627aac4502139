// Arcs: the pixels of the circle outline (same pen rules) whose direction from the centre lies
// in the swept sector.
#include <cmath>

#include "firmware/gui/circle_rows.h"
#include "firmware/gui/context.h"
#include "firmware/gui/raster.h"

namespace {

struct Direction {
    double x, y; // y up
};

// Exact on the axes, so sectors that start or end there split rows and columns cleanly.
Direction direction(int64_t degrees) {
    int64_t a = ((degrees % 360) + 360) % 360;
    switch (a) {
    case 0: return {1, 0};
    case 90: return {0, 1};
    case 180: return {-1, 0};
    case 270: return {0, -1};
    default: {
        double radians = static_cast<double>(a) * 3.14159265358979323846 / 180.0;
        return {std::cos(radians), std::sin(radians)};
    }
    }
}

struct Sector {
    bool whole;
    bool wide; // more than half a turn
    Direction from, to;

    bool holds(double px, double py) const {
        if (whole) return true;
        double afterFrom = from.x * py - from.y * px; // >= 0: counter-clockwise of `from`
        double beforeTo = px * to.y - py * to.x;      // >= 0: clockwise of `to`
        if (!wide) return afterFrom >= 0 && beforeTo >= 0;
        return afterFrom >= 0 || beforeTo >= 0;
    }
};

} // namespace

void GL_DrawArc(int x0, int y0, int rx, int /*ry*/, int a0, int a1) {
    Painter painter = foregroundPainter();
    if (rx < 0 || painter.hidden()) return;
    int64_t sweep = static_cast<int64_t>(a1) - a0;
    if (sweep < 0) sweep = ((sweep % 360) + 360) % 360;
    if (sweep == 0) return;
    const Sector sector{sweep >= 360, sweep > 180, direction(a0),
                        direction(static_cast<int64_t>(a0) + sweep)};
    const Ring ring = makeRing(rx, guiContext.penSize);
    int64_t first = static_cast<int64_t>(y0) - ring.reach, last = static_cast<int64_t>(y0) + ring.reach;
    if (first < painter.y0) first = painter.y0;
    if (last > painter.y1) last = painter.y1;
    RingRows rows(ring, first - y0);
    for (int64_t y = first; y <= last; ++y, rows.next()) {
        int64_t runs[2][2];
        const int count = rows.runs(runs);
        const double up = static_cast<double>(y0 - y);
        for (int i = 0; i < count; ++i) {
            int64_t xa = x0 + runs[i][0], xb = x0 + runs[i][1];
            if (xa < painter.x0) xa = painter.x0;
            if (xb > painter.x1) xb = painter.x1;
            int64_t runStart = 0;
            bool inRun = false;
            for (int64_t x = xa; x <= xb; ++x) {
                bool in = sector.holds(static_cast<double>(x - x0), up);
                if (in && !inRun) runStart = x;
                if (!in && inRun) painter.span(y, runStart, x - 1);
                inRun = in;
            }
            if (inRun) painter.span(y, runStart, xb);
        }
    }
}
