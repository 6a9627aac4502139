// Lines, rectangles, triangles, circles, the built-in pictures, single pixels and the screen
// clears. Shape coordinates are offset by the origin; pixel coordinates are absolute.
#pragma once

#include <cstdint>

constexpr int RECT_OUTLINE = 0;
constexpr int RECT_FILLED = 1;
constexpr int RECT_DOTTED = 2;
constexpr int RECT_THIN = 3; // outline with pen 1 whatever the pen size

// Absolute corners; 1, or 0 (nothing drawn) for an unknown style.
unsigned GUIDEMO_DrawRect(int style, int x0, int y0, int x1, int y1);
// The corners as given plus (dx, dy), added without overflow.
unsigned drawOffsetRect(int style, int x0, int y0, int x1, int y1, int dx, int dy);

// Straight frame-buffer access: no origin, no clip rectangle, nothing outside the screen.
uint16_t ZQ_GetPixel(int x, int y);
void ZQ_SetPixel(int x, int y, uint16_t index);

unsigned CmdReadPixel(char* line);    // "pr", "prx" with "%*s %d %d"
unsigned CmdWritePixel(char* line);   // "pw", "pwx" with "%*s %d %d %x" or "%*s %d %d"
unsigned CmdClearScreen(char* line);  // "z"
unsigned CmdClearWidgets(char* line); // "zs" [%d]
unsigned CmdLine(char* line);         // "l %d%d%d%d"
unsigned CmdRectangle(char* line);    // "r %d%d%d%d%d %9s"
unsigned CmdTriangle(char* line);     // "tr %d%d %d%d %d%d %9s"
unsigned CmdCircle(char* line);       // "c %d%d%d", "c %d%d%d%d"
unsigned CmdPicture(char* line);      // "i %d%d%d"

// Scan formats, shared with the dispatch table.
constexpr char LINE_FORMAT[] = "l %d%d%d%d";
constexpr char PICTURE_FORMAT[] = "i %d%d%d";
