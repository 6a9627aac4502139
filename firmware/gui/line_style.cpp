// The patterns, as bit masks read from bit 0: dash 6 on 4 off, dot 1 on 2 off, dash-dot
// 6 on 3 off 1 on 3 off, dash-dot-dot the same with a second dot.
#include "firmware/gui/line_style.h"

#include "firmware/gui/gui.h"

namespace {

struct Pattern {
    uint32_t mask;
    uint32_t period;
};

constexpr uint32_t onRun(int first, int length) {
    return ((1u << length) - 1) << first;
}

constexpr Pattern PATTERNS[] = {
    {onRun(0, 6), 10},                              // GUI_LS_DASH
    {onRun(0, 1), 3},                               // GUI_LS_DOT
    {onRun(0, 6) | onRun(9, 1), 13},                // GUI_LS_DASHDOT
    {onRun(0, 6) | onRun(9, 1) | onRun(13, 1), 17}, // GUI_LS_DASHDOTDOT
};

} // namespace

bool lineStyleIsSolid(int style) {
    return style < GUI_LS_DASH || style > GUI_LS_DASHDOTDOT;
}

bool lineStyleDraws(int style, uint64_t step) {
    if (lineStyleIsSolid(style)) return true;
    const Pattern& pattern = PATTERNS[style - GUI_LS_DASH];
    return (pattern.mask >> (step % pattern.period)) & 1;
}
