// Stored calibration points of a panel mounted the other way round: both axes run downwards.
// With the banner off, as the screen tests want.
#pragma once

#include "firmware/common/settings_record.h"

namespace test_calibration {

inline void mirroredPoints(EepromRecord& r) {
    r.bannerOff = MARKER_ON;
    r.XLOG0 = 20;
    r.XLOG1 = 779;
    r.XPHY0 = 900;
    r.XPHY1 = 100;
    r.YLOG0 = 459;
    r.YLOG1 = 20;
    r.YPHY0 = 80;
    r.YPHY1 = 950;
}

} // namespace test_calibration
