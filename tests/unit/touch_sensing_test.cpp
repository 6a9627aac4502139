// The touch sampler on the running controller: the finger goes onto the board's touch panel and
// the ticks run.
#include <gtest/gtest.h>

#include <string>

#include "firmware/common/settings_record.h"
#include "firmware/core/command_matcher.h"
#include "firmware/touch/touch_commands.h"
#include "firmware/touch/touch_sensing.h"
#include "tests/unit/firmware_rig.h"

namespace {

using sim::Finger;
using sim::TouchController;
using sim::TouchPanelOptions;

// Tests set the finger through press() and lift(), let ticks pass with idleFor() or reading(), and
// look at what the sampler published in State, lastPress and the trace. The order matters: a
// change on the panel has no effect on State until ticks have run.
class TouchSensing : public ::testing::Test {
  protected:
    // The mode goes into the settings record as the rig is built, so the controller starts with
    // it. The default 0 means no pressure window and no held position.
    explicit TouchSensing(uint8_t mode = 0)
        : rig{{.settings = [mode](EepromRecord& r) { r.touchMode = mode; }}} {
        // Lets the tests count trace entries from zero.
        ClearTtrace();
    }
    void press(int32_t x, int32_t y, uint32_t pressure = sim::FINGER_NORMAL) {
        rig.board().touch().setFinger(Finger{true, x, y, pressure});
    }
    // A test that presses again needs this first, or the new touch would fall into the hold-off of
    // the last one.
    void lift() {
        rig.board().touch().setFinger(Finger{});
        rig.idleFor(eepromData.debounce + 5); // hold-off over, the sampler sees the pen up
    }
    // Replaces the whole set of panel options, not just the offset. The shift along screen y
    // appears in State.second, and the finger itself stays where it is.
    void offset(int32_t alongY) { rig.board().touch().setPanel(TouchPanelOptions{.offsetY = alongY}); }
    // One reading: the idle tick that sees the pen, then `tsamp` samples.
    void reading() { rig.idleFor(eepromData.tsamp + 1u); }
    // Past the hold-off after an accepted reading, then the next reading.
    void nextReading() {
        // A new reading cannot begin during the hold-off, so its ticks must pass before those of
        // the reading are counted.
        rig.idleFor(static_cast<unsigned>(eepromData.debounce) + 2);
        reading();
    }

    test_rig::FirmwareRig rig;
};

class TouchSensingLatched : public TouchSensing {
  protected:
    // With this mode the first position of a touch is held, and wandering too far from it counts
    // as a release.
    TouchSensingLatched() : TouchSensing(TOUCH_MODE_L | TOUCH_MODE_W) {}
};
class TouchSensingPressure : public TouchSensing {
  protected:
    // With this mode a reading counts only if its pressure lies within the low and high limits.
    TouchSensingPressure() : TouchSensing(TOUCH_MODE_P) {}
};

TEST_F(TouchSensing, FirstStateOnTheNinthTickWithItsTrace) {
    press(400, 240);
    // One idle tick notices the pen and eight samples follow, so after eight ticks the reading
    // still lacks its last sample.
    rig.idleFor(8);
    EXPECT_EQ(State.pressed, 0);
    rig.idleFor(1);
    ASSERT_EQ(State.pressed, 1);
    const int32_t column = TouchController::rawForColumn(400), row = TouchController::rawForRow(240);
    EXPECT_EQ(State.first, column); // the controller's Y reading runs along screen x
    EXPECT_EQ(State.second, row);
    // A clean reading leaves two entries, one as sampling starts and one as the reading is
    // accepted.
    ASSERT_EQ(ttraceIndex, 2u);
    EXPECT_EQ(ttraceData[0].c, TRACE_START);
    EXPECT_EQ(ttraceData[1].a, row); // the trace shows X, Y as the controller reads them
    EXPECT_EQ(ttraceData[1].b, column);
    EXPECT_EQ(ttraceData[1].c, TRACE_ACCEPTED);
    // The pressure is worked out and kept even though this mode does not judge by it.
    EXPECT_EQ(lastPress, sim::FINGER_NORMAL);
    EXPECT_EQ(ZQ_Touch_ever(), 1);
}

TEST_F(TouchSensing, TheStateStaysThroughTheHoldOffAndClearsWhenThePenLifts) {
    press(100, 100);
    reading();
    ASSERT_EQ(State.pressed, 1);
    rig.board().touch().setFinger(Finger{});
    // Still inside the hold-off, when a lifted pen goes unnoticed; the four further ticks take it
    // past the end and let the sampler see the pen up.
    rig.idleFor(static_cast<unsigned>(eepromData.debounce) - 2);
    EXPECT_EQ(State.pressed, 1);
    rig.idleFor(4);
    EXPECT_EQ(State.pressed, 0);
    EXPECT_EQ(State.first, -1);
    EXPECT_EQ(State.second, -1);
}

TEST_F(TouchSensing, SpreadOfExactlyTspanIsAcceptedOneMoreIsNot) {
    const int32_t span = eepromData.tspan;
    press(300, 200);
    // The first tick notices the pen and the second takes the first sample. Moving the panel now
    // makes the remaining samples differ from that one by exactly the offset.
    rig.idleFor(2); // the first sample
    offset(span);
    rig.idleFor(eepromData.tsamp - 1u);
    EXPECT_EQ(State.pressed, 1);
    lift();
    // The shift has to go before the next press, or its first sample would start from the moved
    // position.
    offset(0);
    ClearTtrace();
    press(300, 200);
    rig.idleFor(2);
    offset(span + 1);
    // One tick is enough: a sample outside the span ends the reading at once and does not wait for
    // the rest.
    rig.idleFor(1);
    EXPECT_EQ(_tState, TOUCH_IDLE);
    ASSERT_EQ(ttraceIndex, 2u);
    EXPECT_EQ(ttraceData[1].c, TRACE_SPAN);
    EXPECT_EQ(State.pressed, 0);
}

TEST_F(TouchSensingPressure, WindowIsInclusiveAtBothLimits) {
    struct Case {
        uint32_t pressure;
        bool accepted;
    };
    // The limits in force are 250 and 700; each is tried together with the value just outside it.
    const Case cases[] = {{250, true},
                          {249, false},
                          {700, true},
                          {701, false},
                          {sim::FINGER_LIGHT, false},
                          {sim::FINGER_HEAVY, false}};
    for (const Case& c : cases) {
        press(500, 300, c.pressure);
        reading();
        EXPECT_EQ(State.pressed, c.accepted ? 1 : 0) << c.pressure;
        if (c.accepted) {
            EXPECT_EQ(lastPress, c.pressure);
        }
        // Clears State and the hold-off, so a refused case cannot pass or fail on what the case
        // before it left.
        lift();
    }
}

TEST_F(TouchSensing, WithoutTheWindowLightAndHeavyFingersCount) {
    // The same light press that the pressure window refuses is accepted here, as mode 0 does not
    // apply the limits.
    press(500, 300, sim::FINGER_LIGHT);
    reading();
    EXPECT_EQ(State.pressed, 1);
}

TEST_F(TouchSensingLatched, HeldPositionReleasesWhenTheFingerWandersMoreThan30) {
    press(400, 240);
    reading();
    ASSERT_EQ(State.pressed, 1);
    const int32_t first = State.first, second = State.second;
    offset(30);
    nextReading();
    EXPECT_EQ(State.pressed, 1);
    // The panel now reads 30 further along, but the published value is still that of the first
    // reading.
    EXPECT_EQ(State.second, second); // the first position of the touch is held
    EXPECT_EQ(State.first, first);
    // The distance is measured from the held position and not from the last reading; otherwise
    // this single further step would pass.
    offset(31);
    nextReading();
    EXPECT_EQ(State.pressed, 0);
    offset(0); // back at the start: still released until the pen lifts
    nextReading();
    EXPECT_EQ(State.pressed, 0);
    // Only a lifted pen ends the released condition, after which the next press starts a new
    // touch.
    lift();
    press(400, 240);
    reading();
    EXPECT_EQ(State.pressed, 1);
}

TEST_F(TouchSensing, GetTouchIsTrueOnceAfterEachRelease) {
    // Sets the extents to the panel model's own end readings, so that converted positions can be
    // compared with the finger's pixels.
    xyPhysMinMax[0] = TouchController::X_AT_0;
    xyPhysMinMax[1] = TouchController::X_AT_LAST;
    xyPhysMinMax[2] = TouchController::Y_AT_0;
    xyPhysMinMax[3] = TouchController::Y_AT_LAST;
    int32_t x, y;
    ZQ_GetTouch(&x, &y); // the start-up release
    press(640, 120);
    reading();
    EXPECT_FALSE(ZQ_GetTouch(&x, &y));
    // One pixel of tolerance, since raw units and pixels do not match one to one.
    EXPECT_NEAR(x, 640, 1);
    EXPECT_NEAR(y, 120, 1);
    lift();
    // The release is reported with -1 as the position, so a caller that needs the last point has
    // to keep it from an earlier call.
    EXPECT_TRUE(ZQ_GetTouch(&x, &y));
    EXPECT_EQ(x, -1);
    EXPECT_FALSE(ZQ_GetTouch(&x, &y));
}

TEST_F(TouchSensing, SwappedPanelReadsRightWithTouchSwap) {
    for (int i = 0; i < 4; ++i)
        xyPhysMinMax[i] = uint16_t(i == 0 ? 9 : i == 1 ? 603 : i == 2 ? 5 : 497);
    rig.board().touch().setPanel(TouchPanelOptions{.mount = sim::TouchMount::Swapped});
    // The mount exchanges the two channels and this setting exchanges them back; without it x and
    // y would each come from the wrong axis.
    EXPECT_EQ(rig.run(CmdTouchSwap, "*touchSwap 1"), 1u);
    press(700, 50);
    reading();
    int32_t x, y;
    ZQ_GetLocation(&x, &y);
    EXPECT_NEAR(x, 700, 1);
    EXPECT_NEAR(y, 50, 1);
}

TEST_F(TouchSensing, TsampZeroMakesEverySampleAReading) {
    EXPECT_EQ(rig.reply(CmdTouchSamples, "*tsamp 0"), "");
    press(200, 200);
    // One tick to notice the pen and one sample, which is a complete reading by itself.
    rig.idleFor(2);
    EXPECT_EQ(State.pressed, 1);
    EXPECT_EQ(State.first, TouchController::rawForColumn(200));
}

TEST_F(TouchSensing, NegativeDebounceHoldsOffNotAtAll) {
    // Set directly in the RAM copy, which the sampler goes by while running, so no restart is
    // needed.
    eepromData.debounce = -5;
    press(200, 200);
    reading();
    rig.board().touch().setFinger(Finger{});
    // Three ticks are enough to notice the lifted pen, as no hold-off comes first.
    rig.idleFor(3);
    EXPECT_EQ(State.pressed, 0);
}

TEST_F(TouchSensing, StoppedSamplerKeepsTheStateAndReadsNothing) {
    press(200, 200);
    reading();
    enableTouch(0);
    rig.board().touch().setFinger(Finger{});
    // Far more ticks than a release needs, yet the old touch stays published because nothing
    // samples the pen.
    rig.idleFor(300);
    EXPECT_EQ(State.pressed, 1);
    EXPECT_EQ(_tState, TOUCH_STOPPED);
    enableTouch(1);
    // The first tick after the restart finds the pen up and clears the state left from before the
    // stop.
    rig.idleFor(1);
    EXPECT_EQ(State.pressed, 0);
}

TEST_F(TouchSensing, TouchModeWordsAndReport) {
    EXPECT_EQ(rig.reply(CmdTouchMode, "*touchMode LPW"), "");
    EXPECT_EQ(eepromData.touchMode, 7);
    EXPECT_EQ(rig.reply(CmdTouchMode, "*touchMode"), "-LPW (7)\r");
    EXPECT_EQ(rig.reply(CmdTouchMode, "*touchMode PS"), "");
    EXPECT_EQ(rig.reply(CmdTouchMode, "*touchMode"), "S--- (0)\r");
    // A number is taken as the mode itself, cut to its low byte: 258 - 256 = 2, which is P.
    EXPECT_EQ(rig.reply(CmdTouchMode, "*touchMode 258"), "");
    EXPECT_EQ(rig.reply(CmdTouchMode, "*touchMode"), "--P- (2)\r");
}

TEST_F(TouchSensing, TouchParmLimitsAndReports) {
    // 21 samples are one over the limit. The command returns 0 and changes nothing, as the
    // unchanged count of 8 shows.
    EXPECT_EQ(rig.run(CmdTouchParm, "*touchParm 21 5"), 0u);
    EXPECT_EQ(rig.received(), ":Values too high\r");
    EXPECT_EQ(eepromData.tsamp, 8);
    // The limit itself is accepted, for the samples and for the span.
    EXPECT_EQ(rig.reply(CmdTouchParm, "*touchParm 20 20"), ":Samples = 20, Max span = 20\r");
    EXPECT_EQ(rig.reply(CmdTouchParm, "*touchParm"), ":Samples = 20, Max span = 20\r");
    EXPECT_EQ(rig.storage().eeprom[41], 20); // saved
}

TEST_F(TouchSensing, NumberSettingsTakeTheirLowBitsAndShowThemselves) {
    // This setting keeps 16 bits, so 65537 becomes 1; the span keeps 8, so 259 becomes 3.
    EXPECT_EQ(rig.reply(CmdTouchPressureLow, "*tplo 65537"), "");
    EXPECT_EQ(rig.reply(CmdTouchPressureLow, "*tplo"), "1\r");
    EXPECT_EQ(rig.reply(CmdTouchSpan, "*tspan 259"), "");
    EXPECT_EQ(rig.reply(CmdTouchSpan, "*tspan"), "3\r");
    EXPECT_EQ(rig.reply(CmdTouchPressureHigh, "*tphi"), "700\r");
    EXPECT_EQ(rig.reply(CmdTouchPressureDelta, "*tpDeltaLim"), "10\r");
    EXPECT_EQ(rig.reply(CmdTouchSwap, "*touchSwap 9"), "");
    EXPECT_EQ(rig.reply(CmdTouchSwap, "*touchSwap"), "1\r");
}

TEST_F(TouchSensing, ControllerReadingsFromTheMainLoop) {
    press(400, 240);
    // X is the reading along the screen's rows and Y the one along its columns, the controller's
    // own naming and not the screen's.
    const std::string expected = "X=" + std::to_string(TouchController::rawForRow(240)) +
                                 ", Y=" + std::to_string(TouchController::rawForColumn(400)) + "\r";
    EXPECT_EQ(rig.reply(CmdGetTouch, "*getTouch"), expected);
    EXPECT_EQ(rig.reply(CmdTemperature, "temp"), " 25.2\r"); // 25 degrees, as near as 12 bits give it
    rig.idleFor(1);
    // Reporting the touch also clears the flag, so the second request answers nothing.
    EXPECT_EQ(rig.reply(CmdTouchEver, "*ever"), "touched\r");
    EXPECT_EQ(rig.reply(CmdTouchEver, "*ever"), "");
}

TEST_F(TouchSensing, TraceShowsAndEmpties) {
    press(400, 240);
    reading();
    // The start entry shows 9999 and an accepted reading 88888, with X before Y as the controller
    // reads them.
    const std::string accepted = "t " + std::to_string(TouchController::rawForRow(240)) + " " +
                                 std::to_string(TouchController::rawForColumn(400)) + " 88888\r";
    EXPECT_EQ(rig.reply(CmdTouchTrace, "*tt"), "t   0   0 9999\r" + accepted);
    // Showing the trace also empties it.
    EXPECT_EQ(rig.reply(CmdTouchTrace, "*tt"), "");
}

TEST_F(TouchSensing, DebugLevelTwoSetsTheMonoFont) {
    EXPECT_EQ(rig.reply(CmdDebug, "*debug 2"), ":Display pressure option; font set to m10\r");
    EXPECT_EQ(debug_touch, 2);
    EXPECT_EQ(rig.reply(CmdDebugTouch, "*debugTouch 1"), "");
    // Turning the touch diagnostics on by this command also stops the normal sampling.
    EXPECT_EQ(touchEnabled, 0);
}

TEST(TouchCommandRows, LinesReachTheirHandlers) {
    // Several names begin with a shorter one, such as *tt and *ttt or *td and *td2, so a match on
    // the prefix alone would find the wrong handler. The rows are only looked up; no handler runs.
    const std::pair<const char*, CommandHandler> cases[] = {
        {"tclr", CmdTouchTraceClear},
        {"*debug 1", CmdDebug},
        {"temp", CmdTemperature},
        {"*touchParm 1 2", CmdTouchParm},
        {"*getTouch", CmdGetTouch},
        {"*ever", CmdTouchEver},
        {"*debugTouch 0", CmdDebugTouch},
        {"*touchSwap", CmdTouchSwap},
        {"*tt", CmdTouchTrace},
        {"*ttt", CmdTouchTraceTest},
        {"*td", CmdTouchDisplay},
        {"*tr", CmdTouchRaw},
        {"*td2", CmdTouchDisplayRaw},
        {"*tspan 3", CmdTouchSpan},
        {"*tplo", CmdTouchPressureLow},
        {"*tphi", CmdTouchPressureHigh},
        {"*tpDeltaLim", CmdTouchPressureDelta},
        {"*tsamp", CmdTouchSamples},
        {"*touchMode LP", CmdTouchMode},
    };
    for (auto [line, handler] : cases) {
        const CommandRow* row = matchCommand(line);
        // An assertion that ends the test, because the next line dereferences the row.
        ASSERT_NE(row, nullptr) << line;
        EXPECT_EQ(row->handler, handler) << line;
    }
}

} // namespace
