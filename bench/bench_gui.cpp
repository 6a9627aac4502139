// The graphics library's fills against memset of the whole frame buffer (768000 bytes), measured in
// the same run. Every benchmark reports the pixels it writes per iteration; the summary at the end
// gives each one's time per pixel as a multiple of memset's.
#include <benchmark/benchmark.h>

#include "pixel_ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"

namespace {

constexpr GUI_COLOR UNEVEN = 0x3C5A96; // index bytes differ, so no plain memset fits
constexpr GUI_COLOR BLACK = 0x000000;

size_t countSet() {
    size_t n = 0;
    for (uint16_t pixel : vram)
        n += pixel != 0;
    return n;
}

// Draws once on a black screen to count the pixels, then times the drawing.
template <typename Draw> void timeDrawing(benchmark::State& state, Draw draw) {
    guiResetContext();
    std::memset(vram, 0, sizeof vram);
    GUI_SetColor(UNEVEN);
    draw();
    const size_t pixels = countSet();
    for (auto _ : state) {
        draw();
        benchmark::ClobberMemory();
    }
    state.counters["px"] = static_cast<double>(pixels);
    guiResetContext();
}

void BM_MemsetFrameBuffer(benchmark::State& state) {
    for (auto _ : state) {
        std::memset(vram, 0x5A, sizeof vram);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = LCD_PIXELS;
}
BENCHMARK(BM_MemsetFrameBuffer);

void BM_Clear(benchmark::State& state) {
    guiResetContext();
    GUI_SetBkColor(state.range(0) ? UNEVEN : BLACK);
    for (auto _ : state) {
        GUI_Clear();
        benchmark::ClobberMemory();
    }
    state.counters["px"] = LCD_PIXELS;
    state.SetLabel(state.range(0) ? "uneven colour" : "black");
    guiResetContext();
}
BENCHMARK(BM_Clear)->Arg(1)->Arg(0);

void BM_FillRect(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    timeDrawing(state, [=] { GUI_FillRect(100, 50, 100 + w - 1, 50 + h - 1); });
}
BENCHMARK(BM_FillRect)->Args({400, 240})->Args({16, 16})->Args({799, 100});

void BM_FillRectXor(benchmark::State& state) {
    timeDrawing(state, [] {
        GUI_SetDrawMode(GUI_DRAWMODE_XOR);
        GUI_FillRect(100, 50, 499, 289);
    });
}
BENCHMARK(BM_FillRectXor);

// A fan of lines through the screen in every direction.
void drawFan(int pen) {
    GUI_SetPenSize(static_cast<uint8_t>(pen));
    for (int i = 0; i < 32; ++i) {
        int x = i * 25;
        GUI_DrawLine(x, 0, 799 - x, 479);
        GUI_DrawLine(0, i * 15, 799, 479 - i * 15);
    }
}

void BM_Lines(benchmark::State& state) {
    const int pen = static_cast<int>(state.range(0));
    timeDrawing(state, [=] { drawFan(pen); });
}
BENCHMARK(BM_Lines)->Arg(1)->Arg(5)->Arg(20);

void BM_FillCircle(benchmark::State& state) {
    const int r = static_cast<int>(state.range(0));
    timeDrawing(state, [=] { GUI_FillCircle(400, 240, r); });
}
BENCHMARK(BM_FillCircle)->Arg(200)->Arg(20);

// Outlines: pen 1 (the disc's edge) and a wide pen (a ring between two discs).
void BM_DrawCircle(benchmark::State& state) {
    const int r = static_cast<int>(state.range(0));
    const uint8_t pen = static_cast<uint8_t>(state.range(1));
    timeDrawing(state, [=] {
        GUI_SetPenSize(pen);
        GUI_DrawCircle(400, 240, r);
    });
}
BENCHMARK(BM_DrawCircle)->Args({20, 1})->Args({200, 1})->Args({200, 9});

void BM_FillPolygon(benchmark::State& state) {
    static const GUI_POINT triangle[] = {{0, 0}, {799, 120}, {200, 479}};
    static const GUI_POINT star[] = {{0, -230}, {135, 186}, {-219, -71}, {219, -71}, {-135, 186}};
    const bool isStar = state.range(0) != 0;
    timeDrawing(state, [=] {
        if (isStar)
            GUI_FillPolygon(star, 5, 400, 240);
        else
            GUI_FillPolygon(triangle, 3, 0, 0);
    });
    state.SetLabel(isStar ? "star" : "triangle");
}
BENCHMARK(BM_FillPolygon)->Arg(0)->Arg(1);
} // namespace

int main(int argc, char** argv) {
    return runPixelBenchmarks(argc, argv, "BM_MemsetFrameBuffer", "memset");
}
