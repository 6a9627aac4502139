// The commands that draw stored bitmaps: whole, with a key, clipped, and a band of rows or
// columns. Positions and clip corners are offset by the drawing origin; band starts and counts
// are bitmap rows or columns and are not.
#pragma once

unsigned CmdDrawBitmap(char* line);        // "xi %d%d%d": n x y
unsigned CmdDrawBitmapKeyed(char* line);   // "xit %d%d%d%x": n x y key
unsigned CmdDrawBitmapClipped(char* line); // "xic %d%d%d%d%d%d%d": n x y x0 y0 x1 y1
unsigned CmdDrawBitmapWindow(char* line);  // "xio %d%d%d%d%d%d": n x y d c s

// Scan formats, shared with the dispatch table.
constexpr char DRAW_BITMAP_FORMAT[] = "xi %d%d%d";
constexpr char DRAW_BITMAP_KEYED_FORMAT[] = "xit %d%d%d%x";
constexpr char DRAW_BITMAP_CLIPPED_FORMAT[] = "xic %d%d%d%d%d%d%d";
constexpr char DRAW_BITMAP_WINDOW_FORMAT[] = "xio %d%d%d%d%d%d";
