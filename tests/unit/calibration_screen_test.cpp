// The interactive calibration on the running controller, with a finger that follows a plan in
// virtual time: the targets pressed, the stored points, the time-outs that put the previous
// calibration and touch mode back, the verification's reach and the pressure warning.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "firmware/board/timer.h"
#include "firmware/common/settings_record.h"
#include "firmware/graphics/font_table.h"
#include "firmware/gui/gui.h"
#include "firmware/touch/calibration_screen.h"
#include "firmware/touch/touch_calibration.h"
#include "firmware/touch/touch_sensing.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/mirrored_calibration.h"
#include "tests/unit/screen_compare.h"

namespace {

using sim::Finger;

constexpr uint16_t WHITE = 0xFFFF;
constexpr uint16_t BLACK = 0x0000;

// Where the procedure puts its targets on a screen without origin.
struct Pixel {
    int x, y;
};
constexpr Pixel TARGET_A{20, 459};
constexpr Pixel TARGET_B{779, 20};
constexpr Pixel VERIFY[] = {{20, 459}, {20, 20}, {779, 20}, {779, 459}};

// The extents the stored points of an earlier calibration (a mirrored panel's) give.
constexpr uint16_t EARLIER_EXTENTS[] = {921, 79, 989, 41};

class CalibrationScreen : public ::testing::Test {
  protected:
    explicit CalibrationScreen(void (*settings)(EepromRecord&) = test_rig::bannerOff)
        : rig{{.settings = settings}} {}

    // The finger presses (x, y) `ms` from now, or lifts.
    void pressAt(unsigned ms, Pixel p, uint32_t pressure = sim::FINGER_NORMAL) {
        sim::TouchController* touch = &rig.board().touch();
        const Finger finger{true, p.x, p.y, pressure};
        rig.board().scheduler().after(ms * sim::NS_PER_MS, [touch, finger] { touch->setFinger(finger); });
    }
    void liftAt(unsigned ms) {
        sim::TouchController* touch = &rig.board().touch();
        rig.board().scheduler().after(ms * sim::NS_PER_MS, [touch] { touch->setFinger(Finger{}); });
    }
    // Presses at `start` for 700 ms; a target takes three readings 100 ms apart.
    void pressFor(unsigned start, Pixel p, uint32_t pressure = sim::FINGER_NORMAL) {
        pressAt(start, p, pressure);
        liftAt(start + 700);
    }
    // The whole procedure, the targets pressed one second apart; the finger at the
    // verification targets presses `verifyPressure`.
    void planCompleteCalibration(uint32_t verifyPressure = sim::FINGER_NORMAL) {
        pressFor(500, TARGET_A);
        pressFor(1500, TARGET_B);
        unsigned at = 2500;
        for (Pixel target : VERIFY) {
            pressFor(at, target, verifyPressure);
            at += 1000;
        }
    }
    double secondsSince(sim::Time start) { return double(rig.board().now() - start) / sim::NS_PER_S; }
    bool extentsAre(const uint16_t (&e)[4]) {
        return xyPhysMinMax[0] == e[0] && xyPhysMinMax[1] == e[1] && xyPhysMinMax[2] == e[2] &&
               xyPhysMinMax[3] == e[3];
    }
    // Where the panel now says a finger at p is.
    Pixel locate(Pixel p) {
        rig.board().touch().setFinger(Finger{true, p.x, p.y, sim::FINGER_NORMAL});
        rig.idleFor(static_cast<unsigned>(eepromData.debounce) + 20);
        int32_t x = -1, y = -1;
        ZQ_GetLocation(&x, &y);
        return {static_cast<int>(x), static_cast<int>(y)};
    }

    test_rig::FirmwareRig rig;
};

// A panel mounted mirrored along x and offset along y: the built-in calibration places a
// touch at the wrong side of the screen.
class CalibrationOnAMirroredPanel : public CalibrationScreen {
  protected:
    CalibrationOnAMirroredPanel() {
        rig.board().touch().setPanel({.mount = sim::TouchMount::MirrorX, .offsetY = 40});
        eepromData.touchMode = TOUCH_MODE_L;
    }
};

TEST_F(CalibrationOnAMirroredPanel, PressingEveryTargetStoresPointsThatPutTouchesOnTheirPixels) {
    const Pixel before = locate({100, 240});
    EXPECT_GT(before.x, 650); // mirrored
    rig.board().touch().setFinger(Finger{});
    rig.idleFor(200);

    planCompleteCalibration();
    doCalibration();
    EXPECT_EQ(rig.received(), "");

    const EepromRecord& r = eepromData;
    EXPECT_EQ(r.XLOG0, 20);
    EXPECT_EQ(r.XLOG1, 779);
    EXPECT_EQ(r.YLOG0, 459);
    EXPECT_EQ(r.YLOG1, 20);
    EXPECT_GT(r.XPHY0, r.XPHY1) << "the first coordinate runs against screen x";
    EXPECT_EQ(r.touchMode, TOUCH_MODE_L);
    // Saved: the EEPROM holds the new points and the mode.
    EepromRecord stored;
    std::memcpy(&stored, rig.storage().eeprom, sizeof stored);
    EXPECT_EQ(stored.XPHY0, r.XPHY0);
    EXPECT_EQ(stored.YPHY1, r.YPHY1);
    EXPECT_EQ(stored.touchMode, TOUCH_MODE_L);
    EXPECT_EQ(stored.magic, SETTINGS_MAGIC);

    for (Pixel p : {Pixel{100, 240}, Pixel{700, 60}, Pixel{400, 400}}) {
        const Pixel seen = locate(p);
        EXPECT_NEAR(seen.x, p.x, 2) << p.x << "," << p.y;
        EXPECT_NEAR(seen.y, p.y, 2) << p.x << "," << p.y;
        rig.board().touch().setFinger(Finger{});
        rig.idleFor(200);
    }
    EXPECT_TRUE(test_screen::holds(test_screen::SCREEN, WHITE)); // the last clear
}

class CalibrationAfterAnEarlierOne : public CalibrationScreen {
  protected:
    CalibrationAfterAnEarlierOne() : CalibrationScreen(earlierSettings) {}
    static void earlierSettings(EepromRecord& r) {
        test_calibration::mirroredPoints(r);
        r.tcTimeout = 2;
        r.touchMode = TOUCH_MODE_P | TOUCH_MODE_L;
    }
    // The procedure gave up: the earlier calibration and mode are in force again.
    void expectEarlierState() {
        EXPECT_TRUE(extentsAre(EARLIER_EXTENTS));
        EXPECT_EQ(eepromData.touchMode, TOUCH_MODE_P | TOUCH_MODE_L);
        EXPECT_EQ(eepromData.XPHY0, 900);
        EXPECT_EQ(rig.storage().eeprom[offsetof(EepromRecord, XPHY0)], 900 & 0xFF);
    }
};

TEST_F(CalibrationAfterAnEarlierOne, NoPressAtTheFirstTargetTimesOutAfterItsSeconds) {
    const sim::Time start = rig.board().now();
    doCalibration();
    EXPECT_NEAR(secondsSince(start), 2.0, 0.15);
    expectEarlierState();
}

TEST_F(CalibrationAfterAnEarlierOne, AFingerThatStaysOnTimesOutAtHalfTheSecondsAndShowsWhy) {
    rig.board().touch().setFinger(Finger{true, 400, 240, sim::FINGER_NORMAL});
    rig.idleFor(200);
    const sim::Time start = rig.board().now();
    doCalibration();
    EXPECT_NEAR(secondsSince(start), 1.0 + 2.0, 0.15);             // the wait, then the message for 2 s
    EXPECT_FALSE(test_screen::holds({300, 160, 500, 200}, WHITE)); // the message is up
    expectEarlierState();
}

TEST_F(CalibrationAfterAnEarlierOne, AFingerLeftOnTheFirstTargetEndsTheProcedure) {
    pressAt(300, TARGET_A);
    doCalibration();
    expectEarlierState();
}

TEST_F(CalibrationAfterAnEarlierOne, AMissedVerificationPutsTheEarlierCalibrationBack) {
    pressFor(500, TARGET_A);
    pressFor(1500, TARGET_B);
    pressFor(2500, {400, 240}); // nowhere near target 1; then nothing for 2 s
    doCalibration();
    expectEarlierState();
    EXPECT_EQ(rig.received(), "");
}

TEST_F(CalibrationScreen, TheCountdownShowsTheWholeSecondsLeftPlusOne) {
    // What "(Timeout in 10 seconds) " looks like where the countdown goes.
    GUIDEMO_SetFont("x16B");
    GUI_SetTextAlign(GUI_TA_HCENTER | GUI_TA_VCENTER);
    GUI_DispStringAt("(Timeout in 10 seconds) ", 400, 253);
    const test_screen::Picture ten = test_screen::snapshot();
    test_screen::fill(WHITE);

    gpTimer = 9900; // the first poll, 100 ms into a 10 s wait
    showTimeout();
    EXPECT_TRUE(test_screen::matches(ten));
    EXPECT_EQ(GUI_GetTextAlign(), GUI_TA_LEFT);
    test_screen::fill(WHITE);
    gpTimer = 9001; // still 9 whole seconds: nothing new to show
    showTimeout();
    EXPECT_TRUE(test_screen::holds(test_screen::SCREEN, WHITE));
    gpTimer = 999; // the last second shows 1
    showTimeout();
    EXPECT_FALSE(test_screen::holds(test_screen::SCREEN, WHITE));
    EXPECT_FALSE(test_screen::matches(ten));
}

TEST_F(CalibrationScreen, AVerificationTouchCountsWithinTwelvePixelsOnEachAxis) {
    const Pixel seen = locate({400, 240});
    ASSERT_GE(seen.x, 0);
    struct Case {
        int dx, dy, hit;
    };
    const Case cases[] = {{12, -12, 1}, {-12, 12, 1}, {13, 0, 0}, {0, -13, 0}};
    unsigned n = 1;
    for (const Case& c : cases) {
        test_screen::fill(WHITE);
        prMin[n + 1] = -1;
        pressAt(0, {400, 240});
        liftAt(200);
        EXPECT_EQ(doVerify(seen.x + c.dx, seen.y + c.dy, static_cast<int>(n), 1), c.hit)
            << c.dx << "," << c.dy;
        EXPECT_EQ(test_screen::at(seen.x, seen.y), BLACK) << "the cross where the panel felt the finger";
        if (c.hit) {
            EXPECT_NE(prMin[n + 1], -1) << "pressure taken at target " << n;
        }
        rig.idleFor(400);
        n = n % 4 + 1;
    }
}

TEST_F(CalibrationScreen, LightVerificationTouchesUnderThePressureModeAreReportedAndStillSaved) {
    eepromData.touchMode = TOUCH_MODE_P;
    planCompleteCalibration(sim::FINGER_LIGHT); // the procedure filters normally: they count
    pressFor(7000, {400, 240});                 // "Touch display to continue..."
    doCalibration();
    char measured[96];
    std::snprintf(measured, sizeof measured, ":Measured Pressure Min = %d %d %d %d; limit 250\r",
                  static_cast<int>(prMin[2]), static_cast<int>(prMin[3]), static_cast<int>(prMin[4]),
                  static_cast<int>(prMin[5]));
    EXPECT_EQ(rig.received(), std::string(":*** CAL PRESSURE LESS THAN CURRENT LIMIT ***\r") + measured);
    for (unsigned i = 2; i < PRESSURE_RECORDS; ++i)
        EXPECT_LT(prMin[i], 250);
    EXPECT_EQ(eepromData.touchMode, TOUCH_MODE_P);
    EXPECT_EQ(eepromData.XLOG1, 779); // saved all the same
    EXPECT_EQ(rig.storage().eeprom[offsetof(EepromRecord, XLOG1)], 779 & 0xFF);
}

} // namespace
