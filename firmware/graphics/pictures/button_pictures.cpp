// The button faces are worked out by the compiler: a grey face with a dark frame and a bevel lit
// from the top-left. Raised, the top and left slopes are light and the bottom and right dark;
// pressed, the other way round, and the face is a little darker.
#include "firmware/graphics/pictures/button_pictures.h"

#include <array>
#include <cstddef>

namespace {

constexpr int N = BUTTON_PICTURE_SIZE;
constexpr int BEVEL = 4; // slope width inside the one-pixel frame

using Pixels = std::array<uint16_t, N * N>;

constexpr uint16_t rgbIndex(int r, int g, int b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
constexpr uint16_t grey(int v) {
    return rgbIndex(v, v, v);
}

// Grey level of the slope at `depth` pixels in from the frame (0 outermost): the outer edge is
// the strongest and it fades towards the face.
constexpr int slope(int edge, int face, int depth) {
    return edge + (face - edge) * depth / BEVEL;
}

constexpr Pixels makeButton(bool pressed) {
    constexpr int FRAME = 0x30, LIGHT = 0xF8, DARK = 0x60;
    const int face = pressed ? 0xA8 : 0xC8;
    Pixels pixels{};
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const int last = N - 1;
            const int toFrame = [&] {
                int d = x < y ? x : y;
                if (last - x < d) d = last - x;
                if (last - y < d) d = last - y;
                return d;
            }();
            int level;
            if (toFrame == 0) {
                level = FRAME;
            } else if (toFrame <= BEVEL) {
                // top-left slopes take the pixels on their side of the anti-diagonal corners
                const bool litSide = x + y < last;
                const bool light = pressed ? !litSide : litSide;
                level = slope(light ? LIGHT : DARK, face, toFrame - 1);
            } else {
                // a soft vertical shade on the face, brighter where the light falls
                const int shade = (N / 2 - y) * 16 / N;
                level = face + (pressed ? -shade : shade);
            }
            pixels[static_cast<size_t>(y * N + x)] = grey(level);
        }
    return pixels;
}

constexpr Pixels UP_PIXELS = makeButton(false);
constexpr Pixels DOWN_PIXELS = makeButton(true);

constexpr GUI_BITMAP picture(const Pixels& pixels) {
    return GUI_BITMAP{N, N, 2 * N, 16, pixels.data(), nullptr, nullptr, sizeof pixels};
}

} // namespace

const GUI_BITMAP buttonUpPicture = picture(UP_PIXELS);
const GUI_BITMAP buttonDownPicture = picture(DOWN_PIXELS);
