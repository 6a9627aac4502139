// Drawing the bitmaps of the resource image. Uncompressed and compressed bitmaps go through the
// graphics library, so its clip rectangle and draw mode apply; transparent bitmaps and windows are
// copied straight into the frame buffer, limited only to the screen.
//
// Every function takes the bitmap's directory entry and absolute screen coordinates; any int is
// accepted, and an entry whose record does not fit in the image draws nothing.
#pragma once

#include <cstdint>

#include "firmware/resources/ext_mem.h"

// Top-left at (x, y). Type 2 through ZQ_DrawCompressedBitmap, type 5 through ZQ_DrawBitmapTr with
// its own key, type 1 through the library. 0 for no entry or one without usable data, else 1.
unsigned ZQ_DrawBitmap(const ExtDirEntry* entry, int x, int y);
// The same, once the panel's scan has passed row y + YSize, so that a redraw does not tear.
unsigned ZQ_DrawBitmapW(const ExtDirEntry* entry, int x, int y);
// The run-length pixels through the library, inside its clip rectangle. 0 when the entry is not
// a usable compressed bitmap; a stream that runs out before the last pixel draws nothing.
unsigned ZQ_DrawCompressedBitmap(const ExtDirEntry* entry, int x, int y);
// Every pixel but those equal to `key`, on whatever part of the screen the bitmap covers. Types 1
// and 5 only; 0, with nothing drawn, for anything else.
unsigned ZQ_DrawBitmapTr(const ExtDirEntry* entry, int x, int y, uint16_t key);
// The bitmap lies at (x, y); only its pixels inside (x0, y0)-(x1, y1), corners included, are
// copied, skipping `key`. Nothing when x0 < x, y0 < y, x0 > x1 or y0 > y1. Types 1 and 5 only.
unsigned ZQ_DrawBitmapTrClipAbs(const ExtDirEntry* entry, int x, int y, int x0, int y0, int x1, int y1,
                                uint16_t key);
// Bitmap columns sx to ex - 1 and rows sy to ey - 1, every pixel, with their top-left at (x, y).
// Columns from XSize and rows from YSize on are cut off; 1 when nothing had to be cut, else 0
// (what is left is still drawn). A negative start lies outside the bitmap: nothing, 0. Types 1
// and 5 only; 0 for anything else.
unsigned ZQ_DrawBitmapCutOff(const ExtDirEntry* entry, int x, int y, int sx, int sy, int ex, int ey);

// The same drawings from a record already read out with extBitmapView, for a caller that looks a
// picture up once to check it and draw it. The clipped and cut-off forms take types 1 and 5 only
// and draw nothing for another.
void drawBitmapView(const ExtBitmapView& view, int x, int y);
void drawBitmapViewTrClipAbs(const ExtBitmapView& view, int x, int y, int x0, int y0, int x1, int y1,
                             uint16_t key);
unsigned drawBitmapViewCutOff(const ExtBitmapView& view, int x, int y, int sx, int sy, int ex, int ey);
