#include "sim/host/web/rect_diff.h"

namespace sim::web {

std::vector<Rect> changedRects(const uint16_t*, const uint16_t*, unsigned, unsigned) {
    return {};
}

} // namespace sim::web
