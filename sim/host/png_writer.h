// Screenshots: the panel as an 800x480 RGB PNG file.
#pragma once

#include <string>

#include "board_link.h"

namespace sim {

// Writes the frame as the panel shows it (black when the LCD controller is not running or the
// panel is not lit). False with `error` set when the file cannot be written.
bool writePng(const std::string& path, const Frame& frame, std::string& error);

} // namespace sim
