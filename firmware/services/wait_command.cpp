#include "wait_command.h"

#include <cstdio>

#include "firmware/board/hal.h"
#include "firmware/board/timer.h"
#include "firmware/common/settings_record.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/touch/touch_events.h"

namespace {
constexpr char ESC = 0x1B;

// A host cuts a long wait short with a line that starts with ESC; the line stays for the
// main loop. On a shared RS-485 line nobody may cut it short.
bool escapeLineWaiting() {
    return !rs485ModeOn() && rxGotLine != 0 && peekChar() == ESC;
}
} // namespace

unsigned CmdWait(char* line) {
    unsigned ms = 0;
    if (std::sscanf(line, WAIT_FORMAT, &ms) != 1) return 0;
    gpTimer = ms;
    while (gpTimer != 0) {
        handle_touch(); // touches are served through long waits
        if (escapeLineWaiting()) break;
        hal_idle();
    }
    return 1;
}
