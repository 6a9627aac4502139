// Checks on bitmap records, shared by the drawing and by code that takes records from outside.
#pragma once

#include "firmware/gui/gui.h"

// Whether GUI_DrawBitmap would draw the record: a known method, 16 bits per pixel and rows that
// fit the data when uncompressed, a run-length stream that yields every pixel within the data.
bool bitmapIsDrawable(const GUI_BITMAP& bitmap);
