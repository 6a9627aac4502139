// Filled polygons by scan line. A pixel is filled when its centre lies inside the polygon by the
// non-zero winding rule or on its boundary (edges and corners included), so a filled polygon
// covers the same corners as its outline and stays inside the points' bounding box.
//
// For a crossing at x = q + f (q whole, 0 <= f < 1) the winding number at pixel centres left of
// it depends only on q, so each row needs just the whole part of every crossing and whether the
// fraction is zero; both are stepped exactly from row to row.
#include "firmware/gui/context.h"
#include "firmware/gui/span_list.h"
#include "firmware/gui/wide_math.h"

namespace {

struct Edge {
    int64_t firstRow, endRow; // active rows firstRow..endRow-1
    int64_t x, rem;           // crossing at the current row: x + rem / dy
    int64_t xStep, remStep, dy;
    int winding; // +1 downwards, -1 upwards
};

struct Crossing {
    int64_t x;
    int winding;
};

Edge edges[GUI_MAX_POLYGON_POINTS];
Crossing crossings[GUI_MAX_POLYGON_POINTS];
// Interior runs, exact edge hits, corners and level edges of one row.
Span rowSpans[4 * GUI_MAX_POLYGON_POINTS];

struct Corner {
    int64_t x, y;
};

Corner corner(const GUI_POINT* points, int i, int64_t dx, int64_t dy) {
    return Corner{points[i].x + dx, points[i].y + dy};
}

void sortCrossings(int count) {
    for (int i = 1; i < count; ++i) {
        Crossing c = crossings[i];
        int j = i - 1;
        while (j >= 0 && crossings[j].x > c.x) {
            crossings[j + 1] = crossings[j];
            --j;
        }
        crossings[j + 1] = c;
    }
}

} // namespace

void GUI_FillPolygon(const GUI_POINT* points, int count, int x, int y) {
    Painter painter = foregroundPainter();
    if (!points || count <= 0 || count > GUI_MAX_POLYGON_POINTS || painter.hidden()) return;
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (int i = 0; i < count; ++i) {
        Corner p = corner(points, i, x, y);
        if (p.y < top) top = p.y;
        if (p.y > bottom) bottom = p.y;
    }
    const int64_t first = top > painter.y0 ? top : painter.y0;
    const int64_t last = bottom < painter.y1 ? bottom : painter.y1;
    if (first > last) return;

    int edgeCount = 0;
    for (int i = 0; i < count; ++i) {
        Corner p = corner(points, i, x, y), q = corner(points, (i + 1) % count, x, y);
        if (p.y == q.y) continue; // level edges are added as runs of their own row
        Edge& e = edges[edgeCount];
        e.winding = q.y > p.y ? 1 : -1;
        if (q.y < p.y) {
            Corner t = p;
            p = q;
            q = t;
        }
        e.firstRow = p.y > first ? p.y : first;
        e.endRow = q.y;
        if (e.firstRow >= e.endRow) continue;
        e.dy = q.y - p.y;
        FloorQuotient start = floorMulAddDiv(e.firstRow - p.y, q.x - p.x, 0, e.dy);
        FloorQuotient step = floorMulAddDiv(q.x - p.x, 1, 0, e.dy);
        e.x = p.x + start.quot;
        e.rem = start.rem;
        e.xStep = step.quot;
        e.remStep = step.rem;
        ++edgeCount;
    }

    for (int64_t row = first; row <= last; ++row) {
        int crossingCount = 0, spanCount = 0;
        for (int i = 0; i < edgeCount; ++i) {
            Edge& e = edges[i];
            if (row < e.firstRow || row >= e.endRow) continue;
            crossings[crossingCount++] = Crossing{e.x, e.winding};
            if (e.rem == 0) rowSpans[spanCount++] = Span{e.x, e.x}; // centre on the edge
            e.x += e.xStep;
            e.rem += e.remStep;
            if (e.rem >= e.dy) {
                e.rem -= e.dy;
                ++e.x;
            }
        }
        // Centres right of crossing x and up to the crossing where the winding returns to zero.
        sortCrossings(crossingCount);
        int winding = 0;
        int64_t runStart = 0;
        for (int i = 0; i < crossingCount; ++i) {
            int next = winding + crossings[i].winding;
            if (winding == 0 && next != 0) runStart = crossings[i].x + 1;
            if (winding != 0 && next == 0 && runStart <= crossings[i].x)
                rowSpans[spanCount++] = Span{runStart, crossings[i].x};
            winding = next;
        }
        for (int i = 0; i < count; ++i) {
            Corner p = corner(points, i, x, y);
            if (p.y != row) continue;
            Corner q = corner(points, (i + 1) % count, x, y);
            rowSpans[spanCount++] =
                q.y == row ? Span{p.x < q.x ? p.x : q.x, p.x < q.x ? q.x : p.x} : Span{p.x, p.x};
        }
        paintMergedSpans(painter, row, rowSpans, spanCount);
    }
}
