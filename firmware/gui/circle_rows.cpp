/*
 * Turns a circle's size and pen into the pixel runs of each row, using integers only. makeRing
 * reduces the shape to squared-distance limits, and RingRows steps two DiscRows down the rows to
 * compare their half widths. Rows must be taken in order, reading runs before each next.
 */
#include "firmware/gui/circle_rows.h"

#include "firmware/gui/wide_math.h"

int64_t discLimit(int64_t diameter) {
    if (diameter < 0) return -1;
    int64_t k = diameter / 2;
    // Diameter 7 has k = 3 and gives 12, the whole part of 3.5² = 12.25.
    return diameter % 2 == 0 ? k * k : k * k + k; // (k + 1/2)² = k² + k + 1/4
}

int64_t discHalfWidth(int64_t limit, int64_t dy) {
    if (limit < 0) return -1;
    uint64_t m = dy < 0 ? 0 - static_cast<uint64_t>(dy) : static_cast<uint64_t>(dy);
    // Past this check m * m fits in 64 bits.
    if (m > 0xFFFFFFFFu) return -1; // limit is below 2^63
    uint64_t square = m * m;
    if (square > static_cast<uint64_t>(limit)) return -1;
    return static_cast<int64_t>(isqrt64(static_cast<uint64_t>(limit) - square));
}

Ring makeRing(int64_t r, int pen) {
    Ring ring;
    if (pen <= 1) {
        ring.outer = discLimit(2 * r + 1);
        ring.inner = -1;
        ring.edgeOnly = true;
    } else {
        ring.outer = discLimit(2 * r + pen);
        // With r = 5 and pen 3 the limits are 42 and 12, so a pixel is kept when 12 < dx² + dy² <=
        // 42.
        ring.inner = 2 * r - pen > 0 ? discLimit(2 * r - pen) : -1;
        ring.edgeOnly = false;
    }
    ring.reach = ring.outer < 0 ? -1 : static_cast<int64_t>(isqrt64(static_cast<uint64_t>(ring.outer)));
    return ring;
}

RingRows::RingRows(const Ring& ring, int64_t dy)
    : edgeOnly_(ring.edgeOnly), outer_(ring.outer, ring.edgeOnly ? dy + 1 : dy), inner_(ring.inner, dy) {
    if (edgeOnly_) {
        above_ = discHalfWidth(ring.outer, dy - 1);
        current_ = discHalfWidth(ring.outer, dy);
    }
}

void RingRows::next() {
    if (edgeOnly_) {
        // The order matters: outer_ already stands on the row below, so its half width is taken
        // before it advances.
        above_ = current_;
        current_ = outer_.half();
    } else {
        inner_.next();
    }
    outer_.next();
}

int RingRows::runs(int64_t out[2][2]) const {
    int64_t outer;
    int64_t start; // first offset of the right-hand run
    if (edgeOnly_) {
        // Pixels on the far end of the row, and those whose neighbour above or below is outside.
        outer = current_;
        if (outer < 0) return 0;
        const int64_t below = outer_.half();
        const int64_t covered = above_ < below ? above_ : below;
        // Capping at outer keeps the end pixel even when both neighbours cover the row.
        start = covered + 1 < outer ? covered + 1 : outer;
    } else {
        outer = outer_.half();
        if (outer < 0) return 0;
        start = inner_.half() + 1;
        if (start > outer) return 0;
    }
    // One run here, so the centre offset is not listed twice.
    if (start <= 0) {
        out[0][0] = -outer;
        out[0][1] = outer;
        return 1;
    }
    out[0][0] = -outer;
    out[0][1] = -start;
    out[1][0] = start;
    out[1][1] = outer;
    return 2;
}
