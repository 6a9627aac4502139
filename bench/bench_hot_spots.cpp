// One touch poll over a full table: 256 defined spots side by side and the finger held on the
// last one, so that the search walks every record, next to the bare containment test of 256
// rectangles in a plain array; the poll's cost as a ratio of the two.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/run_ratio_reporter.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_events.h"
#include "firmware/touch/touch_sensing.h"

namespace {

constexpr int32_t SPOT_WIDTH = 3; // 256 spots of 3 x 3 pixels in rows of 200
constexpr int32_t PER_ROW = 200;

struct Rect {
    int32_t left, top, right, bottom;
};

Rect rectOf(int n) {
    const int32_t x = (n % PER_ROW) * SPOT_WIDTH;
    const int32_t y = (n / PER_ROW) * SPOT_WIDTH;
    return {x, y, x + SPOT_WIDTH - 1, y + SPOT_WIDTH - 1};
}

// Every record a plain area, the finger on the last one, which is already pressed: each poll
// then searches the whole table and finds the held spot.
void prepareTable() {
    for (int n = 0; n < HOT_SPOT_COUNT; ++n) {
        const Rect r = rectOf(n);
        TouchHotSpots[n] = {SPOT_PLAIN, r.left, r.top, r.right, r.bottom, 0, 0, 0, 0};
    }
    xyPhysMinMax[0] = 0;
    xyPhysMinMax[1] = 799;
    xyPhysMinMax[2] = 0;
    xyPhysMinMax[3] = 479;
    const Rect last = rectOf(LAST_SPOT);
    ZQ_Touch_Set_State(1, last.left + 1, last.top + 1);
    previousSpot = LAST_SPOT;
    TouchHotSpots[LAST_SPOT].status = STATUS_PRESSED;
}

void BM_TouchPollOverFullTable(benchmark::State& state) {
    prepareTable();
    for (auto _ : state) {
        handle_touch();
        benchmark::DoNotOptimize(currentSpot);
    }
    if (currentSpot != LAST_SPOT) state.SkipWithError("the poll did not find the held spot");
}
BENCHMARK(BM_TouchPollOverFullTable);

void BM_ContainmentOf256Rects(benchmark::State& state) {
    std::vector<Rect> rects;
    for (int n = 0; n < HOT_SPOT_COUNT; ++n)
        rects.push_back(rectOf(n));
    const Rect last = rectOf(LAST_SPOT);
    int32_t x = last.left + 1;
    int32_t y = last.top + 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        int found = -1;
        for (int n = 0; n < HOT_SPOT_COUNT; ++n) {
            const Rect& r = rects[static_cast<size_t>(n)];
            if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
                found = n;
                break;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ContainmentOf256Rects);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RunRatioReporter reporter(
        "BM_TouchPollOverFullTable", "BM_ContainmentOf256Rects", [](double measured, double ratio) {
            std::printf("\none poll over 256 spots: %.0f ns; / bare search of 256 rectangles: %.2f "
                        "(target: a few microseconds)\n",
                        measured, ratio);
        });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
