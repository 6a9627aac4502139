// Each visible row is one run, worked out from the row's distance to the segment, so a wide line
// costs its rows and row fills whatever its length.
#include "firmware/gui/thick_line.h"

#include <cmath>

#include "firmware/gui/line_style.h"

namespace {

// A segment swept by a disc of diameter `pen`. Pixel (x, y) is sampled at (x - shift, y - shift).
struct Capsule {
    double x0, y0, x1, y1;
    double dx, dy, length;
    double inverseDx, inverseDy; // 0 for a zero component: rows multiply, they never divide
    double radius;
    double shift;
    int pen;
};

constexpr double EDGE = 1e-9; // pixel centres exactly on the edge belong to the line

struct Interval {
    double lo = INFINITY;
    double hi = -INFINITY;

    bool empty() const { return lo > hi; }
    void join(double a, double b) {
        if (a < lo) lo = a;
        if (b > hi) hi = b;
    }
    void meet(double a, double b) {
        if (a > lo) lo = a;
        if (b < hi) hi = b;
    }
};

// The u with low <= slope * u + offset <= high.
Interval solve(double slope, double inverseSlope, double offset, double low, double high) {
    Interval result;
    if (slope == 0) {
        if (offset >= low - EDGE && offset <= high + EDGE) result = Interval{-INFINITY, INFINITY};
        return result;
    }
    double a = (low - offset) * inverseSlope, b = (high - offset) * inverseSlope;
    return a < b ? Interval{a, b} : Interval{b, a};
}

int64_t clampToInt(double v, int64_t lo, int64_t hi) {
    if (!(v >= static_cast<double>(lo))) return lo;
    if (v > static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(v);
}

Capsule makeCapsule(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int pen) {
    Capsule c;
    c.x0 = static_cast<double>(x0);
    c.y0 = static_cast<double>(y0);
    c.x1 = static_cast<double>(x1);
    c.y1 = static_cast<double>(y1);
    c.dx = c.x1 - c.x0;
    c.dy = c.y1 - c.y0;
    c.length = std::sqrt(c.dx * c.dx + c.dy * c.dy);
    c.inverseDx = c.dx == 0 ? 0 : 1 / c.dx;
    c.inverseDy = c.dy == 0 ? 0 : 1 / c.dy;
    c.pen = pen;
    c.radius = pen / 2.0;
    c.shift = (pen % 2 == 0) ? 0.5 : 0.0;
    return c;
}

// Rows the capsule may touch, limited to the painter's rows; false when none.
bool capsuleRows(const Capsule& c, const Painter& painter, int64_t& first, int64_t& last) {
    double top = (c.y0 < c.y1 ? c.y0 : c.y1) - c.radius + c.shift;
    double bottom = (c.y0 > c.y1 ? c.y0 : c.y1) + c.radius + c.shift;
    first = clampToInt(std::ceil(top - EDGE), painter.y0, painter.y1 + 1);
    last = clampToInt(std::floor(bottom + EDGE), painter.y0 - 1, painter.y1);
    return first <= last;
}

// The pixels of row y inside the capsule (with round ends, or cut square at the end points
// without them), limited to the painter's columns; false when none. A convex shape meets a row
// in one run.
bool capsuleRow(const Capsule& c, const Painter& painter, int64_t y, bool roundEnds, int64_t& xa,
                int64_t& xb) {
    const double sampleY = static_cast<double>(y) - c.shift;
    const double r = c.radius;
    Interval run;
    if (roundEnds || c.length == 0) {
        const double ends[2][2] = {{c.x0, c.y0}, {c.x1, c.y1}};
        for (const auto& end : ends) {
            double t = sampleY - end[1];
            if (t * t <= r * r) {
                double half = std::sqrt(r * r - t * t);
                run.join(end[0] - half, end[0] + half);
            }
        }
    }
    if (c.length > 0) {
        // u = sample x - x0, v = sample y - y0: along the segment and within r of its line.
        const double v = sampleY - c.y0;
        Interval band = solve(c.dx, c.inverseDx, v * c.dy, 0, c.length * c.length);
        Interval across = solve(c.dy, c.inverseDy, -v * c.dx, -r * c.length, r * c.length);
        band.meet(across.lo, across.hi);
        if (!band.empty()) run.join(c.x0 + band.lo, c.x0 + band.hi);
    }
    if (run.empty()) return false;
    xa = clampToInt(std::ceil(run.lo + c.shift - EDGE), painter.x0, painter.x1 + 1);
    xb = clampToInt(std::floor(run.hi + c.shift + EDGE), painter.x0 - 1, painter.x1);
    return xa <= xb;
}

// Row y of a patterned line, pixel by pixel: which pen-width step of the line each one is on.
void patternedRow(const Capsule& c, const Painter& painter, int64_t y, int style) {
    int64_t xa, xb;
    if (!capsuleRow(c, painter, y, false, xa, xb)) return;
    const double v = static_cast<double>(y) - c.shift - c.y0;
    int64_t runStart = 0;
    bool inRun = false;
    for (int64_t x = xa; x <= xb; ++x) {
        double u = static_cast<double>(x) - c.shift - c.x0;
        double along = (u * c.dx + v * c.dy) / c.length;
        uint64_t step = along > 0 ? static_cast<uint64_t>(along / c.pen) : 0;
        bool draws = lineStyleDraws(style, step);
        if (draws && !inRun) runStart = x;
        if (!draws && inRun) painter.span(y, runStart, x - 1);
        inRun = draws;
    }
    if (inRun) painter.span(y, runStart, xb);
}

} // namespace

void drawThickLine(const Painter& painter, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int pen,
                   int style) {
    if (painter.hidden()) return;
    Capsule c = makeCapsule(x0, y0, x1, y1, pen);
    int64_t first, last;
    if (!capsuleRows(c, painter, first, last)) return;
    const bool solid = lineStyleIsSolid(style) || c.length == 0;
    for (int64_t y = first; y <= last; ++y) {
        if (!solid) {
            patternedRow(c, painter, y, style);
            continue;
        }
        int64_t xa, xb;
        if (capsuleRow(c, painter, y, true, xa, xb)) painter.span(y, xa, xb);
    }
}
