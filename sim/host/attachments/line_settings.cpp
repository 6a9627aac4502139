// termios2 (TCGETS2/TCSETS2) carries the rates as numbers, also those a serial library sets
// with BOTHER; its header clashes with <termios.h>, so it lives alone in this file.
#include "line_settings.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace sim {

bool readTerminalLine(int fd, LineSettings& out) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0 || t.c_ospeed == 0) return false;
    out.baud = t.c_ospeed;
    out.flow = (t.c_iflag & IXON) != 0;
    return true;
}

bool writeTerminalLine(int fd, const LineSettings& settings) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = t.c_ispeed = settings.baud;
    if (settings.flow)
        t.c_iflag |= IXON | IXOFF;
    else
        t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    return ioctl(fd, TCSETS2, &t) == 0;
}

} // namespace sim
