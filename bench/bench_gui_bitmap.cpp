// A full-screen uncompressed bitmap drawn by the graphics library against a memcpy of the same
// pixels into the frame buffer, in the same run; the ratio of the two is printed at the end.
#include <benchmark/benchmark.h>

#include "pixel_ratio_reporter.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "firmware/board/lcd_driver.h"
#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"

namespace {

uint16_t source[LCD_PIXELS];

const GUI_BITMAP& fullScreenBitmap() {
    static const GUI_BITMAP bitmap = [] {
        for (int i = 0; i < LCD_PIXELS; ++i)
            source[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
        return GUI_BITMAP{LCD_WIDTH, LCD_HEIGHT, 2 * LCD_WIDTH, 16, source, nullptr, nullptr, sizeof source};
    }();
    return bitmap;
}

void BM_MemcpyPixels(benchmark::State& state) {
    fullScreenBitmap();
    for (auto _ : state) {
        std::memcpy(vram, source, sizeof source);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = LCD_PIXELS;
}
BENCHMARK(BM_MemcpyPixels);

void BM_DrawBitmapFullScreen(benchmark::State& state) {
    const GUI_BITMAP& bitmap = fullScreenBitmap();
    guiResetContext();
    GUI_DrawBitmap(&bitmap, 0, 0);
    if (std::memcmp(vram, source, sizeof source) != 0) state.SkipWithError("bitmap drawn wrong");
    for (auto _ : state) {
        GUI_DrawBitmap(&bitmap, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = LCD_PIXELS;
}
BENCHMARK(BM_DrawBitmapFullScreen);

} // namespace

int main(int argc, char** argv) {
    return runPixelBenchmarks(argc, argv, "BM_MemcpyPixels", "memcpy");
}
