// The rectangles in which two frames of the panel differ: what a screen update has to carry.
#pragma once

#include <cstdint>
#include <vector>

namespace sim::web {

struct Rect {
    unsigned x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// The rectangles that together cover every pixel in which `after` differs from `before` (frames
// of width x height 5-6-5 pixels, row after row): few of them, not overlapping, without covering
// much that did not change.
std::vector<Rect> changedRects(const uint16_t* before, const uint16_t* after, unsigned width,
                               unsigned height);

} // namespace sim::web
