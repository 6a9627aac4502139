/*
 * Walks the firmware's hot spot table and turns each entry in use into a TouchArea whose index is
 * the entry's place in that table. Rectangle and disabled state come from the entry itself, the
 * kind from the button and slider tables that refer to it.
 */
#include "firmware_touch_areas.h"

#include "firmware/touch/hot_spots.h"
#include "firmware/widgets/buttons.h"
#include "firmware/widgets/circular_sliders.h"
#include "firmware/widgets/sliders.h"

namespace sim {

namespace {

bool isButton(int spot) {
    if (spot >= BUTTON_COUNT) return false;
    const ButtonPicture& up = buttonInfo[spot].picture[0];
    return up.entry != nullptr || up.builtIn != nullptr;
}

} // namespace

std::vector<TouchArea> firmwareTouchAreas() {
    std::vector<TouchArea> areas;
    for (int i = 0; i < HOT_SPOT_COUNT; ++i) {
        const HotSpot& s = TouchHotSpots[i];
        if (s.type >= SPOT_FREE) continue;
        TouchArea a;
        a.index = static_cast<uint16_t>(i);
        // Free entries were skipped above, so this means SPOT_DISABLED up to just below SPOT_FREE.
        a.disabled = s.type >= SPOT_DISABLED;
        a.left = s.left;
        a.top = s.top;
        a.right = s.right;
        a.bottom = s.bottom;
        if (isButton(i)) a.kind = TouchAreaKind::Button;
        // The last match wins: a slider replaces Button, a circular slider replaces both.
        for (int k = 0; k < SLIDER_COUNT; ++k)
            if (sliders[k].spot == i) a.kind = TouchAreaKind::Slider, a.slider = static_cast<uint8_t>(k);
        for (int k = 0; k < CIRC_SLIDER_COUNT; ++k)
            if (circSliders[k].spot == i) a.kind = TouchAreaKind::Knob, a.slider = static_cast<uint8_t>(k);
        areas.push_back(a);
    }
    return areas;
}

} // namespace sim
