// Anti-aliased text at sizes 16 and 32 against memset and memcpy of frame-buffer rows, in the same
// run. Every benchmark's "px" counter is the pixels one iteration covers: a text line's cells, or
// the rows the references fill; the summary at the end gives each one's time per pixel as a
// multiple of memset's, so the text modes compare directly with each other too.
#include <benchmark/benchmark.h>

#include "pixel_ratio_reporter.h"

#include <cstring>

#include "firmware/board/lcd_driver.h"
#include "firmware/graphics/fonts/builtin_fonts.h"
#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"

namespace {

constexpr const char* LINE = "The quick brown fox jumps over 0123";
constexpr int REFERENCE_ROWS = 50;
constexpr size_t REFERENCE_PIXELS = size_t{REFERENCE_ROWS} * LCD_WIDTH;

void BM_MemsetRows(benchmark::State& state) {
    for (auto _ : state) {
        std::memset(vram + LCD_WIDTH * 100, 0x5A, REFERENCE_PIXELS * sizeof vram[0]);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = REFERENCE_PIXELS;
}
BENCHMARK(BM_MemsetRows);

void BM_MemcpyRows(benchmark::State& state) {
    static uint16_t source[REFERENCE_PIXELS];
    std::memset(source, 0x3C, sizeof source);
    for (auto _ : state) {
        std::memcpy(vram + LCD_WIDTH * 100, source, sizeof source);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = REFERENCE_PIXELS;
}
BENCHMARK(BM_MemcpyRows);

// One line of text in the font of size range(0), in text mode range(1).
void BM_TextAA(benchmark::State& state) {
    const GUI_FONT* font = state.range(0) == 32 ? &GUI_FontArial32AA4 : &GUI_FontArial16AA4;
    const int mode = static_cast<int>(state.range(1));
    guiResetContext();
    GUI_SetFont(font);
    GUI_SetColor(0x3C5A96);
    GUI_SetBkColor(0x102030);
    GUI_SetTextMode(mode);
    std::memset(vram, 0, sizeof vram);
    for (auto _ : state) {
        GUI_DispStringAt(LINE, 10, 100);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = static_cast<double>(GUI_GetStringDistX(LINE)) * GUI_GetFontDistY();
    state.SetLabel(mode == GUI_TM_TRANS ? "transparent" : mode == GUI_TM_XOR ? "xor" : "normal");
    guiResetContext();
}
BENCHMARK(BM_TextAA)
    ->Args({16, GUI_TM_NORMAL})
    ->Args({32, GUI_TM_NORMAL})
    ->Args({16, GUI_TM_TRANS})
    ->Args({32, GUI_TM_TRANS})
    ->Args({32, GUI_TM_XOR});

// The same line turned a quarter: every pixel a stride of a whole row away from the last.
void BM_TextAAClockwise(benchmark::State& state) {
    guiResetContext();
    GUI_SetFont(&GUI_FontArial32AA4);
    GUI_RECT rect{300, 0, 349, 479};
    for (auto _ : state) {
        GUI_DispStringInRectEx(LINE, &rect, GUI_TA_LEFT, -1, GUI_ROTATE_CW);
        benchmark::ClobberMemory();
    }
    const int width = GUI_GetStringDistX(LINE) < 480 ? GUI_GetStringDistX(LINE) : 480;
    state.counters["px"] = static_cast<double>(width) * GUI_GetFontDistY();
    guiResetContext();
}
BENCHMARK(BM_TextAAClockwise);

} // namespace

int main(int argc, char** argv) {
    return runPixelBenchmarks(argc, argv, "BM_MemsetRows", "memset");
}
