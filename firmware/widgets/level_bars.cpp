/*
 * Draws a value as a bar of coloured zones over a background. A bar is set up, then given its
 * zones, then shown, and the later calls refuse a bar that is not ready. Zones hold their ends as
 * pixel offsets from the filling edge, kept in the order added and drawn last to first, so they
 * have to be added from the highest end down.
 */
#include "level_bars.h"

#include <cstring>
#include <utility>

#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/graphics/shape_commands.h"

LevelBar LevelBars[LEVEL_BAR_COUNT];

namespace {

// All zeroes means barState 0, which the add and show calls refuse.
void resetLevelBars() {
    std::memset(LevelBars, 0, sizeof LevelBars);
}

// A result of -2 is taken as the full bar; others pass through.
int32_t offsetOf(const ChartScale& scale, int32_t value) {
    const int32_t p = ZQ_Chart_value_to_pixel(scale, value);
    return p == -2 ? scale.length : p;
}

// Offsets a..b from the filling edge, in one colour.
void fillSegment(const ChartScale& s, int32_t a, int32_t b, GUI_COLOR color) {
    if (a > b) return;
    int64_t x0 = s.sx0, y0 = s.sy0, x1 = s.sx1, y1 = s.sy1;
    const bool flipped = scaleFlipped(s);
    if (s.horizontal) {
        x0 = flipped ? int64_t{s.sx1} - b : int64_t{s.sx0} + a;
        x1 = flipped ? int64_t{s.sx1} - a : int64_t{s.sx0} + b;
    } else {
        // An unflipped vertical bar fills from the bottom: with sy1 at 200, offsets 0 to 49 are
        // rows 151 to 200.
        y0 = flipped ? int64_t{s.sy0} + a : int64_t{s.sy1} - b;
        y1 = flipped ? int64_t{s.sy0} + b : int64_t{s.sy1} - a;
    }
    const GUI_COLOR previous = GUI_SetColor(color);
    GUIDEMO_DrawRect(RECT_FILLED, saturateToInt(x0), saturateToInt(y0), saturateToInt(x1), saturateToInt(y1));
    GUI_SetColor(previous);
}

} // namespace

void ZQ_LevelBar_Init() {
    resetLevelBars();
    linkScreenClearReset(resetLevelBars);
}

int ZQ_LevelBar_Setup(uint8_t n, int32_t horizontal, int32_t flip, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, int32_t min, GUI_COLOR background) {
    if (n >= LEVEL_BAR_COUNT) return 0;
    LevelBar& bar = LevelBars[n];
    bar.zones = 0;
    bar.barState = 1;
    // Ordered corners keep every offset of the bar between 0 and its length, inside the rectangle.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (!ZQ_Chart_Common(bar.scale, x0, y0, x1, y1, horizontal, flip, 0, min,
                         static_cast<int32_t>(background))) {
        bar.barState = 0;
        return 0;
    }
    return 1;
}

int ZQ_LevelBar_Add_Color(uint8_t n, GUI_COLOR color, int32_t value) {
    if (n >= LEVEL_BAR_COUNT) return 0;
    LevelBar& bar = LevelBars[n];
    if (bar.barState != 1 || bar.zones >= LEVEL_BAR_ZONES) return 0;
    if (value < bar.scale.vmin || (bar.zones > 0 && value > bar.scale.vmax)) return 0;
    // The first zone fixes the top of the scale, and must do so before offsetOf converts with it.
    if (bar.zones == 0) bar.scale.vmax = value;
    bar.zoneColor[bar.zones] = color;
    bar.zoneEnd[bar.zones] = offsetOf(bar.scale, value);
    ++bar.zones;
    return 1;
}

int ZQ_LevelBar_Show(uint8_t n, int32_t value) {
    if (n >= LEVEL_BAR_COUNT) return 0;
    const LevelBar& bar = LevelBars[n];
    if (bar.barState != 1 || bar.zones == 0) return 0;
    const ChartScale& s = bar.scale;
    const int32_t p = offsetOf(s, value);
    // With zone ends 100, 80 and 50 and the value at offset 70, the last zone fills 0 to 50 and
    // the middle one 51 to 70, then the loop stops and the background takes 71 onwards.
    int32_t start = 0;
    for (int k = bar.zones - 1; k >= 0; --k) {
        const int32_t end = bar.zoneEnd[k] < p ? bar.zoneEnd[k] : p;
        fillSegment(s, start, end, bar.zoneColor[k]);
        start = end + 1;
        if (start > p) break;
    }
    // Offsets run from 0 to length inclusive: the edge row belongs to the remainder as well.
    if (start <= s.length) fillSegment(s, start, s.length, static_cast<GUI_COLOR>(s.extra));
    return 1;
}
