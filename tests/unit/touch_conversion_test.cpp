// The touch arithmetic on its own: pressure values, raw-to-screen conversion, the release latch,
// the trace buffer and the mode words. The sampler on a running board is in touch_sensing_test.
#include <gtest/gtest.h>

#include <cstdint>

#include "firmware/common/settings_record.h"
#include "firmware/touch/touch_commands.h"
#include "firmware/touch/touch_sensing.h"

namespace {

// Calls the conversions directly, with neither board nor fixture. They work on global state,
// namely xyPhysMinMax, eepromData, the published touch and the trace buffer, which outlives a
// test, so a test that depends on one of these sets it first. Raw values go in through
// ZQ_Touch_Set_State or as arguments and come back as screen coordinates, which are checked
// against figures worked out by hand.
void defaultExtents() {
    xyPhysMinMax[0] = 9;
    xyPhysMinMax[1] = 603;
    xyPhysMinMax[2] = 5;
    xyPhysMinMax[3] = 497;
}

// With q = z2 * 256 / z1, the pressure is y * 130 / 1024 + x * (q - 256) / 1024, each division
// truncated and all of it in 32 unsigned bits. In the fifth row q - 256 is -86, and 4 * -86 wraps
// to 4294966952, which over 1024 is 4194303.
TEST(TouchPressure, WrappingUnsignedArithmetic) {
    struct Case {
        uint32_t x, y, z1, z2, press;
    };
    const Case cases[] = {
        {400, 300, 200, 400, 38 + 100}, // q = 512: (300*130)/1024 + (400*256)/1024
        {100, 0, 256, 256, 0},          // q = 256: only the Y term, which is 0
        {100, 1024, 256, 256, 130},     // full-scale Y alone
        {10, 0, 0, 5, 4194301},         // Z1 0: q saturates to 0xFFFFFFFF
        {4, 0, 300, 200, 4194303},      // q 170 < 256: q - 256 wraps, 4 * (2^32 - 86) wraps too
        {512, 512, 100, 300, 65 + (512 * 512) / 1024}, // q = 768
    };
    for (const Case& c : cases)
        EXPECT_EQ(touchPressure(c.x, c.y, c.z1, c.z2), c.press)
            << c.x << " " << c.y << " " << c.z1 << " " << c.z2;
}

TEST(TouchConversion, ExtentsMapToTheScreenEdges) {
    defaultExtents();
    EXPECT_EQ(ADC2X(9), 0);
    EXPECT_EQ(ADC2X(603), 799);
    EXPECT_EQ(ADC2Y(5), 0);
    EXPECT_EQ(ADC2Y(497), 479);
    EXPECT_EQ(ADC2X(0), -12); // (0 - 9) * 799 / 594 truncates toward zero
    // A downward axis.
    xyPhysMinMax[0] = 603;
    // With the ends exchanged both the difference and the divisor turn negative, so the signs
    // cancel and the same formula serves.
    xyPhysMinMax[1] = 9;
    EXPECT_EQ(ADC2X(603), 0);
    EXPECT_EQ(ADC2X(9), 799);
}

TEST(TouchConversion, EqualExtentsGiveTheEdgeInsteadOfDividingByZero) {
    xyPhysMinMax[0] = xyPhysMinMax[1] = 300;
    xyPhysMinMax[2] = xyPhysMinMax[3] = 200;
    EXPECT_EQ(ADC2X(300), 0);
    EXPECT_EQ(ADC2Y(200), 0);
    // Even a reading away from the extents gives the edge, as there is no span to scale it by.
    EXPECT_EQ(ADC2X(500), 0);
    // The only point that lies inside extents of zero width, so ZQ_GetLocation gets as far as the
    // conversion.
    ZQ_Touch_Set_State(1, 300, 200);
    int32_t x = 5, y = 5;
    ZQ_GetLocation(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

TEST(TouchConversion, LocationOnlyInsideTheExtentsBoundsIncluded) {
    defaultExtents();
    struct Case {
        uint8_t pressed;
        int32_t first, second, x, y;
    };
    // Either coordinate outside its extents spoils both results: 8 is one below the X minimum and
    // 498 one above the Y maximum.
    const Case cases[] = {
        {1, 9, 5, 0, 0},       {1, 603, 497, 799, 479}, {1, 8, 100, -1, -1},
        {1, 100, 498, -1, -1}, {0, 100, 100, -1, -1},   {1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        ZQ_Touch_Set_State(c.pressed, c.first, c.second);
        // Start values that no row expects, so an output left unwritten would show.
        int32_t x = 7, y = 7;
        ZQ_GetLocation(&x, &y);
        EXPECT_EQ(x, c.x) << c.first << "," << c.second;
        EXPECT_EQ(y, c.y) << c.first << "," << c.second;
    }
}

TEST(TouchConversion, ReleaseLatchIsTrueOncePerRelease) {
    defaultExtents();
    ZQ_Touch_Set_State(0, -1, -1);
    int32_t x, y;
    EXPECT_TRUE(ZQ_GetTouch(&x, &y)); // once at start-up with nothing touching
    EXPECT_FALSE(ZQ_GetTouch(&x, &y));
    ZQ_Touch_Set_State(1, 300, 250);
    // The return value tells only of a release; the position is written all the same, as the next
    // two lines check.
    EXPECT_FALSE(ZQ_GetTouch(&x, &y));
    EXPECT_EQ(x, ADC2X(300));
    EXPECT_EQ(y, ADC2Y(250));
    EXPECT_FALSE(ZQ_GetTouch(&x, &y));
    ZQ_Touch_Set_State(0, -1, -1);
    EXPECT_TRUE(ZQ_GetTouch(&x, &y));
    EXPECT_EQ(x, -1);
    EXPECT_FALSE(ZQ_GetTouch(&x, &y));
    EXPECT_FALSE(ZQ_GetTouch(&x, &y));
}

TEST(TouchConversion, ScreenPointOfARawPairFollowsTouchSwap) {
    defaultExtents();
    int32_t x = 100, y = 300;
    eepromData.touchSwap = 0;
    // Converts its arguments in place. With touchSwap 0 the second raw value becomes screen x;
    // with 1 the pair keeps its order.
    convToScreenXY(x, y);
    EXPECT_EQ(x, ADC2X(300));
    EXPECT_EQ(y, ADC2Y(100));
    x = 100;
    y = 300;
    eepromData.touchSwap = 1;
    convToScreenXY(x, y);
    EXPECT_EQ(x, ADC2X(100));
    EXPECT_EQ(y, ADC2Y(300));
}

TEST(TouchTrace, HoldsOneHundredEntriesAndDropsTheRest) {
    ClearTtrace();
    // One entry more than fits: the last is dropped and neither wraps to the start nor overwrites
    // entry 99.
    for (int i = 1; i <= 101; ++i)
        ttrace(i, i, i);
    EXPECT_EQ(ttraceIndex, 100u);
    EXPECT_EQ(ttraceData[99].a, 100);
    ClearTtrace();
    EXPECT_EQ(ttraceIndex, 0u);
    // Clearing zeroes the entries as well as the index.
    EXPECT_EQ(ttraceData[99].a, 0);
    ttrace(101, 101, 101);
    EXPECT_EQ(ttraceData[0].a, 101);
}

TEST(TouchModeWords, LettersAndReport) {
    struct Case {
        const char* word;
        unsigned mode;
        const char* letters;
    };
    // The letters add up whatever their order: P is 2, L with W is 5, all three 7. An unknown
    // letter adds nothing, and S leaves the mode at 0 in spite of the P before it.
    const Case cases[] = {
        {"LPW", 7, "-LPW"}, {"PS", 0, "S---"}, {"P", 2, "-P-"}, {"WL", 5, "-L-W"}, {"x", 0, "S---"}};
    for (const Case& c : cases) {
        EXPECT_EQ(touchModeFromWord(c.word), c.mode) << c.word;
    }
    // Room for four letters and the terminator.
    char letters[5];
    touchModeLetters(7, letters);
    EXPECT_STREQ(letters, "-LPW");
    touchModeLetters(0, letters);
    EXPECT_STREQ(letters, "S---");
    touchModeLetters(2, letters);
    EXPECT_STREQ(letters, "--P-");
    touchModeLetters(5, letters);
    EXPECT_STREQ(letters, "-L-W");
}

TEST(TouchTemperature, TenthsOfADegree) {
    // Equal readings mean no difference at all, which leaves just the offset of -2730 tenths,
    // absolute zero in Celsius.
    EXPECT_EQ(temperatureTenths(600, 600), -2730);
    // 190 * 25000 / 4095 gives d, d * 2573 / 1000 gives k, and k - 2730 is 252, or 25.2 degrees.
    EXPECT_EQ(temperatureTenths(983, 1173), 252); // d = 1159, k = 2982
}

} // namespace
