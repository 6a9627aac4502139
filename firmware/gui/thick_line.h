// Lines wider than one pixel: the pixels within half the pen width of the segment.
#pragma once

#include <cstdint>

#include "firmware/gui/raster.h"

// Round ends when solid; a dash pattern is measured in pen widths along the line and cut square.
// Even pens are centred half a pixel right of and below the segment, so that they cover exactly
// `pen` rows or columns.
void drawThickLine(const Painter& painter, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int pen,
                   int style);
