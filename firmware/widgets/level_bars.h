// Level bars: a rectangle filled from one edge in proportion to a value, in up to three colour
// zones, the rest in the background colour.
#pragma once

#include <cstdint>

#include "chart_scale.h"
#include "firmware/gui/gui.h"

constexpr int LEVEL_BAR_COUNT = 32;
constexpr int LEVEL_BAR_ZONES = 3;

struct LevelBar {
    int32_t barState; // 1 defined, 0 free
    ChartScale scale; // the rectangle; fills along x when horizontal; extra = background colour
    uint8_t zones;    // colour zones given so far, the top one first
    GUI_COLOR zoneColor[LEVEL_BAR_ZONES];
    int32_t zoneEnd[LEVEL_BAR_ZONES]; // offset from the filling edge where each zone ends
};

extern LevelBar LevelBars[LEVEL_BAR_COUNT];

// Frees every bar and links that reset into the screen clear.
void ZQ_LevelBar_Init();

// Defines bar n (0..31) without zones and draws nothing; the corners may come in any order.
// 0 for a bar above 31 or horizontal neither 0 nor 1 (the bar is then free).
int ZQ_LevelBar_Setup(uint8_t n, int32_t horizontal, int32_t flip, int32_t x0, int32_t y0, int32_t x1,
                      int32_t y1, int32_t min, GUI_COLOR background);

// Adds the zone that ends at `value`; the first sets the top of the range, later ones must lie
// within it. 0 when refused.
int ZQ_LevelBar_Add_Color(uint8_t n, GUI_COLOR color, int32_t value);

// Redraws the whole bar for `value`; 0 for a bar above 31, a free bar or one without zones.
int ZQ_LevelBar_Show(uint8_t n, int32_t value);
