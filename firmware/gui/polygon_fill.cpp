// Filled polygons by scan line. A pixel is filled when its centre lies inside the polygon by the
// non-zero winding rule or on its boundary (edges and corners included), so a filled polygon
// covers the same corners as its outline and stays inside the points' bounding box.
//
// For a crossing at x = q + f (q whole, 0 <= f < 1) the winding number at pixel centres left of
// it depends only on q, so each row needs just the whole part of every crossing and whether the
// fraction is zero; both are stepped exactly from row to row. Only the edges that cross a row are
// looked at, kept in the order of their crossings, and the rows between two corners' rows, where
// the set of crossing edges stays the same, are filled in one stretch.
#include "firmware/gui/context.h"
#include "firmware/gui/span_list.h"
#include "firmware/gui/wide_math.h"

namespace {

struct Edge {
    int64_t firstRow, endRow; // active rows firstRow..endRow-1
    int64_t x, rem;           // crossing at the current row: x + rem / dy
    int64_t xStep, remStep, dy;
    int winding; // +1 downwards, -1 upwards

    void step() {
        x += xStep;
        rem += remStep;
        if (rem >= dy) {
            rem -= dy;
            ++x;
        }
    }
};

struct Corner {
    int64_t x, y;
};

Edge edges[GUI_MAX_POLYGON_POINTS];
Edge* waiting[GUI_MAX_POLYGON_POINTS]; // edges by first row, the next one last
Edge* active[GUI_MAX_POLYGON_POINTS];  // edges crossing the row, by crossing
Corner corners[GUI_MAX_POLYGON_POINTS];
int cornersByRow[GUI_MAX_POLYGON_POINTS];
// Interior runs, exact edge hits, corners and level edges of one row.
Span rowSpans[4 * GUI_MAX_POLYGON_POINTS];

template <typename T, typename Before> void insertionSort(T* items, int count, Before before) {
    for (int i = 1; i < count; ++i) {
        T item = items[i];
        int j = i - 1;
        while (j >= 0 && before(item, items[j])) {
            items[j + 1] = items[j];
            --j;
        }
        items[j + 1] = item;
    }
}

// n / d rounded down and its remainder, d > 0: without dividing when |n| <= d, else in 32 bits
// when both fit, a quicker division.
FloorQuotient floorQuotient(int64_t n, int64_t d) {
    if (n >= -d && n < d) return n < 0 ? FloorQuotient{-1, n + d} : FloorQuotient{0, n}; // steep edges
    if (n >= INT32_MIN && n <= INT32_MAX && d <= INT32_MAX) {
        const auto n32 = static_cast<int32_t>(n), d32 = static_cast<int32_t>(d);
        int32_t quot = n32 / d32, rem = n32 % d32;
        if (rem < 0) {
            rem += d32;
            --quot;
        }
        return FloorQuotient{quot, rem};
    }
    return floorMulAddDiv(n, 1, 0, d);
}

// Edge e's part from row `first` down, stepped by rows; false for a level edge or one that ends
// above `first`.
bool setUpEdge(Edge& e, Corner p, Corner q, int64_t first) {
    if (p.y == q.y) return false; // level edges are added as runs of their own row
    e.winding = q.y > p.y ? 1 : -1;
    if (q.y < p.y) {
        Corner t = p;
        p = q;
        q = t;
    }
    e.firstRow = p.y > first ? p.y : first;
    e.endRow = q.y;
    if (e.firstRow >= e.endRow) return false;
    e.dy = q.y - p.y;
    const FloorQuotient step = floorQuotient(q.x - p.x, e.dy);
    e.xStep = step.quot;
    e.remStep = step.rem;
    e.x = p.x;
    e.rem = 0;
    if (e.firstRow > p.y) { // cut by the clip
        const FloorQuotient start = floorMulAddDiv(e.firstRow - p.y, q.x - p.x, 0, e.dy);
        e.x += start.quot;
        e.rem = start.rem;
    }
    return true;
}

// Centres right of a crossing and up to the crossing where the winding returns to zero, and the
// centres on an edge. `active` is sorted.
int addCrossingSpans(int activeCount) {
    int spanCount = 0, winding = 0;
    int64_t runStart = 0;
    for (int i = 0; i < activeCount; ++i) {
        const Edge& e = *active[i];
        if (e.rem == 0) rowSpans[spanCount++] = Span{e.x, e.x};
        int next = winding + e.winding;
        if (winding == 0 && next != 0) runStart = e.x + 1;
        if (winding != 0 && next == 0 && runStart <= e.x) rowSpans[spanCount++] = Span{runStart, e.x};
        winding = next;
    }
    return spanCount;
}

// Where an edge crosses a row, stepped row by row: kept in locals so that the stores of the
// pixels cannot make the compiler reload it. The remainder and its wrapped value are both worked
// out from the last one, so a step waits on one addition and one select.
struct Crossing {
    int64_t x, rem;
    int64_t xStep, remStep, remWrap; // remWrap = remStep - dy

    explicit Crossing(const Edge& e)
        : x(e.x), rem(e.rem), xStep(e.xStep), remStep(e.remStep), remWrap(e.remStep - e.dy) {}
    void step() {
        const int64_t wrapped = rem + remWrap;
        const bool carry = wrapped >= 0;
        rem = carry ? wrapped : rem + remStep;
        x += xStep + carry;
    }
    void copyTo(Edge& e) const {
        e.x = x;
        e.rem = rem;
    }
};

// Four and eight pixels as values, copied to the frame buffer at any alignment: the compiler picks
// the stores the board allows.
typedef uint32_t FourPixels __attribute__((__vector_size__(8)));
typedef uint32_t EightPixels __attribute__((__vector_size__(16)));
template <typename Pixels> inline void storeUnaligned(uint16_t* at, Pixels pixels) {
    __builtin_memcpy(at, &pixels, sizeof pixels);
}

// Runs of count pixels (at least one) from `at` on, in two stores that may overlap chosen by the
// count, which changes by small steps from row to row; long runs go to the row fill.
inline void storeRun(uint16_t* at, size_t count, uint16_t index, EightPixels eight) {
    if (count <= 3) {
        at[0] = index;
        at[count / 2] = index;
        at[count - 1] = index;
    } else if (count <= 8) {
        const FourPixels four = {eight[0], eight[1]};
        storeUnaligned(at, four);
        storeUnaligned(at + count - 4, four);
    } else if (count <= 16) {
        storeUnaligned(at, eight);
        storeUnaligned(at + count - 8, eight);
    } else {
        fillPixels(at, count, index);
    }
}

// Rows row..end-1 crossed by the same two edges of opposite winding and holding no corner: one run
// a row, from the left crossing (its pixel when the edge meets the centre) to the right one,
// handed to store(line, row, from, to) with line the row's start in the frame buffer. The two
// edges swap sides only where they cross, if at all.
template <bool ClipColumns, typename Store>
void fillTwoEdgeRows(const Painter& painter, int64_t row, int64_t end, Edge& ea, Edge& eb, Store store) {
    Crossing a(ea), b(eb);
    bool swapped = false;
    const int64_t x0 = painter.x0, x1 = painter.x1;
    uint16_t* line = pixelAddress(0, static_cast<int>(row));
    for (; row < end; ++row, line += LCD_WIDTH) {
        if (a.x > b.x) {
            const Crossing t = a;
            a = b;
            b = t;
            swapped = !swapped;
        }
        int64_t from = a.x + (a.rem != 0), to = b.x;
        if (from > to && b.rem == 0) from = to;
        if (ClipColumns) {
            if (from < x0) from = x0;
            if (to > x1) to = x1;
        }
        if (from <= to) store(line, row, from, to);
        a.step();
        b.step();
    }
    a.copyTo(swapped ? eb : ea);
    b.copyTo(swapped ? ea : eb);
}

// The rows of a stretch; `inside` when every column the polygon reaches is visible.
void fillTwoEdgeRows(const Painter& painter, int64_t row, int64_t end, Edge& a, Edge& b, bool inside) {
    if (painter.invert) {
        fillTwoEdgeRows<false>(
            painter, row, end, a, b,
            [&painter](uint16_t*, int64_t y, int64_t from, int64_t to) { painter.span(y, from, to); });
        return;
    }
    const uint16_t index = painter.index;
    const uint32_t pair = index | static_cast<uint32_t>(index) << 16;
    const EightPixels eight = {pair, pair, pair, pair};
    auto store = [index, eight](uint16_t* line, int64_t, int64_t from, int64_t to) {
        storeRun(line + from, static_cast<size_t>(to - from + 1), index, eight);
    };
    if (inside)
        fillTwoEdgeRows<false>(painter, row, end, a, b, store);
    else
        fillTwoEdgeRows<true>(painter, row, end, a, b, store);
}

} // namespace

void GUI_FillPolygon(const GUI_POINT* points, int count, int x, int y) {
    Painter painter = foregroundPainter();
    if (!points || count <= 0 || count > GUI_MAX_POLYGON_POINTS || painter.hidden()) return;
    int64_t top = INT64_MAX, bottom = INT64_MIN, left = INT64_MAX, right = INT64_MIN;
    for (int i = 0; i < count; ++i) {
        const Corner p{int64_t{points[i].x} + x, int64_t{points[i].y} + y};
        corners[i] = p;
        if (p.y < top) top = p.y;
        if (p.y > bottom) bottom = p.y;
        if (p.x < left) left = p.x;
        if (p.x > right) right = p.x;
    }
    const bool inside = left >= painter.x0 && right <= painter.x1;
    const int64_t first = top > painter.y0 ? top : painter.y0;
    const int64_t last = bottom < painter.y1 ? bottom : painter.y1;
    if (first > last) return;

    int waitingCount = 0;
    for (int i = 0; i < count; ++i)
        if (setUpEdge(edges[waitingCount], corners[i], corners[i + 1 < count ? i + 1 : 0], first))
            waiting[waitingCount] = &edges[waitingCount], ++waitingCount;
    insertionSort(waiting, waitingCount,
                  [](const Edge* a, const Edge* b) { return a->firstRow > b->firstRow; });
    // A corner that an edge leaves downwards is that edge's first crossing, which lies on the
    // edge and so is filled already; the others, and level edges, need runs of their own.
    int cornerCount = 0;
    for (int i = 0; i < count; ++i) {
        const Corner p = corners[i];
        const int64_t before = corners[i > 0 ? i - 1 : count - 1].y,
                      after = corners[i + 1 < count ? i + 1 : 0].y;
        if (p.y >= first && (after == p.y || (before <= p.y && after <= p.y)))
            cornersByRow[cornerCount++] = i;
    }
    insertionSort(cornersByRow, cornerCount, [](int a, int b) { return corners[a].y > corners[b].y; });

    int activeCount = 0;
    int64_t row = first;
    while (row <= last) {
        // Edges begin and end only on corners' rows and at the first row.
        int kept = 0;
        for (int i = 0; i < activeCount; ++i)
            if (active[i]->endRow > row) active[kept++] = active[i];
        activeCount = kept;
        while (waitingCount > 0 && waiting[waitingCount - 1]->firstRow == row)
            active[activeCount++] = waiting[--waitingCount];
        const int64_t nextCorner = cornerCount > 0 ? corners[cornersByRow[cornerCount - 1]].y : INT64_MAX;
        if (nextCorner != row && activeCount == 2 && active[0]->winding + active[1]->winding == 0) {
            int64_t end = last + 1;
            if (nextCorner < end) end = nextCorner;
            if (waitingCount > 0 && waiting[waitingCount - 1]->firstRow < end)
                end = waiting[waitingCount - 1]->firstRow;
            for (int i = 0; i < 2; ++i)
                if (active[i]->endRow < end) end = active[i]->endRow;
            fillTwoEdgeRows(painter, row, end, *active[0], *active[1], inside);
            row = end;
            continue;
        }

        insertionSort(active, activeCount, [](const Edge* a, const Edge* b) { return a->x < b->x; });
        int spanCount = addCrossingSpans(activeCount);
        for (; cornerCount > 0 && corners[cornersByRow[cornerCount - 1]].y == row; --cornerCount) {
            const int i = cornersByRow[cornerCount - 1];
            const Corner p = corners[i], q = corners[i + 1 < count ? i + 1 : 0];
            rowSpans[spanCount++] =
                q.y == row ? Span{p.x < q.x ? p.x : q.x, p.x < q.x ? q.x : p.x} : Span{p.x, p.x};
        }
        if (spanCount == 1) // a lone corner, as at the bottom of a convex polygon
            painter.span(row, rowSpans[0].a, rowSpans[0].b);
        else
            paintMergedSpans(painter, row, rowSpans, spanCount);
        for (int i = 0; i < activeCount; ++i)
            active[i]->step();
        ++row;
    }
}
