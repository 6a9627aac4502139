#include "hot_spots.h"

#include "firmware/macros/macro_arguments.h"
#include "firmware/touch/touch_events.h"
#include "firmware/touch/widget_links.h"

HotSpot TouchHotSpots[HOT_SPOT_COUNT];

int ZQ_SearchHotSpot(int32_t x, int32_t y) {
    if (x == -1 || y == -1) return NO_SPOT;
    for (int n = 0; n < HOT_SPOT_COUNT; ++n) {
        const HotSpot& spot = TouchHotSpots[n];
        if (spot.type < SPOT_DISABLED && x >= spot.left && x <= spot.right && y >= spot.top &&
            y <= spot.bottom)
            return n;
    }
    return NO_SPOT;
}

int ZQ_Touch_HotSpot_Unset(int n) {
    if (!isSpotIndex(n)) return 0;
    HotSpot& spot = TouchHotSpots[n];
    spot.type = SPOT_FREE;
    spot.left = spot.top = spot.right = spot.bottom = 0;
    spot.pressMacro = spot.releaseMacro = 0;
    // `beep` and `quietRepeat` outlive the record: a later definition may rely on them.
    spot.options &= OPT_BEEP | OPT_QUIET_REPEAT;
    spot.status = 0;
    const unsigned area = static_cast<unsigned>(n);
    releaseMacroArgs(area, true);
    releaseMacroArgs(area, false);
    freeLinearSliderOn(n);
    return 1;
}

void ZQ_Touch_HotSpot_Clear() {
    for (int n = 0; n < HOT_SPOT_COUNT; ++n)
        ZQ_Touch_HotSpot_Unset(n);
}

int buttonDisable(int n) {
    if (!isSpotIndex(n)) return 0;
    HotSpot& spot = TouchHotSpots[n];
    if (spot.type >= SPOT_INVERT && spot.type < SPOT_DISABLED) spot.type += SPOT_DISABLED;
    return 1;
}

int buttonReEnable(int n, bool silent) {
    if (!isSpotIndex(n)) return 0;
    HotSpot& spot = TouchHotSpots[n];
    if (spot.type >= SPOT_DISABLED && spot.type < SPOT_DISABLED + SPOT_DISABLED) spot.type -= SPOT_DISABLED;
    if (!silent && spot.type == SPOT_MOMENTARY) updateSpot(TOUCH_RELEASE, n, false, 0, 0, true);
    if (!silent && spot.type == SPOT_TOGGLE) redrawToggle(n);
    return 1;
}
