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

#include "firmware/resources/ext_mem.h"
#include "firmware/serial/binary_mode.h"
#include "tests/fuzz/fingers_and_lines.h"
#include "tests/unit/image_builder.h"

namespace {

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

void applyFlags(uint8_t flags) {
    binaryResponses = flags & 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::runTouchInput(data, size, loadImage, applyFlags);
}
