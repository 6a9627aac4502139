#include "slider_reference.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "circular_sliders.h"
#include "sliders.h"

namespace {

size_t appendValue(int32_t value, char* out, size_t room, size_t length) {
    if (length >= room) return length;
    const int written = std::snprintf(out + length, room - length, "%d", static_cast<int>(value));
    return written < 0 ? length : std::min(room - 1, length + static_cast<size_t>(written));
}

} // namespace

size_t sliderReferenceText(int n, char* out, size_t room) {
    if (room == 0) return 0;
    out[0] = 0;
    size_t length = 0;
    int32_t value = 0;
    if (linearSliderValue(n, value)) length = appendValue(value, out, room, length);
    if (circSliderValue(n, value)) length = appendValue(value, out, room, length);
    return length;
}
