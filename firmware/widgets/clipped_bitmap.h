// Part of a stored bitmap redrawn: what a widget puts back under a picture it moves away.
#pragma once

#include "firmware/resources/ext_mem.h"

// The bitmap lies at (x, y); only its pixels inside (x0, y0)-(x1, y1), corners included, are
// drawn, and only on the screen. Transparent bitmaps keep their key.
void drawBitmapWithin(const ExtDirEntry* entry, int x, int y, int x0, int y0, int x1, int y1);
