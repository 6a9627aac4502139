#include "chart_scale.h"

int ZQ_Chart_Common(ChartScale& scale, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t horizontal,
                    int32_t flip, int32_t max, int32_t min, int32_t extra) {
    if (horizontal != 0 && horizontal != 1) return 0;
    scale.sx0 = x0;
    scale.sy0 = y0;
    scale.sx1 = x1;
    scale.sy1 = y1;
    scale.horizontal = horizontal;
    scale.flags = flip != 0 ? SCALE_FLIP : 0;
    // Differences of screen coordinates and of values are taken in 64 bits and narrowed: the
    // host's numbers are arbitrary 32-bit values and must not overflow.
    scale.length = static_cast<int32_t>(horizontal ? int64_t{x1} - x0 : int64_t{y1} - y0);
    scale.vmax = max;
    scale.vmin = min;
    scale.extra = extra;
    return 1;
}

int32_t ZQ_Chart_value_to_pixel(const ChartScale& scale, int32_t v) {
    if (v < scale.vmin) return -1;
    if (v > scale.vmax) return -2;
    if (scale.vmin == scale.vmax) return 0;
    const int64_t span = int64_t{scale.vmax} - scale.vmin;
    return static_cast<int32_t>(int64_t{scale.length} * (int64_t{v} - scale.vmin) / span);
}

int32_t ZQ_Chart_pixel_to_value(const ChartScale& scale, int32_t p) {
    const int32_t start = scale.horizontal ? scale.sx0 : scale.sy0;
    const int64_t d = int64_t{p} - start;
    if (d < 0) return scale.vmin;
    if (d > scale.length) return scale.vmax;
    if (scale.length == 0) return 0;
    const bool flipped = scaleFlipped(scale);
    if (d == 0) return flipped ? scale.vmax : scale.vmin;
    if (d == scale.length) return flipped ? scale.vmin : scale.vmax;
    // q is twice the exact quotient, so that (q + 1) >> 1 rounds half up. Here 0 < d < length,
    // and span × d fits 64 bits where 2 × span × d may not: the doubling is split over quotient
    // and remainder. |remainder| < length, so twice it divided by length (truncated) is -1, 0
    // or 1, found by comparing instead of dividing a second time.
    const int64_t product = (int64_t{scale.vmax} - scale.vmin) * d;
    const int64_t quotient = product / scale.length, remainder = product % scale.length;
    const int64_t twice = 2 * remainder;
    const int64_t q = 2 * quotient + (twice >= scale.length ? 1 : twice <= -scale.length ? -1 : 0);
    const int64_t step = (q + 1) >> 1;
    return static_cast<int32_t>(flipped ? scale.vmax - step : scale.vmin + step);
}
