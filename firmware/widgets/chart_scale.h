// The value/pixel scale of a track: linear sliders map their thumb centre to a value with it, and
// charts and level bars map their values to pixels along their axis.
#pragma once

#include <cstdint>

struct ChartScale {
    int32_t sx0, sy0;   // start of the track (pixel)
    int32_t sx1, sy1;   // end of the track
    int32_t horizontal; // 1: the track runs along x, 0: along y
    uint8_t flags;      // SCALE_FLIP: the maximum sits at the start of the track
    int32_t length;     // sx1 - sx0 when horizontal, else sy1 - sy0
    int32_t vmax;       // value at the far end (at the start when flipped)
    int32_t vmin;       // value at the start (at the far end when flipped)
    int32_t extra;      // kept for the charts; 0 for sliders
};

constexpr uint8_t SCALE_FLIP = 1u << 0;

inline bool scaleFlipped(const ChartScale& scale) {
    return (scale.flags & SCALE_FLIP) != 0;
}

// Fills the scale; 1, or 0 (scale untouched) when horizontal is neither 0 nor 1. A non-zero flip
// sets SCALE_FLIP.
int ZQ_Chart_Common(ChartScale& scale, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t horizontal,
                    int32_t flip, int32_t max, int32_t min, int32_t extra);

// The distance of v from the start of the track (flipping is the caller's): -1 below vmin, -2
// above vmax, 0 when vmin equals vmax.
int32_t ZQ_Chart_value_to_pixel(const ChartScale& scale, int32_t v);

// The value at track coordinate p (x when horizontal, else y), rounded half up; points before
// the start give vmin and beyond the end vmax whatever the flip, a zero length gives 0.
int32_t ZQ_Chart_pixel_to_value(const ChartScale& scale, int32_t p);
