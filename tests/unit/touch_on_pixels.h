// The sampler parked and the whole screen the panel, one raw unit a pixel: a test or a fuzzer
// then publishes touches itself with ZQ_Touch_Set_State, at screen coordinates.
#pragma once

#include "firmware/touch/touch_sensing.h"

namespace test_touch {

inline void touchOnPixels() {
    enableTouch(0);
    xyPhysMinMax[0] = 0;
    xyPhysMinMax[1] = 799;
    xyPhysMinMax[2] = 0;
    xyPhysMinMax[3] = 479;
}

} // namespace test_touch
