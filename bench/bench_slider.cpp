// One "sv" on a slider whose thumb centre travels 400 pixels, against a memcpy of the pixels it
// must change (the thumb and the track it uncovers), both timed in the same run. The panel's
// scan is put just past the thumb's row before each call, so the figure is the redraw and not
// the wait for the scan. The SliderValue runs time the whole "sv" line (matching and scanning it
// included); the SliderRedraw runs time ZQ_Slider_Value alone, which is what the memcpy bounds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/board/interrupt.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/board/row_wait.h"
#include "firmware/board/timer.h"
#include "firmware/core/interpreter.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/gui/context.h"
#include "firmware/resources/image_format.h"
#include "firmware/widgets/sliders.h"
#include "sim/board/board.h"
#include "tests/unit/image_builder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int THUMB_W = 21, THUMB_H = 30;
constexpr int TRACK_W = 400 + THUMB_W, TRACK_H = 30; // the centre travels 400 pixels
constexpr int TOP = 200;

std::vector<uint8_t> pixels(int width, int height, uint16_t seed) {
    std::vector<uint8_t> out;
    for (int i = 0; i < width * height; ++i) {
        const uint16_t p = static_cast<uint16_t>(seed + i * 7);
        out.push_back(static_cast<uint8_t>(p));
        out.push_back(static_cast<uint8_t>(p >> 8));
    }
    return out;
}

// Nanoseconds per memcpy of `count` pixels, over enough copies to see past the clock.
double memcpyNs(size_t count) {
    constexpr int COPIES = 200000;
    std::vector<uint16_t> from(count, 0x1234), to(count);
    const Clock::time_point begin = Clock::now();
    for (int i = 0; i < COPIES; ++i) {
        benchmark::DoNotOptimize(from.data());
        std::memcpy(to.data(), from.data(), count * sizeof(uint16_t));
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - begin).count() / COPIES;
}

unsigned run(const char* text) {
    char line[64];
    std::strncpy(line, text, sizeof line - 1);
    line[sizeof line - 1] = 0;
    return parse_command(line);
}

// Alternates the thumb between two values `step` pixels apart, through the whole "sv" line or
// through the redraw alone.
enum class Through { Line, Redraw };
void sliderValue(benchmark::State& state, int step, Through through) {
    sim::Board board({0, irq_handler});
    startupDrawingState();
    guiResetContext();
    test_image::ImageBuilder image(3);
    image.macros({});
    image.bitmap(1, image_format::RECORD_BITMAP, TRACK_W, TRACK_H, pixels(TRACK_W, TRACK_H, 0x0800));
    image.bitmap(2, image_format::RECORD_BITMAP, THUMB_W, THUMB_H, pixels(THUMB_W, THUMB_H, 0xF000));
    image.load();
    ZQ_Slider_Init();
    if (run("sl 200 1 100 200 2 0 1 0 0 400 0") != 1) state.SkipWithError("slider not defined");
    // The panel is not started here: a 60 Hz frame, and the scan just past the row the redraw
    // waits for, so that the wait ends at once.
    msPerFrame = 17;
    const int64_t target = rowWaitTarget(TOP + THUMB_H / 2, msPerFrame, LCD_HEIGHT);
    const std::string lines[2] = {"sv 200 100", "sv 200 " + std::to_string(100 + step)};
    const int32_t values[2] = {100, 100 + step};
    const size_t changed = size_t(THUMB_W) * THUMB_H + size_t(step < THUMB_W ? step : THUMB_W) * THUMB_H;
    const double reference = memcpyNs(changed);
    int i = 0;
    const Clock::time_point begin = Clock::now();
    for (auto _ : state) {
        frameTimer = static_cast<uint32_t>(target + 1);
        i ^= 1;
        if (through == Through::Line)
            run(lines[i].c_str());
        else
            ZQ_Slider_Value(200, values[i]);
        benchmark::ClobberMemory();
    }
    const double svNs = std::chrono::duration<double, std::nano>(Clock::now() - begin).count() /
                        static_cast<double>(state.iterations());
    int32_t value = 0;
    if (!linearSliderValue(200, value) || (value != 100 && value != 100 + step))
        state.SkipWithError("value wrong");
    state.counters["sv_ns"] = svNs;
    state.counters["memcpy_ns"] = reference;
    state.counters["sv_per_memcpy"] = svNs / reference;
    state.counters["px"] = static_cast<double>(changed);
}

void BM_SliderValueOnePixel(benchmark::State& state) {
    sliderValue(state, 1, Through::Line);
}
BENCHMARK(BM_SliderValueOnePixel);

void BM_SliderValueJump(benchmark::State& state) {
    sliderValue(state, 200, Through::Line);
}
BENCHMARK(BM_SliderValueJump);

void BM_SliderRedrawOnePixel(benchmark::State& state) {
    sliderValue(state, 1, Through::Redraw);
}
BENCHMARK(BM_SliderRedrawOnePixel);

void BM_SliderRedrawJump(benchmark::State& state) {
    sliderValue(state, 200, Through::Redraw);
}
BENCHMARK(BM_SliderRedrawJump);

} // namespace

BENCHMARK_MAIN();
