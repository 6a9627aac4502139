// Screenshots: the panel as an 800x480 RGB PNG file.
#pragma once

#include <string>

#include "board_link.h"

namespace sim {

// The 8-bit value of a 565 field: v * 255 / max, truncated.
constexpr uint8_t widenField(unsigned v, unsigned max) {
    return static_cast<uint8_t>(v * 255 / max);
}

// Writes the frame (black when the LCD controller is not running). False with `error` set
// when the file cannot be written.
bool writePng(const std::string& path, const Frame& frame, std::string& error);

} // namespace sim
