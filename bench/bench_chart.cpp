// One "cv" on a 700 x 200 scrolling chart against a memmove of the chart's pixels, measured in the
// same run. The chart moves its whole area right by a step and draws two pens' segments; the
// summary gives its time per chart pixel as a multiple of the memmove's (the target is 2 or less).
#include <benchmark/benchmark.h>

#include "pixel_ratio_reporter.h"

#include <cstring>

#include "firmware/board/lcd_driver.h"
#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"
#include "firmware/widgets/chart_commands.h"
#include "firmware/widgets/charts.h"

namespace {

constexpr int X0 = 50, Y0 = 100, WIDTH = 700, HEIGHT = 200;
constexpr int AREA = WIDTH * HEIGHT;

void BM_MemmoveChartArea(benchmark::State& state) {
    std::memset(vram, 0x5A, sizeof vram);
    uint16_t* area = &vram[Y0 * LCD_WIDTH];
    for (auto _ : state) {
        std::memmove(area + 1, area, (AREA - 1) * sizeof *area);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = AREA;
}
BENCHMARK(BM_MemmoveChartArea);

void BM_ChartValueScroll(benchmark::State& state) {
    guiResetContext();
    ZQ_Chart_Init();
    const uint8_t step = static_cast<uint8_t>(state.range(0));
    ZQ_Chart_Setup(0, CHART_SCROLL, step, X0, Y0, X0 + WIDTH - 1, Y0 + HEIGHT - 1, 0, 100, 0x000000);
    ZQ_Chart_Set_Pen(0, 0, 0x0000FF, 1);
    ZQ_Chart_Set_Pen(0, 1, 0x00FF00, 3);
    int sample = 0;
    for (auto _ : state) {
        char line[32] = "cv 0 00 00";
        line[5] = static_cast<char>('0' + sample % 10);
        line[8] = static_cast<char>('9' - sample % 10);
        ++sample;
        benchmark::DoNotOptimize(CmdChartValue(line));
        benchmark::ClobberMemory();
    }
    state.counters["px"] = AREA;
    state.SetLabel("step " + std::to_string(step));
}
BENCHMARK(BM_ChartValueScroll)->Arg(1)->Arg(10);

} // namespace

int main(int argc, char** argv) {
    return runPixelBenchmarks(argc, argv, "BM_MemmoveChartArea", "a memmove of the chart area");
}
