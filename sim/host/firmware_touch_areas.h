// The touch areas read straight out of the firmware's tables, as a debugger attached to the board
// would read them: the board process answers the overlay's questions with it.
#pragma once

#include <vector>

#include "sim/board/touch_areas.h"

namespace sim {

std::vector<TouchArea> firmwareTouchAreas();

} // namespace sim
