// The value/pixel scale: its conversions at the ends, rounding half up between them, flipping,
// degenerate ranges and the refusal of an orientation that is neither axis.
#include <gtest/gtest.h>

#include <cstdint>

#include "firmware/widgets/chart_scale.h"

namespace {

ChartScale scaleOf(int32_t x0, int32_t x1, int32_t horizontal, int32_t flip, int32_t max, int32_t min) {
    ChartScale s{};
    EXPECT_EQ(ZQ_Chart_Common(s, x0, x0, x1, x1, horizontal, flip, max, min, 0), 1);
    return s;
}

TEST(ChartScaleTest, CommonFillsTheRecordAndRefusesOtherOrientations) {
    ChartScale s{};
    ASSERT_EQ(ZQ_Chart_Common(s, 10, 20, 110, 25, 1, 7, 50, -50, 3), 1);
    EXPECT_EQ(s.length, 100);
    EXPECT_TRUE(scaleFlipped(s));
    EXPECT_EQ(s.vmax, 50);
    EXPECT_EQ(s.vmin, -50);
    EXPECT_EQ(s.extra, 3);
    ASSERT_EQ(ZQ_Chart_Common(s, 10, 20, 110, 25, 0, 0, 50, -50, 0), 1);
    EXPECT_EQ(s.length, 5);
    EXPECT_FALSE(scaleFlipped(s));

    const ChartScale before = s;
    for (int32_t horizontal : {2, -1}) {
        EXPECT_EQ(ZQ_Chart_Common(s, 0, 0, 9, 9, horizontal, 0, 9, 0, 0), 0);
        EXPECT_EQ(s.length, before.length);
        EXPECT_EQ(s.sx1, before.sx1);
    }
}

TEST(ChartScaleTest, PixelToValueRoundsHalfUpAndHonoursFlip) {
    struct Case {
        int32_t x0, x1, flip, max, min, p, value;
    } cases[] = {
        {100, 300, 0, 100, 0, 200, 50},  // the middle of a 200-pixel travel
        {100, 300, 0, 100, 0, 100, 0},   // start
        {100, 300, 0, 100, 0, 300, 100}, // end
        {100, 300, 0, 100, 0, 99, 0},    // before the start
        {100, 300, 0, 100, 0, 301, 100}, // beyond the end
        {100, 300, 0, 100, 0, 101, 1},   // 0.5 rounds up
        {100, 300, 0, 100, 0, 103, 2},   // 1.5 rounds up
        {100, 300, 1, 100, 0, 100, 100}, // flipped: maximum at the start
        {100, 300, 1, 100, 0, 300, 0},
        {100, 300, 1, 100, 0, 101, 99},
        {100, 300, 1, 100, 0, 99, 0}, // outside the track the flip does not count
        {100, 300, 1, 100, 0, 301, 100},
        {0, 3, 0, 10, -10, 1, -3}, // -10 + 6.67 rounds to -3
        {0, 3, 0, 10, -10, 2, 3},
        {0, 3, 0, -10, 10, 1, 4}, // a falling range: 10 - 6.67 rounds to 4
        {0, 3, 0, -10, 10, 2, -3},
        {5, 5, 0, 9, 1, 5, 0}, // zero length
        {0, 2000000000, 0, INT32_MAX, INT32_MIN, 1000000000, 0},
        {0, INT32_MAX, 0, INT32_MAX, INT32_MIN, INT32_MAX - 1, INT32_MAX - 2},
    };
    for (const Case& c : cases) {
        const ChartScale s = scaleOf(c.x0, c.x1, 1, c.flip, c.max, c.min);
        EXPECT_EQ(ZQ_Chart_pixel_to_value(s, c.p), c.value)
            << c.x0 << ".." << c.x1 << " flip " << c.flip << " p " << c.p;
        const ChartScale vertical = scaleOf(c.x0, c.x1, 0, c.flip, c.max, c.min);
        EXPECT_EQ(ZQ_Chart_pixel_to_value(vertical, c.p), c.value);
    }
}

TEST(ChartScaleTest, ValueToPixelMarksValuesOutsideTheRange) {
    const ChartScale s = scaleOf(100, 300, 1, 0, 100, 0);
    EXPECT_EQ(ZQ_Chart_value_to_pixel(s, -1), -1);
    EXPECT_EQ(ZQ_Chart_value_to_pixel(s, 101), -2);
    EXPECT_EQ(ZQ_Chart_value_to_pixel(s, 0), 0);
    EXPECT_EQ(ZQ_Chart_value_to_pixel(s, 33), 66);
    EXPECT_EQ(ZQ_Chart_value_to_pixel(s, 100), 200);
    const ChartScale negative = scaleOf(0, 7, 1, 0, -1, -8);
    EXPECT_EQ(ZQ_Chart_value_to_pixel(negative, -5), 3);
    const ChartScale flat = scaleOf(0, 50, 1, 0, 4, 4);
    EXPECT_EQ(ZQ_Chart_value_to_pixel(flat, 4), 0);
    const ChartScale wide = scaleOf(0, 400, 1, 0, INT32_MAX, INT32_MIN);
    EXPECT_EQ(ZQ_Chart_value_to_pixel(wide, INT32_MAX), 400);
    EXPECT_EQ(ZQ_Chart_value_to_pixel(wide, 0), 200);
}

} // namespace
