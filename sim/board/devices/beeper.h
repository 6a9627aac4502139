// The beeper: the tone the firmware last set up and whether it sounds.
#pragma once

#include <cstdint>

namespace sim {

struct Beeper {
    uint32_t frequency = 0;
    bool sounding = false;
    uint8_t volume = 0;
};

} // namespace sim
