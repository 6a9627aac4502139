// The input of the touch fuzzers: command lines of any bytes mixed with fingers put down, moved
// and lifted anywhere (the screen and beyond it), each followed by the main loop polling for a
// while.
//
// Records are separated by '\n'. A record that starts with 0xFF is a finger: the next byte gives
// the pen (bit 0) and the milliseconds the main loop then runs (bits 1-7, times 4), then x and y,
// each as two bytes, low first; the next record follows at once. Any other record is a command
// line up to its '\n', cut to 127 characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "firmware/board/hal.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/touch/touch_sensing.h"
#include "sim/board/board.h"

namespace fuzz {

inline void runFor(sim::Board& board, unsigned ms) {
    const sim::Time until = board.now() + ms * sim::NS_PER_MS;
    while (board.now() < until)
        if (!mainLoopPass()) hal_idle();
}

// The whole screen is the panel, one raw unit a pixel, and the input's fingers stay published.
inline void fingersOnPixels() {
    enableTouch(0);
    xyPhysMinMax[0] = 0;
    xyPhysMinMax[1] = 799;
    xyPhysMinMax[2] = 0;
    xyPhysMinMax[3] = 479;
}

inline void runFingersAndLines(sim::Board& board, const uint8_t* p, const uint8_t* end) {
    constexpr unsigned char FINGER = 0xFF;
    constexpr size_t FINGER_BYTES = 6;
    while (p < end) {
        if (*p == FINGER && static_cast<size_t>(end - p) >= FINGER_BYTES) {
            if (p[1] & 1)
                ZQ_Touch_Set_State(1, p[2] | p[3] << 8, p[4] | p[5] << 8);
            else
                ZQ_Touch_Set_State(0, -1, -1);
            runFor(board, (p[1] >> 1) * 4u);
            p += FINGER_BYTES;
            continue;
        }
        const uint8_t* stop = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!stop) stop = end;
        char line[128];
        const size_t length = static_cast<size_t>(stop - p) < 127 ? static_cast<size_t>(stop - p) : 127;
        std::memcpy(line, p, length);
        line[length] = 0;
        parse_command(line);
        p = stop + (stop < end ? 1 : 0);
    }
    runFor(board, 5);
}

} // namespace fuzz
