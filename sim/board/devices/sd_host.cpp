/*
 * Reports a command as finished and timed out at once, whatever was sent.
 */
#include "sd_host.h"

#include <cstring>

#include "firmware/board/hal.h"

namespace sim {

uint32_t SdHost::status() const {
    return HAL_SD_RESPONSE_TIMEOUT | HAL_SD_COMMAND_DONE;
}

void SdHost::readBlock(uint8_t* block512) const {
    std::memset(block512, 0xFF, 512);
}

} // namespace sim
