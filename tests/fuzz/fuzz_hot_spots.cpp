// Hot-spot and touch command lines of any bytes, mixed with fingers put down, moved and lifted
// anywhere (the screen and beyond it), and polled by the main loop for a while, with reports in
// text or binary and with touch macros that redefine, disable and clear the spots under the
// finger. No crash, no hang, no access outside a buffer.
//
// Input layout: byte 0: bit 0 binary replies, bits 1-2 the macro notifications; then records
// separated by '\n'. A record that starts with 0xFF is a finger: the next byte gives the pen
// (bit 0) and the milliseconds the main loop then runs (bits 1-7, times 4), then x and y, each
// as two bytes, low first; the next record follows at once. Any other record is a command line
// up to its '\n', cut to 127 characters.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/board/hal.h"
#include "firmware/board/interrupt.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/core/startup.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/serial/binary_mode.h"
#include "firmware/touch/touch_sensing.h"
#include "sim/board/board.h"
#include "tests/fuzz/fuzz_storage.h"
#include "tests/unit/image_builder.h"

namespace {

struct BudgetSpent {};

constexpr sim::Time STARTUP_BUDGET = 500 * sim::NS_PER_MS;
constexpr sim::Time BUDGET = 60 * sim::NS_PER_MS;
constexpr size_t MAX_INPUT = 1 << 14;
constexpr unsigned char FINGER = 0xFF;
constexpr size_t FINGER_BYTES = 6;

// Macros for the spots: some report, some change the table under the finger.
void loadMacros() {
    test_image::ImageBuilder image(1);
    image.macros({{"set i1 `0`", "out \"`Xr` `Yr` `Xa` `Ya`\""},
                  {"xc all"},
                  {"xd 128 255", "xe 128 255"},
                  {"xs 130 0 0 799 479", "xa 130 p 1 `0` `1`"},
                  {"xset 130 4", "xset 0 3", "z"}},
                 {"one", "two", "three", "four", "five"});
    const std::vector<uint8_t>& bytes = image.bytes();
    std::memcpy(ExtMemBuffer, bytes.data(), bytes.size());
    ZQ_Fixup_ExtMem();
}

void runFor(sim::Board& board, unsigned ms) {
    const sim::Time until = board.now() + ms * sim::NS_PER_MS;
    while (board.now() < until)
        if (!mainLoopPass()) hal_idle();
}

void finger(sim::Board& board, const uint8_t* record) {
    const bool pressed = record[1] & 1;
    const int32_t x = record[2] | record[3] << 8;
    const int32_t y = record[4] | record[5] << 8;
    if (pressed)
        ZQ_Touch_Set_State(1, x, y);
    else
        ZQ_Touch_Set_State(0, -1, -1);
    runFor(board, (record[1] >> 1) * 4u);
}

void command(const std::string& text) {
    char line[128];
    const size_t length = text.size() < 127 ? text.size() : 127;
    std::memcpy(line, text.data(), length);
    line[length] = 0;
    parse_command(line);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > MAX_INPUT) return 0;
    sim::BoardStorage& storage = fuzz::boardStorage();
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
        loadMacros();
        enableTouch(0); // the input's fingers stay published
        // The whole screen is the panel, one raw unit a pixel.
        xyPhysMinMax[0] = 0;
        xyPhysMinMax[1] = 799;
        xyPhysMinMax[2] = 0;
        xyPhysMinMax[3] = 479;
        binaryResponses = data[0] & 1;
        macroNotify = static_cast<uint8_t>((data[0] >> 1) & 3);
        const uint8_t* p = data + 1;
        const uint8_t* end = data + size;
        while (p < end) {
            if (*p == FINGER && static_cast<size_t>(end - p) >= FINGER_BYTES) {
                finger(board, p);
                p += FINGER_BYTES;
                continue;
            }
            const uint8_t* stop =
                static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            if (!stop) stop = end;
            command(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(stop - p)));
            p = stop + (stop < end ? 1 : 0);
        }
        runFor(board, 5);
    } catch (const BudgetSpent&) {
    }
    binaryResponses = 0;
    return 0;
}
