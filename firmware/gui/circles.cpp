// Circles and filled circles; only the rows on screen are visited, so any radius is quick.
#include "firmware/gui/circle_rows.h"
#include "firmware/gui/context.h"
#include "firmware/gui/raster.h"

namespace {

// Discs up to this radius whose rows lie whole inside the visible columns are stored here row by
// row; their rows stay short of the long-run fill.
constexpr int SMALL_DISC = 127;

// One row of a small disc: 2 h + 1 pixels about `centre`. Whatever the row's alignment that is one
// odd pixel and h whole words. The words go in a few stores that may overlap, chosen by h, which
// changes by small steps from one row to the next.
inline void discRow(uint16_t* centre, int h, uint16_t index, uint32_t pair, PixelPairs4 four) {
    uint16_t* const at = centre - h;
    const size_t lead = pixelsBeforeWord(at);
    at[lead ? 0 : 2 * h] = index;
    PixelPair* const out = reinterpret_cast<PixelPair*>(at + lead);
    auto put4 = [four](PixelPair* to) { *reinterpret_cast<PixelPairs4*>(to) = four; };
    if (h < 4) {
        if (h >= 2) {
            const PixelPairs2 two = {pair, pair};
            *reinterpret_cast<PixelPairs2*>(out) = two;
            *reinterpret_cast<PixelPairs2*>(out + h - 2) = two;
        } else if (h == 1) {
            *out = pair;
        }
    } else if (h <= 8) {
        put4(out);
        put4(out + h - 4);
    } else if (h <= 16) {
        put4(out);
        put4(out + 4);
        put4(out + h - 8);
        put4(out + h - 4);
    } else {
        for (PixelPair *to = out, *const stop = out + h - 8; to < stop; to += 8) {
            put4(to);
            put4(to + 4);
        }
        put4(out + h - 8);
        put4(out + h - 4);
    }
}

// The half widths come from stepping out from the centre row, where the half width is r
// (r² + r is the disc's limit, below (r + 1)²): no square root, a few additions a row.
void smallDisc(const Painter& painter, int x0, int64_t cy, int r) {
    int64_t top = cy - r, bottom = cy + r;
    if (top < painter.y0) top = painter.y0;
    if (bottom > painter.y1) bottom = painter.y1;
    if (top > bottom) return;
    const int64_t mFar = cy - top > bottom - cy ? cy - top : bottom - cy;
    uint8_t halves[SMALL_DISC + 1];
    halves[0] = static_cast<uint8_t>(r);
    for (int m = 1, h = r, rest = r; m <= mFar; ++m) { // rest = r² + r - m² - h²
        rest -= 2 * m - 1;
        while (rest < 0) {
            --h;
            rest += 2 * h + 1;
        }
        halves[m] = static_cast<uint8_t>(h);
    }
    const uint16_t index = painter.index;
    const uint32_t pair = index | static_cast<uint32_t>(index) << 16;
    const PixelPairs4 four = {pair, pair, pair, pair};
    uint16_t* row = pixelAddress(x0, static_cast<int>(top));
    for (int64_t y = top; y <= bottom; ++y, row += LCD_WIDTH)
        discRow(row, halves[y < cy ? cy - y : y - cy], index, pair, four);
}

} // namespace

void GUI_FillCircle(int x0, int y0, int r) {
    Painter painter = foregroundPainter();
    if (r < 0 || painter.hidden()) return;
    if (r <= SMALL_DISC && !painter.invert && int64_t{x0} - r >= painter.x0 &&
        int64_t{x0} + r <= painter.x1) {
        smallDisc(painter, x0, y0, r);
        return;
    }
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
