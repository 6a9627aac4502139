// Hot-spot and touch command lines of any bytes, mixed with fingers put down, moved and lifted
// anywhere (the screen and beyond it), and polled by the main loop for a while, with reports in
// text or binary and with touch macros that redefine, disable and clear the spots under the
// finger. No crash, no hang, no access outside a buffer.
//
// Input layout: byte 0: bit 0 binary replies, bits 1-2 the macro notifications; then the fingers
// and lines of tests/fuzz/fingers_and_lines.h.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "firmware/macros/macro_engine.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/serial/binary_mode.h"
#include "tests/fuzz/fingers_and_lines.h"
#include "tests/unit/image_builder.h"

namespace {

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

void applyFlags(uint8_t flags) {
    binaryResponses = flags & 1;
    macroNotify = static_cast<uint8_t>((flags >> 1) & 3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::runTouchInput(data, size, loadMacros, applyFlags);
}
