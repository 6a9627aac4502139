// Widget command lines of any bytes (buttons, linear and circular sliders, meters, charts, level
// bars), mixed with fingers anywhere and polled by the main loop, on an image with a few small
// bitmaps of every kind and macros that clear the screen, move values and redefine widgets under
// the finger. No crash, no hang, no access outside a buffer or a drawing off the screen.
//
// Input layout: byte 0: bit 0 binary replies; then the fingers and lines of
// tests/fuzz/fingers_and_lines.h.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "firmware/board/interrupt.h"
#include "firmware/core/startup.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/serial/binary_mode.h"
#include "sim/board/board.h"
#include "tests/fuzz/fingers_and_lines.h"
#include "tests/fuzz/fuzz_storage.h"
#include "tests/unit/image_builder.h"

namespace {

struct BudgetSpent {};

constexpr sim::Time STARTUP_BUDGET = 500 * sim::NS_PER_MS;
constexpr sim::Time BUDGET = 60 * sim::NS_PER_MS;
constexpr size_t MAX_INPUT = 1 << 14;

std::vector<uint8_t> pixels(int w, int h, uint16_t first) {
    std::vector<uint8_t> out;
    for (int i = 0; i < w * h; ++i) {
        const uint16_t index = static_cast<uint16_t>(first + i * 37);
        out.push_back(static_cast<uint8_t>(index));
        out.push_back(static_cast<uint8_t>(index >> 8));
    }
    return out;
}

// Bitmaps 1-2: a pair of 8 x 6 faces; 3: 8 x 7; 4: run-length 8 x 6 (one run of 48); 5: a
// transparent 4 x 4 thumb; 6: 1 x 1; 7: a record whose pixels lie past the image's end.
void loadImage() {
    using namespace image_format;
    test_image::ImageBuilder image(8);
    image.macros({{"z"},
                  {"sv 128 `0`", "svc 129 `0`", "mv 0 `0`", "lv 0 `0`"},
                  {"bd 0 0 0 21 \"a\" \"b\" 0 0 0 0 1 2", "ssb 0 0"},
                  {"xc all", "bc 0"}},
                 {"clear", "values", "button", "free"});
    image.bitmap(1, RECORD_BITMAP, 8, 6, pixels(8, 6, 0x1000));
    image.bitmap(2, RECORD_BITMAP, 8, 6, pixels(8, 6, 0x8000));
    image.bitmap(3, RECORD_BITMAP, 8, 7, pixels(8, 7, 0x0400));
    image.bitmap(4, RECORD_COMPRESSED_BITMAP, 8, 6, {48, 0x1F, 0x00});
    image.bitmap(5, RECORD_TRANSPARENT_BITMAP, 4, 4, pixels(4, 4, 0xF81F), 0xF81F);
    image.bitmap(6, RECORD_BITMAP, 1, 1, pixels(1, 1, 0xFFFF));
    image.bitmap(7, RECORD_BITMAP, 200, 200, pixels(1, 1, 0));
    const std::vector<uint8_t>& bytes = image.bytes();
    std::memcpy(ExtMemBuffer, bytes.data(), bytes.size());
    ZQ_Fixup_ExtMem();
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
        loadImage();
        fuzz::fingersOnPixels();
        binaryResponses = data[0] & 1;
        fuzz::runFingersAndLines(board, data + 1, data + size);
    } catch (const BudgetSpent&) {
    }
    binaryResponses = 0;
    return 0;
}
