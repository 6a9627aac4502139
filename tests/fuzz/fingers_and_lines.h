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
#include "firmware/board/interrupt.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/core/startup.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/serial/binary_mode.h"
#include "firmware/touch/touch_sensing.h"
#include "sim/board/board.h"
#include "tests/fuzz/fuzz_storage.h"
#include "tests/unit/touch_on_pixels.h"

namespace fuzz {

inline void runFor(sim::Board& board, unsigned ms) {
    const sim::Time until = board.now() + ms * sim::NS_PER_MS;
    while (board.now() < until)
        if (!mainLoopPass()) hal_idle();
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

// One input of a touch fuzzer, whole: a board brought up through the graphics library, the
// harness's image loaded, the fingers published on pixels, byte 0 handed to `applyFlags`, then
// the fingers and lines of the rest, all within a budget of virtual time.
inline int runTouchInput(const uint8_t* data, size_t size, void (*loadImage)(), void (*applyFlags)(uint8_t)) {
    struct BudgetSpent {};
    constexpr sim::Time STARTUP_BUDGET = 500 * sim::NS_PER_MS;
    constexpr sim::Time BUDGET = 60 * sim::NS_PER_MS;
    constexpr size_t MAX_INPUT = 1 << 14;
    if (size < 1 || size > MAX_INPUT) return 0;
    sim::BoardStorage& storage = boardStorage();
    std::memset(storage.eeprom, 0xFF, sim::EEPROM_SIZE);
    sim::Board board({0, irq_handler, storage});
    board.setLimit(STARTUP_BUDGET);
    board.yieldHook = [] { throw BudgetSpent{}; };
    // What an input that ran out of time left behind.
    macroDepth = 0;
    macroQueued = 0;
    try {
        startUpThrough(StartupStep::Library);
        board.setLimit(board.now() + BUDGET);
        loadImage();
        test_touch::touchOnPixels();
        applyFlags(data[0]);
        runFingersAndLines(board, data + 1, data + size);
    } catch (const BudgetSpent&) {
    }
    binaryResponses = 0;
    return 0;
}

} // namespace fuzz
