// Knobs on the running controller: the angle arithmetic, values set and turned, the turning knob
// that counts whole turns, and what a freed hot spot leaves of a knob.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "firmware/touch/hot_spot_commands.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_sensing.h"
#include "firmware/widgets/circular_slider_commands.h"
#include "firmware/widgets/circular_sliders.h"
#include "firmware/widgets/knob_angles.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/image_builder.h"

namespace {

constexpr double DEG = 3.14159265358979323846 / 180;
constexpr uint16_t GREY = 0x4208;
constexpr uint16_t RED = 0xF800;

TEST(KnobAnglesTest, DegreesComeBackWithinHalfATurn) {
    struct Case {
        double degrees, expected;
    };
    for (const Case& c : std::vector<Case>{{0, 0},
                                           {90, 90},
                                           {180, 180},
                                           {225, -135},
                                           {315, -45},
                                           {360, 0},
                                           {-90, -90},
                                           {-200, 160},
                                           {725, 5},
                                           {-725, -5}})
        EXPECT_NEAR(Deg2atan2(c.degrees), c.expected * DEG, 1e-5) << c.degrees;
}

TEST(KnobAnglesTest, QuadrantsCountCounterClockwiseFromTheRight) {
    struct Case {
        float angle;
        int quadrant;
    };
    // A float nearest pi lies above the pi the knobs use, and so is no angle at all.
    for (const Case& c : std::vector<Case>{{0.0f, 1},
                                           {1.5f, 1},
                                           {1.6f, 2},
                                           {3.14159f, 2},
                                           {static_cast<float>(KNOB_PI), 0},
                                           {-3.14159f, 3},
                                           {-1.6f, 3},
                                           {-1.5f, 4},
                                           {-0.1f, 4},
                                           {4.0f, 0},
                                           {std::nanf(""), 0}})
        EXPECT_EQ(findQuadrant(c.angle), c.quadrant) << c.angle;
}

TEST(KnobAnglesTest, ClockwiseTurnsArePositiveAlsoAcrossTheLeft) {
    struct Case {
        double from, to, expected; // degrees
    };
    for (const Case& c : std::vector<Case>{{10, 5, 5},
                                           {5, -5, 10},
                                           {-5, 5, -10},
                                           {170, -170, -20}, // counter-clockwise through 180
                                           {-170, 170, 20},  // clockwise through 180
                                           {135, -45, 0},    // straight across the centre
                                           {-100, 20, 0}})
        EXPECT_NEAR(angleDiff(static_cast<float>(c.from * DEG), static_cast<float>(c.to * DEG)),
                    c.expected * DEG, 1e-4)
            << c.from << " to " << c.to;
}

TEST(KnobAnglesTest, PolarAndBack) {
    PolarPoint p{};
    EXPECT_FALSE(toPolar(0, 0, p));
    ASSERT_TRUE(toPolar(-3, 4, p));
    EXPECT_FLOAT_EQ(p.radius, 5.0f);
    int32_t x = 0, y = 0;
    toRectangular(static_cast<float>(225 * DEG), 40.9f, x, y); // radius cut to 40 first
    EXPECT_EQ(x, -28);
    EXPECT_EQ(y, -28);
}

class CircularSliderTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    void SetUp() override {
        enableTouch(0);
        test_image::ImageBuilder image(3);
        image.bitmap(1, image_format::RECORD_BITMAP, 101, 101, flat(101 * 101, GREY));
        image.bitmap(2, image_format::RECORD_BITMAP, 21, 21, flat(21 * 21, RED));
        image.load();
        rig.received();
    }

    static std::vector<uint8_t> flat(unsigned count, uint16_t index) {
        std::vector<uint8_t> out;
        for (unsigned i = 0; i < count; ++i) {
            out.push_back(static_cast<uint8_t>(index));
            out.push_back(static_cast<uint8_t>(index >> 8));
        }
        return out;
    }

    // The finger on the drawing circle of a knob centred on (150, 150), radius 40.
    static void onCircle(double degrees, int32_t& x, int32_t& y) {
        x = static_cast<int32_t>(std::lround(150 + 40 * std::cos(degrees * DEG)));
        y = static_cast<int32_t>(std::lround(150 - 40 * std::sin(degrees * DEG)));
    }

    // Turns the finger from `from` degrees by `by` (negative: clockwise) in steps of 5.
    int32_t turn(int slot, double from, double by) {
        int32_t value = circSliders[slot].value;
        const int steps = static_cast<int>(std::fabs(by) / 5);
        for (int i = 1; i <= steps; ++i) {
            int32_t x = 0, y = 0;
            onCircle(from + (by < 0 ? -5 : 5) * i, x, y);
            value = CircSliderTouched(slot, x, y);
        }
        return value;
    }
};

TEST_F(CircularSliderTest, ValuesPlaceTheThumbOneDegreeEach) {
    ASSERT_EQ(rig.run(CmdCircSliderDefine, "slc 130 1 100 100 2 1 270 0 0 1 315 225 0 40 20"), 1u);
    const int slot = CircSliderFind(130);
    ASSERT_GE(slot, 0);
    EXPECT_NEAR(circSliders[slot].radPerValue, DEG, 1e-6);
    struct Case {
        int value;
        int32_t x, y;
    };
    for (const Case& c : std::vector<Case>{{0, 122, 178}, {90, 122, 122}, {180, 178, 122}, {270, 178, 178}}) {
        EXPECT_EQ(CircSetVarsAndDraw(130, c.value), 1);
        EXPECT_EQ(circSliders[slot].thumbX, c.x) << c.value;
        EXPECT_EQ(circSliders[slot].thumbY, c.y) << c.value;
    }
    int32_t value = 0;
    EXPECT_TRUE(circSliderValue(130, value));
    EXPECT_EQ(value, 270);
    EXPECT_FALSE(circSliderValue(131, value));
    EXPECT_TRUE(isXYinCircSlider(201, 201)); // the hot spot reaches one past the dial
    EXPECT_FALSE(isXYinCircSlider(99, 150));
    EXPECT_EQ(rig.received(), "");
}

TEST_F(CircularSliderTest, AnArcWhoseStartLiesPastItsEndRunsClockwiseToTheEnd) {
    // 315 clockwise to 225 is a quarter turn, under the dial: its last value sits at 225
    ASSERT_EQ(rig.run(CmdCircSliderDefine, "slc 130 1 100 100 2 1 90 0 90 1 225 315 0 40 20"), 1u);
    const int slot = CircSliderFind(130);
    EXPECT_NEAR(circSliders[slot].arc, 90 * DEG, 1e-5);
    EXPECT_EQ(circSliders[slot].thumbX, 122);
    EXPECT_EQ(circSliders[slot].thumbY, 178);
}

TEST_F(CircularSliderTest, TenTurnsTakeTheTurningKnobFromMinToMaxAndNoFurther) {
    // 100 a turn, 0 to 1000, value 0 at the top
    ASSERT_EQ(rig.run(CmdCircSliderDefine, "slc 140 1 100 100 2 2 1000 0 0 100 0 0 90 40 20"), 1u);
    const int slot = CircSliderFind(140);
    int32_t x = 0, y = 0;
    onCircle(90, x, y);
    EXPECT_EQ(CircSliderTouched(slot, x, y), 0);
    EXPECT_EQ(turn(slot, 90, -360), 100);
    // the travel adds up in single precision, so the last step lands a hair short of 1000
    EXPECT_GE(turn(slot, 90, -360 * 9), 999);
    EXPECT_EQ(turn(slot, 90, -10), 1000);
    EXPECT_EQ(turn(slot, 80, -170), 1000);
    // back counter-clockwise at once, from wherever the finger stopped
    EXPECT_EQ(turn(slot, -90, 90), 975);
    // and counter-clockwise past 0 it stays there
    EXPECT_EQ(turn(slot, 0, 360 * 11), 0);
}

TEST_F(CircularSliderTest, OnlyAFingerOnTheThumbAndNotAcrossTheCentreTurnsIt) {
    ASSERT_EQ(rig.run(CmdCircSliderDefine, "slc 130 1 100 100 2 1 270 0 90 1 315 225 0 40 20"), 1u);
    const int slot = CircSliderFind(130);
    // the thumb at 135 degrees, (122, 122): a finger on the dial elsewhere does nothing
    EXPECT_EQ(CircSliderTouched(slot, 178, 178), 90);
    EXPECT_EQ(CircSliderTouched(slot, 150, 150), 90); // the centre has no direction
    // the thumb dragged to the lower right between two samples: a jump across the centre
    circSliders[slot].maxRange = 200;
    const float before = circSliders[slot].thumbAngle;
    EXPECT_EQ(CircSliderTouched(slot, 122, 122), 90);
    EXPECT_EQ(circSliders[slot].thumbAngle, before);
    EXPECT_EQ(CircSliderTouched(slot, 121, 121), 90);
    EXPECT_EQ(CircSliderTouched(5, 122, 122), 0); // a free slot
}

TEST_F(CircularSliderTest, AFreedHotSpotKeepsTheKnobButEndsItsTouchesAndValues) {
    ASSERT_EQ(rig.run(CmdCircSliderDefine, "slc 130 1 100 100 2 1 270 0 0 1 315 225 0 40 20"), 1u);
    EXPECT_EQ(TouchHotSpots[130].type, SPOT_PLAIN);
    EXPECT_EQ(TouchHotSpots[130].right, 201);
    EXPECT_TRUE(TouchHotSpots[130].options & OPT_NOTIFY);
    ASSERT_EQ(rig.run(CmdHotSpotClear, "xc 130"), 1u);
    EXPECT_EQ(CircSliderFind(130), 0);
    EXPECT_FALSE(isXYinCircSlider(0, 0));
    EXPECT_EQ(rig.run(CmdCircSliderValue, "svc 130 10"), 0u);
    EXPECT_EQ(CircSliderTouched(0, 122, 178), 0);
    // a plain hot spot on the index makes the knob react again, drawn at its new corner
    ASSERT_EQ(rig.run(CmdHotSpotPlain, "xs 130 200 100 301 201"), 1u);
    EXPECT_EQ(rig.run(CmdCircSliderValue, "svc 130 90"), 1u);
    EXPECT_EQ(circSliders[0].thumbX, 222);
    EXPECT_EQ(circSliders[0].thumbY, 122);
}

} // namespace
