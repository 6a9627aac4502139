// Strip charts: a rectangle of the screen that records up to four pens, one sample per pen at a
// time. Scroll mode moves the picture right and draws at the left edge; sweep mode writes at a
// position that runs left to right, clearing a gap ahead of it, and wraps.
#pragma once

#include <cstdint>

#include "chart_scale.h"
#include "firmware/gui/gui.h"

constexpr int CHART_COUNT = 10;
constexpr int CHART_PENS = 4;

constexpr int32_t CHART_SCROLL = 0;
constexpr int32_t CHART_SWEEP = 1;
constexpr int32_t CHART_FREE = 2;

constexpr uint8_t PEN_ENABLED = 1u << 0;
constexpr int32_t PEN_NO_SAMPLE = -1;

struct ChartPen {
    GUI_COLOR color;
    uint8_t width;
    uint8_t flags;     // PEN_ENABLED
    int32_t lastPixel; // offset of the previous sample from the bottom edge, PEN_NO_SAMPLE for none
};

struct Chart {
    int32_t chartMode; // CHART_SCROLL, CHART_SWEEP or CHART_FREE
    ChartPen pens[CHART_PENS];
    ChartScale scale; // the rectangle, values along y with the maximum on top; extra = background
    uint8_t step;     // pixels per sample
    int32_t sweepPos; // sweep mode: the write position's offset from sx0
};

extern Chart chart[CHART_COUNT];

// Frees every chart and links that reset into the screen clear.
void ZQ_Chart_Init();

// Defines chart n (0..9) in mode 0 or 1 over the rectangle (corners in any order), clears it to
// the background and disables its pens. 1, or 0 with nothing changed.
int ZQ_Chart_Setup(uint8_t n, uint8_t mode, uint8_t step, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   int32_t min, int32_t max, GUI_COLOR background);

// Enables a pen of a defined chart; 0 for chart above 9, pen above 3 or a free chart.
int ZQ_Chart_Set_Pen(uint8_t n, uint8_t pen, GUI_COLOR color, uint8_t width);

// One sample for each of the first `count` pens (1..4); 0 for a bad chart or count.
int ZQ_Chart_Show(uint8_t n, uint8_t count, const int32_t* values);
