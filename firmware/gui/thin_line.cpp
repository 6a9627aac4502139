// Walks only the visible stretch of the main axis; the starting point there is found exactly,
// so a clipped line sets the same pixels as the whole one would.
#include "firmware/gui/thin_line.h"

#include "firmware/gui/line_style.h"
#include "firmware/gui/wide_math.h"

namespace {

int64_t absolute(int64_t v) {
    return v < 0 ? -v : v;
}

// The other coordinate b along the main axis a: b(a) = b0 + floor((2 (a - a0) db + da) / (2 da)),
// the nearest pixel with halves rounded up, stepped with an exact remainder.
struct Walk {
    int64_t b, rem, twoDa, twoDb;

    void next() {
        rem += twoDb;
        if (rem >= twoDa) {
            rem -= twoDa;
            ++b;
        } else if (rem < 0) {
            rem += twoDa;
            --b;
        }
    }
};

// Collects the pixels of a shallow line into row runs.
struct RunWriter {
    const Painter& painter;
    bool open = false;
    int64_t row = 0, first = 0, last = 0;

    void add(int64_t x, int64_t y) {
        if (open && y == row && x == last + 1) {
            last = x;
            return;
        }
        flush();
        open = true;
        row = y;
        first = last = x;
    }
    void flush() {
        if (open) painter.span(row, first, last);
        open = false;
    }
};

} // namespace

void drawThinLine(const Painter& painter, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int style) {
    if (painter.hidden()) return;
    const bool steep = absolute(y1 - y0) > absolute(x1 - x0);
    // Main axis a, other axis b; the pattern keeps the caller's direction.
    int64_t a0 = steep ? y0 : x0, b0 = steep ? x0 : y0;
    int64_t a1 = steep ? y1 : x1, b1 = steep ? x1 : y1;
    const int64_t patternStart = a0;
    if (a1 < a0) {
        int64_t t = a0;
        a0 = a1;
        a1 = t;
        t = b0;
        b0 = b1;
        b1 = t;
    }
    const int64_t aLo = steep ? painter.y0 : painter.x0, aHi = steep ? painter.y1 : painter.x1;
    const int64_t bLo = steep ? painter.x0 : painter.y0, bHi = steep ? painter.x1 : painter.y1;
    const int64_t first = a0 > aLo ? a0 : aLo;
    const int64_t last = a1 < aHi ? a1 : aHi;
    if (first > last) return;

    const int64_t da = a1 - a0, db = b1 - b0;
    Walk walk{b0, 0, 2 * da, 2 * db};
    if (da > 0) {
        FloorQuotient start = floorMulAddDiv(2 * (first - a0), db, da, 2 * da);
        walk.b += start.quot;
        walk.rem = start.rem;
    }
    auto leaving = [&] { return db >= 0 ? walk.b > bHi : walk.b < bLo; };

    if (lineStyleIsSolid(style) && !painter.invertOnce) {
        // The common case: plain stores, the painter's box applied above and here.
        for (int64_t a = first; a <= last && !leaving(); ++a, walk.next()) {
            if (walk.b < bLo || walk.b > bHi) continue;
            uint16_t* pixel = steep ? pixelAddress(static_cast<int>(walk.b), static_cast<int>(a))
                                    : pixelAddress(static_cast<int>(a), static_cast<int>(walk.b));
            *pixel = painter.invert ? static_cast<uint16_t>(*pixel ^ 0xFFFF) : painter.index;
        }
        return;
    }
    RunWriter runs{painter};
    for (int64_t a = first; a <= last && !leaving(); ++a, walk.next()) {
        if (walk.b < bLo || walk.b > bHi) continue;
        if (!lineStyleDraws(style, static_cast<uint64_t>(absolute(a - patternStart)))) continue;
        if (steep)
            painter.pixel(walk.b, a);
        else
            runs.add(a, walk.b);
    }
    runs.flush();
}
