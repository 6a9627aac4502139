// The touch controller and panel model on its own, byte by byte on its serial interface.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim/board/devices/touch_controller.h"

namespace {

using sim::Finger;
using sim::TouchController;
using sim::TouchPanelOptions;

// The firmware's default-calibration conversions.
int32_t column(int32_t raw) {
    // Raw 9 gives column 0 and raw 603 gives 799; a raw step is about 1.35 pixels, so neighbouring
    // columns can share a reading.
    return (raw - 9) * 799 / (603 - 9);
}
int32_t row(int32_t raw) {
    return (raw - 5) * 479 / (497 - 5);
}

// A frame of three bytes: the 12-bit result from the second and third.
uint32_t single(TouchController& t, uint8_t control) {
    // Selecting opens a frame and deselecting ends it; the model answers only in between.
    t.select(true);
    t.exchange(control);
    // Declarators in one statement are evaluated from left to right, so r1 is sure to be the
    // earlier byte.
    uint8_t r1 = t.exchange(0), r2 = t.exchange(0);
    t.select(false);
    // The first byte holds the upper seven bits and the second the lower five in its top bits, so
    // full scale is 127 * 32 + 31 = 4095.
    return uint32_t(r1) * 32 + r2 / 8;
}

// Runs two conversions in one frame and returns only the second; the result of the first is
// dropped.
uint32_t settled(TouchController& t, uint8_t first, uint8_t control) {
    t.select(true);
    t.exchange(first);
    t.exchange(0);
    // The next control byte goes out while the last byte of the first result comes in, so the
    // frame takes five bytes and not six.
    t.exchange(control);
    uint8_t r1 = t.exchange(0), r2 = t.exchange(0);
    t.select(false);
    return uint32_t(r1) * 32 + r2 / 8;
}

uint32_t tenBits(uint32_t v) {
    // Rounds a 12-bit result to the nearest 10-bit unit: 1601 gives 400 and 1602 gives 401.
    return (v + 2) / 4;
}

TEST(TouchPanelModel, EveryPixelMapsBackWithinOnePixel) {
    for (int32_t x = 0; x < 800; ++x)
        EXPECT_LE(std::abs(column(TouchController::rawForColumn(x)) - x), 1) << x;
    for (int32_t y = 0; y < 480; ++y)
        EXPECT_LE(std::abs(row(TouchController::rawForRow(y)) - y), 1) << y;
    EXPECT_EQ(column(TouchController::rawForColumn(400)), 400);
}

TEST(TouchPanelModel, FramesCarryThePositionOnTheRightChannels) {
    TouchController t;
    t.setFinger(Finger{true, 400, 240});
    // The first control byte ends in power-down bits 11 and the second in 00, so the frame leaves
    // the pen interrupt on again.
    const uint32_t x = tenBits(settled(t, 0xD3, 0xD2)), y = tenBits(settled(t, 0x93, 0x92));
    EXPECT_EQ(x, uint32_t(TouchController::rawForRow(240))); // the X layer runs along screen y
    EXPECT_EQ(y, uint32_t(TouchController::rawForColumn(400)));
    EXPECT_EQ(tenBits(single(t, 0xD2)), x);
    EXPECT_EQ(tenBits(single(t, 0x92)), y);
}

TEST(TouchPanelModel, PressurePresetsLandInAndOutOfTheDefaultWindow) {
    struct Case {
        uint32_t pressure;
        bool inside;
    };
    const Case cases[] = {{sim::FINGER_LIGHT, false}, {sim::FINGER_NORMAL, true}, {sim::FINGER_HEAVY, false}};
    for (const Case& c : cases) {
        // Two points near opposite corners and the centre, because both position readings enter
        // the pressure formula.
        for (auto [px, py] : {std::pair{20, 20}, std::pair{400, 240}, std::pair{780, 460}}) {
            TouchController t;
            t.setFinger(Finger{true, px, py, c.pressure});
            const uint32_t x = tenBits(settled(t, 0xD3, 0xD2)), y = tenBits(settled(t, 0x93, 0x92));
            const uint32_t z1 = tenBits(single(t, 0xBA)), z2 = tenBits(single(t, 0xCA));
            // An 8-bit conversion leaves the low four of the 12 bits zero; 16n then rounds to 4n.
            EXPECT_EQ(z1 % 4, 0u); // 8-bit conversions
            // Z1 of 0 would divide by zero, so the ratio saturates here as it does in the
            // firmware's arithmetic.
            const uint32_t q = z1 == 0 ? 0xFFFFFFFFu : z2 * 256 / z1;
            const uint32_t press = y * 130 / 1024 + x * (q - 256) / 1024;
            EXPECT_EQ(press >= 250 && press <= 700, c.inside) << c.pressure << " at " << px << "," << py;
        }
    }
}

TEST(TouchPanelModel, EightBitModeShiftsOutTheTopEightBits) {
    TouchController t;
    t.setFinger(Finger{true, 400, 240});
    const uint32_t twelve = single(t, 0xD2 & ~0x08);
    const uint32_t eight = single(t, 0xD2 | 0x08);
    // Shifting down and up again clears the low four bits, which the 8-bit conversion does not
    // deliver.
    EXPECT_EQ(eight, (twelve >> 4) << 4);
}

TEST(TouchPanelModel, PenLineFollowsTheFingerAndThePowerDownBits) {
    TouchController t;
    EXPECT_TRUE(t.penLineHigh());
    t.setFinger(Finger{true, 10, 10});
    EXPECT_FALSE(t.penLineHigh());
    // The frame is run only for the power-down bits it leaves behind, so its result is ignored.
    single(t, 0xD3); // power-down bits 11: the pen interrupt is off
    EXPECT_TRUE(t.penLineHigh());
    single(t, 0xD2);
    EXPECT_FALSE(t.penLineHigh());
}

TEST(TouchPanelModel, TemperatureNeedsSingleEndedAndReadsRoomTemperature) {
    TouchController t;
    // Signed, so that their difference below is ordinary arithmetic and cannot wrap.
    const int t0 = int(single(t, 0x86)), t1 = int(single(t, 0xF6));
    const int d = (t1 - t0) * 25000 / 4095, tenths = d * 2573 / 1000 - 2730;
    // In tenths of a degree: 24.5 to 25.5.
    EXPECT_NEAR(tenths, 250, 5);
    EXPECT_EQ(single(t, 0x86 & ~0x04), 0u); // differential on the diode means nothing
}

TEST(TouchPanelModel, NoiseIsBoundedAndTheSameForTheSameSeed) {
    TouchController a, b;
    a.setPanel(TouchPanelOptions{.noise = 3, .seed = 7});
    b.setPanel(TouchPanelOptions{.noise = 3, .seed = 7});
    a.setFinger(Finger{true, 400, 240});
    b.setFinger(Finger{true, 400, 240});
    const int32_t clean = TouchController::rawForRow(240);
    // Without this a model that ignored the noise option would pass, since a constant clean
    // reading also meets the bound.
    bool varied = false;
    for (int i = 0; i < 50; ++i) {
        // Both models are read equally often, which keeps their noise sequences in step.
        const int32_t va = int32_t(tenBits(single(a, 0xD2))), vb = int32_t(tenBits(single(b, 0xD2)));
        EXPECT_EQ(va, vb);
        EXPECT_LE(std::abs(va - clean), 3);
        varied = varied || va != clean;
    }
    EXPECT_TRUE(varied);
}

TEST(TouchPanelModel, MountingsExchangeMirrorAndOffsetTheReadings) {
    const uint32_t rowRaw = uint32_t(TouchController::rawForRow(100)),
                   colRaw = uint32_t(TouchController::rawForColumn(200));
    struct Case {
        TouchPanelOptions panel;
        uint32_t x, y; // the X and Y channels
    };
    // A mirrored reading is the sum of the two end readings less the plain one, so 9 turns into
    // 603 and back. The options follow the screen's axes, which is why MirrorX and offsetX show on
    // the Y channel.
    const Case cases[] = {
        {{.mount = sim::TouchMount::Swapped}, colRaw, rowRaw},
        {{.mount = sim::TouchMount::MirrorX}, rowRaw, 9 + 603 - colRaw},
        {{.mount = sim::TouchMount::MirrorY}, 5 + 497 - rowRaw, colRaw},
        {{.offsetX = 20, .offsetY = -4}, rowRaw - 4, colRaw + 20},
    };
    for (const Case& c : cases) {
        TouchController t;
        t.setPanel(c.panel);
        t.setFinger(Finger{true, 200, 100});
        EXPECT_EQ(tenBits(single(t, 0xD2)), c.x);
        EXPECT_EQ(tenBits(single(t, 0x92)), c.y);
    }
}

TEST(TouchPanelModel, NothingComesBackWhileNotSelected) {
    TouchController t;
    t.setFinger(Finger{true, 400, 240});
    // The control byte is sent without a select, so it starts no conversion and the answer is 0.
    t.exchange(0xD2);
    EXPECT_EQ(t.exchange(0), 0);
}

} // namespace
