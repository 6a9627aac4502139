/*
 * Keeps the chart table and draws samples as line segments, in one of two ways: scrolling shifts
 * the old picture right and draws at the left edge, while sweeping leaves it in place and moves
 * the write position across. A setup must come first, because pens and samples are refused for a
 * free chart. Between calls, lastPixel holds where each pen's line ended and sweepPos where the
 * next segment starts. The screen clear is given the same reset that start-up uses, which frees
 * every chart.
 */
#include "charts.h"

#include <cstring>
#include <limits>
#include <utility>

#include "firmware/board/lcd_driver.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/screen_clear.h"

Chart chart[CHART_COUNT];

namespace {

int32_t atMost(int64_t v, int64_t limit) {
    return static_cast<int32_t>(v < limit ? v : limit);
}
int32_t atLeast(int64_t v, int64_t limit) {
    return static_cast<int32_t>(v > limit ? v : limit);
}

// Everything a chart draws stays inside its rectangle (and the library's clip rectangle); the
// library's colours, pen and clip are given back afterwards.
class ChartDrawing {
  public:
    explicit ChartDrawing(const ChartScale& scale)
        : clip(GUI_GetClipRect()), color(GUI_GetColor()), bkColor(GUI_GetBkColor()), pen(GUI_GetPenSize()) {
        // Relies on the corners being ordered, as ZQ_Chart_Setup leaves them.
        const GUI_RECT inside{atLeast(scale.sx0, clip.x0), atLeast(scale.sy0, clip.y0),
                              atMost(scale.sx1, clip.x1), atMost(scale.sy1, clip.y1)};
        GUI_SetClipRect(&inside);
        GUI_SetBkColor(static_cast<GUI_COLOR>(scale.extra));
    }
    ~ChartDrawing() {
        GUI_SetClipRect(&clip);
        GUI_SetColor(color);
        GUI_SetBkColor(bkColor);
        GUI_SetPenSize(pen);
    }
    // A copy would give the saved settings back a second time.
    ChartDrawing(const ChartDrawing&) = delete;
    ChartDrawing& operator=(const ChartDrawing&) = delete;

  private:
    GUI_RECT clip;
    GUI_COLOR color;
    GUI_COLOR bkColor;
    uint16_t pen;
};

void clearColumns(const ChartScale& scale, int64_t left, int64_t right) {
    GUI_ClearRect(saturateToInt(left), scale.sy0, saturateToInt(right), scale.sy1);
}

// Every pixel (x, y) of the rectangle from sx0 + step on takes the index of (x - step, y), as a
// pixel-by-pixel copy from the right would give it; pixels whose source lies left of the screen
// take 0, the index the library reads there. Whole rows move at once.
void scrollRight(const ChartScale& scale, uint8_t step) {
    // The rows are written straight to vram, where the library's clip has no effect, so the
    // rectangle is cut to the screen here.
    const int32_t top = atLeast(scale.sy0, 0), bottom = atMost(scale.sy1, LCD_HEIGHT - 1);
    const int32_t first = atLeast(int64_t{scale.sx0} + step, 0), last = atMost(scale.sx1, LCD_WIDTH - 1);
    if (top > bottom || first > last) return;
    // With sx0 = -3 and step 5, first is 2 and copied is 5: columns 2 to 4 would read from -3 to
    // -1 and take 0 instead.
    const int32_t copied = atLeast(first, step); // from here on the source is on the screen
    for (int32_t y = top; y <= bottom; ++y) {
        uint16_t* row = &vram[y * LCD_WIDTH];
        if (copied <= last)
            std::memmove(row + copied, row + copied - step,
                         static_cast<size_t>(last - copied + 1) * sizeof *row);
        for (int32_t x = first; x < copied && x <= last; ++x)
            row[x] = 0;
    }
}

// The two strips ahead of the write position, wrapping to the left edge.
void clearAhead(const ChartScale& scale, int32_t sweepPos, uint8_t step) {
    // With sx0 = 0, sx1 = 100, step 10 and sweepPos 80, the strips are 90 to 100 and, after the
    // wrap, 0 to 10. The strip at 80 itself was cleared by earlier calls.
    int64_t c = sweepPos;
    for (int i = 0; i < 2; ++i) {
        c += step;
        int64_t left = scale.sx0 + c;
        if (left + step > scale.sx1) {
            c = 0;
            left = scale.sx0;
        }
        // If no full strip fits after this one, it is widened to the right edge, so a remainder
        // narrower than a step is cleared too.
        const int64_t right =
            scale.sx0 + c + 2 * int64_t{step} > scale.sx1 ? scale.sx1 : scale.sx0 + c + step;
        clearColumns(scale, left, right);
    }
}

// The sample's offset from the bottom edge: values beyond the range sit on the edges.
int32_t sampleOffset(const ChartScale& scale, int32_t value) {
    // The codes -1 and -2 must be caught before the result is used as an offset.
    const int32_t p = ZQ_Chart_value_to_pixel(scale, value);
    if (p == -1) return 0;
    if (p == -2) return scale.length;
    return p;
}

// Rows grow downwards, so the offset is subtracted: sy1 = 200 and offset 50 give row 150.
int rowOf(const ChartScale& scale, int32_t offset) {
    return saturateToInt(int64_t{scale.sy1} - offset);
}

void drawSample(const Chart& c, ChartPen& pen, int32_t value) {
    const ChartScale& s = c.scale;
    const int32_t p = sampleOffset(s, value);
    // A pen without an earlier sample starts at the new sample's own height.
    const int32_t q = pen.lastPixel == PEN_NO_SAMPLE ? p : pen.lastPixel;
    GUI_SetColor(pen.color);
    GUI_SetPenSize(pen.width);
    if (c.chartMode == CHART_SCROLL) {
        // The previous sample was drawn at sx0 and has since been scrolled right by one step, so
        // the line joins it there.
        const int fromX = pen.lastPixel == PEN_NO_SAMPLE ? s.sx0 : saturateToInt(int64_t{s.sx0} + c.step);
        GUI_DrawLine(fromX, rowOf(s, q), s.sx0, rowOf(s, p));
    } else {
        const int64_t x = int64_t{s.sx0} + c.sweepPos;
        GUI_DrawLine(saturateToInt(x), rowOf(s, q), saturateToInt(x + c.step), rowOf(s, p));
    }
    pen.lastPixel = p;
}

void freePens(Chart& c) {
    for (ChartPen& pen : c.pens) {
        pen.flags = 0;
        pen.lastPixel = PEN_NO_SAMPLE;
    }
}

void resetCharts() {
    for (Chart& c : chart) {
        c.chartMode = CHART_FREE;
        freePens(c);
    }
}

} // namespace

void ZQ_Chart_Init() {
    resetCharts();
    linkScreenClearReset(resetCharts);
}

int ZQ_Chart_Setup(uint8_t n, uint8_t mode, uint8_t step, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   int32_t min, int32_t max, GUI_COLOR background) {
    if (n >= CHART_COUNT || (mode != CHART_SCROLL && mode != CHART_SWEEP)) return 0;
    Chart& c = chart[n];
    // Clipping, clearing and scrolling all need sx0 <= sx1 and sy0 <= sy1.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // The scale runs along y, and its extra field carries the background colour that ChartDrawing
    // sets later.
    ZQ_Chart_Common(c.scale, x0, y0, x1, y1, 0, 1, max, min, static_cast<int32_t>(background));
    c.step = step;
    c.sweepPos = 0;
    c.chartMode = mode;
    // Pens of an earlier definition are dropped and have to be set again.
    freePens(c);
    // Must exist before the clear, which fills with the background colour set here.
    ChartDrawing drawing(c.scale);
    clearColumns(c.scale, x0, x1);
    return 1;
}

int ZQ_Chart_Set_Pen(uint8_t n, uint8_t pen, GUI_COLOR color, uint8_t width) {
    if (n >= CHART_COUNT || pen >= CHART_PENS || chart[n].chartMode == CHART_FREE) return 0;
    ChartPen& p = chart[n].pens[pen];
    p.color = color;
    p.width = width;
    p.flags = PEN_ENABLED;
    // Setting a pen again also breaks its line, so the next sample is not joined to the old one.
    p.lastPixel = PEN_NO_SAMPLE;
    return 1;
}

int ZQ_Chart_Show(uint8_t n, uint8_t count, const int32_t* values) {
    if (n >= CHART_COUNT || count == 0 || count > CHART_PENS || chart[n].chartMode == CHART_FREE) return 0;
    Chart& c = chart[n];
    const ChartScale& s = c.scale;
    ChartDrawing drawing(s);
    if (c.chartMode == CHART_SCROLL) {
        // The old picture has to move before its left strip is cleared, and the samples are drawn
        // last, into the cleared strip.
        scrollRight(s, c.step);
        clearColumns(s, s.sx0, int64_t{s.sx0} + c.step);
    } else {
        clearAhead(s, c.sweepPos, c.step);
    }
    // Values match pens by position: one for a pen that is not enabled is skipped without shifting
    // those after it.
    for (int k = 0; k < count; ++k)
        if (c.pens[k].flags & PEN_ENABLED) drawSample(c, c.pens[k], values[k]);
    if (c.chartMode == CHART_SWEEP) {
        const int64_t next = int64_t{c.sweepPos} + c.step;
        // The first test is the one clearAhead uses, so the position wraps where the cleared
        // strips did: with sx0 = 0, sx1 = 100 and step 10, 80 goes on to 90 and 90 returns to 0.
        // The second keeps the position within 32 bits.
        const bool wraps = s.sx0 + next + c.step > s.sx1 || next > std::numeric_limits<int32_t>::max();
        c.sweepPos = wraps ? 0 : static_cast<int32_t>(next);
    }
    return 1;
}
