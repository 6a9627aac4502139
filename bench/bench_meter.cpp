// A meter update (the old needle erased by repainting the dial inside its box, the new one
// filled) next to repainting the dial inside the needle's box twice, the old position's and the
// new one's, in the same run. The update's time per pixel as a multiple of the reference's is
// its cost in units of those two repaints: at most 1.
#include <benchmark/benchmark.h>

#include "pixel_ratio_reporter.h"

#include <cstdint>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/gui/context.h"
#include "firmware/widgets/meters.h"
#include "tests/unit/image_builder.h"

namespace {

constexpr int DIAL = 200;
constexpr int32_t LOW = 0, HIGH = 50; // lower left and straight up: two different boxes

// A 200 x 200 dial with a 90-pixel needle about its centre, defined as meter 0.
void prepareMeter() {
    static bool done = false;
    if (done) return;
    done = true;
    guiResetContext();
    test_image::ImageBuilder image(2);
    std::vector<uint8_t> pixels;
    for (int i = 0; i < DIAL * DIAL; ++i) {
        const auto v = static_cast<uint16_t>(i * 0x9E37u >> 3);
        pixels.push_back(static_cast<uint8_t>(v));
        pixels.push_back(static_cast<uint8_t>(v >> 8));
    }
    image.bitmap(1, image_format::RECORD_BITMAP, DIAL, DIAL, pixels);
    image.load();
    MeterDefinition definition{};
    definition.bitmap = 1;
    definition.x = definition.y = 100;
    definition.max = 100;
    definition.angle1 = 45;
    definition.angle2 = 315;
    definition.pivotDx = definition.pivotDy = DIAL / 2;
    definition.points = 4;
    definition.needle[0] = {-4, 0};
    definition.needle[1] = {0, -10};
    definition.needle[2] = {4, 0};
    definition.needle[3] = {0, 90};
    meterDefine(definition);
}

MeterBox boxAt(int32_t v) {
    meterMoveNeedle(0, v);
    return meters[0].lastBox;
}

int64_t pixelsOf(const MeterBox& b) {
    return int64_t{b.x1 - b.x0 + 1} * (b.y1 - b.y0 + 1);
}

void repaintBox(const ExtDirEntry* dial, const MeterBox& b) {
    const GUI_RECT clip{b.x0, b.y0, b.x1, b.y1};
    const GUI_RECT previous = GUI_SetClipRect(&clip);
    ZQ_DrawBitmap(dial, 100, 100);
    GUI_SetClipRect(&previous);
}

// Both benchmarks count the pixels of the two boxes per update, so their time per pixel
// compares as their time per update does.
double boxPixels() {
    return static_cast<double>(pixelsOf(boxAt(LOW)) + pixelsOf(boxAt(HIGH)));
}

void BM_RepaintNeedleBoxTwice(benchmark::State& state) {
    prepareMeter();
    const MeterBox low = boxAt(LOW), high = boxAt(HIGH);
    const ExtDirEntry* dial = ZQ_GetExtBitmap(1);
    for (auto _ : state) {
        repaintBox(dial, low);
        repaintBox(dial, high);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = boxPixels();
}
BENCHMARK(BM_RepaintNeedleBoxTwice);

void BM_MeterUpdate(benchmark::State& state) {
    prepareMeter();
    const double px = boxPixels();
    int32_t v = LOW;
    for (auto _ : state) {
        v = v == LOW ? HIGH : LOW;
        meterMoveNeedle(0, v);
        benchmark::ClobberMemory();
    }
    if (meters[0].lastValue != v) state.SkipWithError("the needle did not move");
    state.counters["px"] = px;
}
BENCHMARK(BM_MeterUpdate);

} // namespace

int main(int argc, char** argv) {
    return runPixelBenchmarks(argc, argv, "BM_RepaintNeedleBoxTwice", "repainting the needle's box twice");
}
