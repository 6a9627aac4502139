// Arbitrary bytes as a BMP file on the card: no crash, no hang, no access outside the file or the
// frame buffer, no undefined arithmetic. The first byte picks where the picture goes, so pictures
// at the screen's edges and beyond are reached too.
#include <cstddef>
#include <cstdint>

#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static constexpr int PLACES[][2] = {{0, 0}, {-5, -5}, {797, 477}, {400, 240}, {-2147483647, 2147483647}};
    guiResetContext();
    int x = 0, y = 0;
    if (size > 0) {
        const auto& place = PLACES[data[0] % (sizeof PLACES / sizeof PLACES[0])];
        x = place[0];
        y = place[1];
        if (data[0] & 0x80) {
            const GUI_RECT clip{100, 50, 300, 200};
            GUI_SetClipRect(&clip);
        }
        ++data;
        --size;
    }
    GUI_BMP_Draw(data, static_cast<uint32_t>(size), x, y);
    return 0;
}
