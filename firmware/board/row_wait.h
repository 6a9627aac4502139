// Waits for the panel scan to pass a row, so that drawing there does not tear.
#pragma once

#include <cstdint>

// Returns once the scan has just passed `row` (at most about 20 ms later).
void wvr(int row);
// The same for a row given relative to the drawing origin, whose y the caller passes (the
// drawing state lives above the board's drivers).
void wrf(int row, int32_t originY);

// The frame time at which the scan is past `row`: its share of the frame, rounded, plus 2 ms,
// at most a whole frame. Rows outside the screen are taken as they are.
constexpr int64_t rowWaitTarget(int64_t row, uint32_t frameMs, int64_t height) {
    int64_t scaled = int64_t(frameMs) * row + height / 2;
    int64_t t = (scaled >= 0 ? scaled / height : -((-scaled + height - 1) / height)) + 2;
    return t < int64_t(frameMs) ? t : int64_t(frameMs);
}

// True when `f` ms into the frame lies less than half a frame behind target `t`, or more than
// half a frame ahead of it.
constexpr bool rowWaitOver(int64_t f, int64_t t, int64_t half) {
    return f <= t ? t - f > half : f - t < half;
}
