// One-pixel lines: one pixel per step along the main axis, the other coordinate rounded.
#pragma once

#include <cstdint>

#include "firmware/gui/raster.h"

// The line pattern starts at (x0, y0).
void drawThinLine(const Painter& painter, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int style);
