// The serial settings a host program gives its end of the line, and how they are read from and
// written to a terminal device the way serial libraries set them (termios).
#pragma once

#include <cstdint>

namespace sim {

struct LineSettings {
    uint32_t baud = 115200; // bit/s, both ways
    bool flow = true;       // the host honours XON/XOFF from the controller
    bool operator==(const LineSettings&) const = default;
};

// The output rate and XON/XOFF flag (IXON) of the terminal behind `fd`, read as termios2 so
// that any rate is seen as its number. False when they cannot be read or the rate is 0 (the
// client hangs up the line; the last rate stays).
bool readTerminalLine(int fd, LineSettings& out);
// Sets both rates and IXON/IXOFF of the terminal behind `fd`, leaving the other flags alone.
bool writeTerminalLine(int fd, const LineSettings& settings);

} // namespace sim
