// Runs of one row gathered from several pieces of a shape, written once each.
#pragma once

#include <cstdint>

#include "firmware/gui/raster.h"

struct Span {
    int64_t a, b; // inclusive, a <= b
};

// Sorts the runs, joins those that overlap or touch, and writes every pixel of row y once, so
// that XOR drawing inverts the union exactly. Reorders `spans`.
void paintMergedSpans(const Painter& painter, int64_t y, Span* spans, int count);
