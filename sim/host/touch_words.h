// The words by which a script or the command line names the touch panel's mountings and the
// finger's pressures.
#pragma once

#include <cstdint>
#include <string_view>

#include "sim/board/devices/touch_controller.h"

namespace sim {

constexpr const char* TOUCH_MOUNT_WORDS = "normal, swapped, mirror-x or mirror-y";
constexpr const char* FINGER_PRESSURE_WORDS = "light, normal or heavy";

bool parseTouchMount(std::string_view word, TouchMount& mount);
bool parseFingerPressure(std::string_view word, uint32_t& pressure);

} // namespace sim
