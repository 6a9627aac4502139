// The display panel and backlight: LCD start and timing, the brightness mapping, the power
// sequences, the row waits and the commands, against the simulated board; and the simulated
// panel itself (what a person sees, carried to the parent with the frame).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/board/leds.h"
#include "firmware/board/panel_power.h"
#include "firmware/board/row_wait.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/services/panel_commands.h"
#include "firmware/storage/i2c_eeprom.h"
#include "sim/board/board.h"
#include "sim/host/board_link.h"
#include "sim/host/png_writer.h"
#include "tests/unit/firmware_rig.h"

namespace {

// Checks the panel code at three levels: pure calculations (pulse width, frame period, row waits)
// against tables of numbers, the firmware's start, power and command code run in this process on a
// simulated board, and the panel model that turns pin levels and pulse width into what is seen.
// Most tests act through the settings in eepromData or a command handler, then compare pins,
// backlight, LCD timing, EEPROM contents and reply text. InitLCD comes first wherever a test needs
// a running scan, because it sets both the timing and msPerFrame, on which the row waits depend.
// The last test forks a separate board process and follows the panel state through the frame into
// a PNG.
constexpr sim::Time MS = sim::NS_PER_MS;

// One level change of a watched pin. A write that leaves the level as it was is not expected to
// appear, so the tests can count entries as well as read their order.
struct PinChange {
    HalPin pin;
    bool high;
    sim::Time at; // relative to the rig's mark
};

// The controller brought up as far as the panel needs: settings loaded (the defaults, from a
// blank EEPROM) and the ports open, nothing of the panel started. The panel's pins are recorded
// as they change from then on.
struct Rig {
    // Declared before the firmware member on purpose: the event callback below writes to pins and
    // reads mark, and it can run while the firmware is still being constructed. Members are
    // initialised in declaration order, so both must already exist by then.
    std::vector<PinChange> pins;
    sim::Time mark = 0;
    test_rig::FirmwareRig firmware{
        {.through = StartupStep::Ports, .alsoSee = [this](const sim::Event& e) {
             auto pin = static_cast<HalPin>(e.port);
             // Three pins are enough to follow a power sequence: supply, data enable and inverter.
             // Other pin events are dropped, so the tests can assert an exact number of changes.
             if (e.kind == sim::EventKind::Pin &&
                 (pin == HalPin::PanelPower || pin == HalPin::LcdDataEnable || pin == HalPin::InverterEnable))
                 pins.push_back({pin, e.value != 0, e.time - mark});
         }}};
    sim::Board& board = firmware.board();

    // Drops whatever the pins did during bring-up, so that a test starts with an empty list.
    Rig() { pins.clear(); }
    // Starts a new measurement: later changes are timed from here and earlier ones are forgotten.
    // Call it just before the sequence under test, or the indexes and times in pins will include
    // older changes.
    void markTime() {
        mark = board.now();
        pins.clear();
    }
    std::string received() { return firmware.received(); }
    unsigned command(unsigned (*handler)(char*), const std::string& text) {
        return firmware.run(handler, text);
    }
    bool pin(HalPin p) { return board.gpio().read(p); }
    // Worked out afresh from the pin levels and the backlight on each call, so a view kept in a
    // variable does not follow later changes.
    sim::PanelView view() { return sim::panelView(board.gpio(), board.backlight()); }
    // Reads the EEPROM and not the settings in RAM. Comparing this with eepromData is how the
    // tests tell a value that was saved from one that was merely set.
    uint8_t stored(size_t offset) { return EEpromRead(static_cast<unsigned>(offset)); }
    // An unchanged count shows that nothing was written, even where a write would have stored the
    // same value again.
    uint32_t writes() { return board.eeprom().writeCycles(); }
};

// Each test gets a new Rig, and with it a firmware bring-up of its own.
class PanelTest : public ::testing::Test {
  protected:
    Rig rig;
};

// ---------------------------------------------------------------- brightness mapping

TEST(BrightnessMapping, WidthRunsFromMinBriteToMaxBriteInEitherOrder) {
    // The expected widths follow width = 255 - v, where v runs from minBrite at brightness 0 to
    // maxBrite at 255 and is rounded down. For brightness 128 with bounds 200 and 100, v = 100 +
    // 100 x 128 / 255 = 150.2, taken as 150, so the width is 105. A higher bound therefore means a
    // narrower pulse, and swapping the bounds reverses the direction.
    struct Case {
        uint8_t b, maxBrite, minBrite, width;
    } cases[] = {
        {255, 0, 242, 255},                       // the defaults: full brightness is a full pulse
        {0, 0, 242, 13},      {128, 0, 242, 135}, // v = 242 x 127 / 255 = 120.5, taken down
        {128, 200, 100, 105}, {0, 200, 100, 155},
        {255, 200, 100, 55},  {3, 200, 100, 154}, // v = 100 + 300 / 255, taken down
        {1, 255, 0, 254},     {254, 255, 0, 1},
        {0, 90, 90, 165}, // equal bounds: one width for every brightness
        {128, 90, 90, 165},   {255, 90, 90, 165},
        {0, 0, 0, 255},       {255, 255, 255, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(briteToPwmWidth(c.b, c.maxBrite, c.minBrite), c.width)
            << "brite " << int(c.b) << " max " << int(c.maxBrite) << " min " << int(c.minBrite);
}

TEST_F(PanelTest, BriteSetStoresInRamAndSetsTheWidth) {
    // Read before the change, so the last check compares with what the EEPROM really held and not
    // with an assumed default.
    uint8_t before = rig.stored(offsetof(EepromRecord, brite));
    eepromData.maxBrite = 200;
    eepromData.minBrite = 100;
    ZQ_Brite_Set(128);
    EXPECT_EQ(eepromData.brite, 128);
    EXPECT_EQ(rig.board.backlight().width, 105);
    EXPECT_EQ(rig.stored(offsetof(EepromRecord, brite)), before) << "the caller saves";
}

// ---------------------------------------------------------------- LCD start and timing

TEST(FramePeriod, WholeMillisecondsAtThePixelClock) {
    // The period is the whole line (800 plus the horizontal porches and pulse) times the whole
    // frame (480 plus the vertical ones), divided by 16384 pixels per millisecond and rounded
    // down. Here that is 800 + 32 + 2 + 32 = 866 by 480 + 8 + 2 + 20 = 510.
    EXPECT_EQ(framePeriodMs(BUILT_IN_TIMING), 26u); // 866 x 510 / 16384 = 26.96
    EXPECT_EQ(framePeriodMs(HalLcdTiming{40, 48, 40, 13, 3, 29}), 29u);
    EXPECT_EQ(framePeriodMs(HalLcdTiming{1, 1, 1, 1, 1, 1}), 23u);
    // The widest timing the fields can hold: 255 for the two horizontal porches and 63 for the
    // other four, the same limits the timing commands apply.
    EXPECT_EQ(framePeriodMs(HalLcdTiming{255, 63, 255, 63, 63, 63}), 56u); // 1373 x 669 / 16384 = 56.06
}

TEST_F(PanelTest, StartFillsBuiltInTimingAndScansOutTheFrameBuffer) {
    // Two timing fields get their own values and the other four are left at their defaults, so one
    // start shows both cases: the given values are kept and the rest are filled from the built-in
    // timing, in eepromData as well as in the controller.
    eepromData.hbp = 40; // a value of its own stays
    eepromData.vpw = 3;
    // The two low bits of orient go to the two orientation pins: 2 is binary 10, so Orient0 is low
    // and Orient1 is high.
    eepromData.orient = 2;
    eepromData.LCDshiftclock = 1;
    InitLCD(LCD_WIDTH, LCD_HEIGHT, IMAGE_BPP);

    EXPECT_EQ(eepromData.hfp, 32);
    EXPECT_EQ(eepromData.hpw, 2);
    EXPECT_EQ(eepromData.hbp, 40);
    EXPECT_EQ(eepromData.vfp, 8);
    EXPECT_EQ(eepromData.vpw, 3);
    EXPECT_EQ(eepromData.vbp, 20);
    // The two custom values lengthen the frame: 800 + 32 + 2 + 40 = 874 and 480 + 8 + 3 + 20 =
    // 511, which takes the result from 26 to 27.
    EXPECT_EQ(msPerFrame, 27u); // 874 x 511 / 16384 = 27.26
    ASSERT_TRUE(rig.board.lcd().running());
    EXPECT_EQ(rig.board.lcd().frame(), vram);
    const HalLcdTiming& t = rig.board.lcd().timing();
    EXPECT_EQ((std::vector<int>{t.hfp, t.hpw, t.hbp, t.vfp, t.vpw, t.vbp}),
              (std::vector<int>{32, 2, 40, 8, 3, 20}));
    EXPECT_FALSE(rig.pin(HalPin::Orient0));
    EXPECT_TRUE(rig.pin(HalPin::Orient1));
    EXPECT_EQ(getVQpin(), 1u);
    EXPECT_TRUE(rig.board.backlight().alternateSource); // pwmIsEnable 1
    // Starting the LCD sets a zero pulse width and leaves the backlight off, so nothing shows
    // until the visibility step gives it a brightness.
    EXPECT_EQ(rig.board.backlight().width, 0);
    EXPECT_FALSE(rig.view().backlightOn);
}

TEST_F(PanelTest, AllBuiltInTimingGivesTwentySixMsAndTheQueriesReportIt) {
    InitLCD(LCD_WIDTH, LCD_HEIGHT, IMAGE_BPP);
    EXPECT_EQ(msPerFrame, 26u);
    const char* queries[] = {"*hfp", "*hpw", "*hbp", "*vfp", "*vpw", "*vbp"};
    std::string replies;
    // One handler serves all six settings and picks the field from the name in the line. A query
    // replies with the bare number and a carriage return.
    for (const char* q : queries) {
        EXPECT_EQ(rig.command(CmdPanelTiming, q), 1u) << q;
        replies += rig.received();
    }
    EXPECT_EQ(replies, "32\r2\r32\r8\r2\r20\r");
}

TEST_F(PanelTest, TimingCommandsMaskZeroBecomesOneAndApplyWithoutSaving) {
    InitLCD(LCD_WIDTH, LCD_HEIGHT, IMAGE_BPP);
    // hfp and hbp keep eight bits, the other four keep six, and a zero after masking is raised to
    // 1. So 100 becomes 100 - 64 = 36, -1 becomes 63 and 300 becomes 300 - 256 = 44. The cases run
    // on one rig without a reset, so each starts from the timing the previous one left.
    struct Case {
        const char* line;
        uint8_t EepromRecord::*field;
        uint8_t stored;
    } cases[] = {
        {"*hpw 64", &EepromRecord::hpw, 1}, // 64 & 0x3F = 0
        {"*hpw 65", &EepromRecord::hpw, 1},   {"*hpw 63", &EepromRecord::hpw, 63},
        {"*vpw 100", &EepromRecord::vpw, 36}, {"*vfp -1", &EepromRecord::vfp, 63},
        {"*vbp 0", &EepromRecord::vbp, 1},    {"*hfp 256", &EepromRecord::hfp, 1}, // 256 & 0xFF = 0
        {"*hfp 300", &EepromRecord::hfp, 44}, {"*hbp 200", &EepromRecord::hbp, 200},
        {"*hbp7", &EepromRecord::hbp, 7},
    };
    for (const Case& c : cases) {
        uint32_t writes = rig.writes();
        EXPECT_EQ(rig.command(CmdPanelTiming, c.line), 1u) << c.line;
        EXPECT_EQ(eepromData.*c.field, c.stored) << c.line;
        const HalLcdTiming& t = rig.board.lcd().timing();
        // All six values are compared, not just the changed one, which also shows that a command
        // leaves the other five alone in the controller.
        EXPECT_EQ((std::vector<int>{t.hfp, t.hpw, t.hbp, t.vfp, t.vpw, t.vbp}),
                  (std::vector<int>{eepromData.hfp, eepromData.hpw, eepromData.hbp, eepromData.vfp,
                                    eepromData.vpw, eepromData.vbp}))
            << c.line << ": the controller runs on the new value";
        EXPECT_EQ(rig.writes(), writes) << c.line << ": not saved";
        EXPECT_EQ(rig.received(), "") << c.line;
    }
    // The timing left by the last case is 914 by 580, which would work out at 32 ms, so a
    // recalculation would be noticed here.
    EXPECT_EQ(msPerFrame, 26u) << "not worked out again after a change";
}

// ---------------------------------------------------------------- power and backlight

TEST_F(PanelTest, StartUpPowerSequenceWaitsBetweenSupplyAndData) {
    rig.markTime();
    powerUpPanel();
    sim::Time took = rig.board.now() - rig.mark;
    // Exactly two changes: supply, then data enable, both switched on by going low. A third entry
    // would mean that the inverter had been driven as well.
    ASSERT_EQ(rig.pins.size(), 2u);
    EXPECT_EQ(rig.pins[0].pin, HalPin::PanelPower);
    EXPECT_FALSE(rig.pins[0].high);
    EXPECT_LT(rig.pins[0].at, MS / 100);
    EXPECT_EQ(rig.pins[1].pin, HalPin::LcdDataEnable);
    EXPECT_FALSE(rig.pins[1].high);
    EXPECT_GE(rig.pins[1].at, 70 * MS);
    EXPECT_LT(rig.pins[1].at, 71 * MS);
    // About 200 ms of the total pass after the data lines are enabled, so the caller gets control
    // back only once that second wait is over.
    EXPECT_GE(took, 270 * MS);
    EXPECT_LT(took, 272 * MS);
    EXPECT_FALSE(rig.view().backlightOn) << "the backlight waits for the first screen";
}

TEST_F(PanelTest, DisplayOnAndOffFollowTheirOrderAndTimes) {
    // Without this the inverter pin would already be high, switching it on would change nothing,
    // and the list would hold two entries instead of three.
    ZQ_External_Inverter_Off(); // the enable input rests at its pull-up level until driven
    rig.markTime();
    EXPECT_EQ(rig.command(CmdDisplayOn, "v on"), 1u);
    ASSERT_EQ(rig.pins.size(), 3u);
    EXPECT_EQ(rig.pins[0].pin, HalPin::PanelPower);
    EXPECT_FALSE(rig.pins[0].high);
    EXPECT_EQ(rig.pins[1].pin, HalPin::LcdDataEnable);
    EXPECT_FALSE(rig.pins[1].high);
    // The gaps are measured between neighbouring changes, not from the mark, so time spent in the
    // command before the first pin moves does not count.
    EXPECT_GE(rig.pins[1].at - rig.pins[0].at, 5 * MS);
    EXPECT_LT(rig.pins[1].at - rig.pins[0].at, 6 * MS);
    EXPECT_EQ(rig.pins[2].pin, HalPin::InverterEnable);
    EXPECT_TRUE(rig.pins[2].high); // invEnaHiTrue 0: on is high
    EXPECT_GE(rig.pins[2].at - rig.pins[1].at, 50 * MS);
    EXPECT_LT(rig.pins[2].at - rig.pins[1].at, 51 * MS);
    EXPECT_TRUE(rig.board.backlight().enabled);

    rig.markTime();
    EXPECT_EQ(rig.command(CmdDisplayOff, "v of"), 1u);
    ASSERT_EQ(rig.pins.size(), 3u);
    // Switching off runs in the reverse order: the light goes first, the data lines follow at
    // once, and the supply is cut 5 ms later.
    EXPECT_EQ(rig.pins[0].pin, HalPin::InverterEnable);
    EXPECT_FALSE(rig.pins[0].high);
    EXPECT_FALSE(rig.board.backlight().enabled);
    EXPECT_EQ(rig.pins[1].pin, HalPin::LcdDataEnable);
    EXPECT_TRUE(rig.pins[1].high);
    EXPECT_LT(rig.pins[1].at - rig.pins[0].at, MS / 100);
    EXPECT_EQ(rig.pins[2].pin, HalPin::PanelPower);
    EXPECT_TRUE(rig.pins[2].high);
    EXPECT_GE(rig.pins[2].at - rig.pins[1].at, 5 * MS);
    EXPECT_LT(rig.pins[2].at - rig.pins[1].at, 6 * MS);
}

TEST_F(PanelTest, InverterSenseAndPwmSwitching) {
    struct Case {
        // invEnaHiTrue picks the level that means on: 0 gives high and 1 gives low. pwmIsEnable
        // picks the clock source of the PWM and whether the PWM stops together with the inverter.
        uint8_t invEnaHiTrue, pwmIsEnable;
        bool onLevel;
        bool pwmAfterOff; // the PWM output once the inverter is off again
    } cases[] = {
        {0, 1, true, false},
        {1, 1, false, false},
        {0, 0, true, true}, // not switched with the inverter: it keeps running
        {1, 0, false, true},
    };
    for (const Case& c : cases) {
        eepromData.invEnaHiTrue = c.invEnaHiTrue;
        eepromData.pwmIsEnable = c.pwmIsEnable;
        // With pwmIsEnable 0 the PWM is still running when a case ends. Clearing it here makes the
        // check after switching on prove that this call started it.
        rig.board.backlight().enabled = false;
        setLCDpwmClock();
        EXPECT_EQ(rig.board.backlight().alternateSource, c.pwmIsEnable != 0);
        ZQ_External_Inverter_On();
        EXPECT_EQ(rig.pin(HalPin::InverterEnable), c.onLevel);
        EXPECT_TRUE(rig.board.backlight().enabled);
        ZQ_External_Inverter_Off();
        EXPECT_EQ(rig.pin(HalPin::InverterEnable), !c.onLevel);
        EXPECT_EQ(rig.board.backlight().enabled, c.pwmAfterOff);
    }
}

TEST_F(PanelTest, VisibilityComesOnceAtTheStoredBrightnessAndSurvivesDisplayOffOn) {
    InitLCD(LCD_WIDTH, LCD_HEIGHT, IMAGE_BPP);
    powerUpPanel();
    EXPECT_EQ(rig.board.backlight().width, 0);
    // Brightness 0 is still a lit panel under the default bounds: v = 242, so the width is 255 -
    // 242 = 13.
    eepromData.brite = 0;
    ZQ_Visibility_Init();
    EXPECT_EQ(screenLit, 1);
    EXPECT_TRUE(rig.view().lit());
    EXPECT_EQ(rig.view().width, 13);

    // Later calls leave the backlight alone.
    ZQ_External_Inverter_Off();
    // If the second call acted again, the width would go to 255 and the inverter would come on.
    // Both staying as they were shows that screenLit makes it a one-time step.
    eepromData.brite = 255;
    ZQ_Visibility_Init();
    EXPECT_FALSE(rig.view().backlightOn);
    EXPECT_EQ(rig.view().width, 13);

    EXPECT_EQ(rig.command(CmdBacklightOn, "xbl on"), 1u);
    EXPECT_EQ(rig.command(CmdBrightness, "xbb 128"), 1u);
    EXPECT_EQ(rig.view().width, 135);
    // Display off changes the pins and stops the PWM but keeps the width, which is why display on
    // can return to 135 without being told the brightness again.
    EXPECT_EQ(rig.command(CmdDisplayOff, "v of"), 1u);
    EXPECT_FALSE(rig.view().powered);
    EXPECT_FALSE(rig.view().dataEnabled);
    EXPECT_FALSE(rig.view().backlightOn);
    EXPECT_EQ(rig.command(CmdDisplayOn, "v on"), 1u);
    EXPECT_TRUE(rig.view().lit());
    EXPECT_EQ(rig.view().width, 135) << "back at the level last set";
    EXPECT_EQ(rig.command(CmdBacklightOff, "xbl of"), 1u);
    EXPECT_FALSE(rig.view().backlightOn);
    EXPECT_TRUE(rig.view().powered);
}

// ---------------------------------------------------------------- row waits

TEST(RowWaitRule, TargetAndEndCondition) {
    // The expected targets fit floor(row x frame / 480 + 1/2) + 2, held to at most the frame
    // length. Row 10 gives 260 / 480 + 0.5 = 1.04, so 1 + 2 = 3, while row 9 gives 0.99, so 0 + 2
    // = 2. There is no lower limit, so rows above the screen give negative targets.
    struct Target {
        int64_t row;
        uint32_t frameMs;
        int64_t t;
    } targets[] = {
        {0, 26, 2}, {240, 26, 15}, {479, 26, 26},                      // 28, capped at the frame
        {9, 26, 2}, {10, 26, 3},   {1000000, 26, 26}, {-480, 26, -24}, // floor(-25.5) = -26, plus 2
        {0, 0, 0},                                                     // before the controller has started
    };
    for (const Target& c : targets)
        EXPECT_EQ(rowWaitTarget(c.row, c.frameMs, LCD_HEIGHT), c.t) << "row " << c.row;

    // A wait is over when f lies strictly between t and t + half, or when it is below t - half,
    // which means the scan has already gone round into the next frame. With t = 15 and half = 13
    // that is 16 to 27, and 0 or 1. With half = 0 no value from 0 up ends the wait.
    struct Over {
        int64_t f, t, half;
        bool over;
    } overs[] = {
        {15, 15, 13, false}, {16, 15, 13, true},  {27, 15, 13, true}, {28, 15, 13, false}, {1, 15, 13, true},
        {2, 15, 13, false},  {14, 15, 13, false}, {0, 0, 0, false},   {5, 0, 0, false},
    };
    for (const Over& c : overs)
        EXPECT_EQ(rowWaitOver(c.f, c.t, c.half), c.over) << "f " << c.f << " t " << c.t;
}

// Adds a record of the frame timer during a wait, so a test can show not just that the wait ended
// at a right moment but that it did not pass an earlier one.
class RowWaitTest : public PanelTest {
  protected:
    uint32_t initial = 0;       // frameTimer when the wait began
    std::vector<uint32_t> seen; // frameTimer half a tick after each tick the wait went on past
    // Changes with every sample, because each one schedules the next; it names the one still
    // pending.
    sim::Scheduler::EventId sampler = 0;

    // Re-arms itself without end, so whoever starts it must cancel sampler afterwards. Started
    // half-way between ticks, it keeps sampling half-way, when frameTimer has settled after the
    // tick.
    void sampleEveryTick() {
        sampler = rig.board.scheduler().after(MS, [this] {
            seen.push_back(uint32_t(frameTimer));
            sampleEveryTick();
        });
    }
    // Starts half-way between two ticks, `phase` ms into the scan, and waits for `row`.
    sim::Time waitFor(unsigned (*handler)(char*), const std::string& line, sim::Time phase) {
        rig.board.runUntil(rig.board.now() + phase * MS);
        // Rounds down to a whole millisecond, then adds one and a half. From 7.2 ms this stops at
        // 8.5 ms, so the start lies up to 1.5 ms later than the phase asked for.
        rig.board.runUntil(rig.board.now() - rig.board.now() % MS + MS + MS / 2);
        initial = frameTimer;
        seen.clear();
        sampleEveryTick();
        sim::Time start = rig.board.now();
        EXPECT_EQ(rig.command(handler, line.c_str()), 1u) << line;
        // Stops the sampling, or later waits and runs would go on adding to seen.
        rig.board.scheduler().cancel(sampler);
        return rig.board.now() - start;
    }
};

TEST_F(RowWaitTest, ReturnsAtTheFirstTickThatIsJustPastTheRow) {
    InitLCD(LCD_WIDTH, LCD_HEIGHT, IMAGE_BPP);
    // The last two rows lie off the screen. With a 26 ms frame, row 800 is capped at t = 26, and
    // row -100 gives t = -3, which is over while the frame timer is between 0 and 9.
    const int rows[] = {0, 120, 240, 479, 800, -100};
    for (int row : rows) {
        for (sim::Time phase : {sim::Time(0), sim::Time(7), sim::Time(19)}) {
            sim::Time took = waitFor(CmdWaitRow, "wvr " + std::to_string(row), phase);
            int64_t t = rowWaitTarget(row, msPerFrame, LCD_HEIGHT);
            int64_t half = msPerFrame / 2;
            // An assertion and not an expectation, since the timing checks below mean nothing if
            // the wait ended at the wrong place.
            ASSERT_TRUE(rowWaitOver(frameTimer, t, half)) << "row " << row << " f " << frameTimer;
            if (rowWaitOver(initial, t, half)) {
                EXPECT_LT(took, MS / 10) << "row " << row << ": no wait needed";
                continue;
            }
            // Every state the wait saw before its last tick kept it waiting.
            for (uint32_t f : seen)
                EXPECT_FALSE(rowWaitOver(f, t, half)) << "row " << row << " waited on past f " << f;
            // The start is half a tick before the next one and frameTimer moves on ticks, so a
            // wait that was needed takes at least half a millisecond. The upper bound is the
            // wait's own limit.
            EXPECT_GE(took, MS / 2);
            EXPECT_LE(took, 20 * MS);
        }
    }
}

TEST_F(RowWaitTest, GivesUpAfterTwentyMilliseconds) {
    msPerFrame = 26; // no frames come: the frame timer only counts up
    // Row 240 has t = 15 and half = 13, so the timer would have to be 16 to 27 or below 2.
    // Starting at 1000 and rising it meets neither, which leaves the time limit as the way out.
    frameTimer = 1000;
    sim::Time took = waitFor(CmdWaitRow, "wvr 240", 0);
    // Starting half-way between ticks makes the first of the twenty ticks come after half a
    // millisecond, so the wait lasts about 19.5 ms and not a full 20.
    EXPECT_GE(took, 19 * MS);
    EXPECT_LE(took, 20 * MS);
    EXPECT_EQ(gpTimer, 0u);
}

TEST_F(RowWaitTest, WithoutANumberTheRowIsZeroAndWrfTakesItsSecondNumber) {
    InitLCD(LCD_WIDTH, LCD_HEIGHT, IMAGE_BPP);
    waitFor(CmdWaitRow, "wvr", 3);
    EXPECT_TRUE(rowWaitOver(frameTimer, rowWaitTarget(0, msPerFrame, LCD_HEIGHT), msPerFrame / 2));
    waitFor(CmdWaitRowFromOrigin, "wrf 0 240", 3);
    EXPECT_TRUE(rowWaitOver(frameTimer, rowWaitTarget(240, msPerFrame, LCD_HEIGHT), msPerFrame / 2));
    EXPECT_EQ(rig.received(), "");

    // The row is taken from the drawing origin; "wvr" stays absolute.
    Origin_Y = 240;
    waitFor(CmdWaitRowFromOrigin, "wrf 0 0", 3);
    EXPECT_TRUE(rowWaitOver(frameTimer, rowWaitTarget(240, msPerFrame, LCD_HEIGHT), msPerFrame / 2));
    waitFor(CmdWaitRowFromOrigin, "wrf 0 -240", 20);
    EXPECT_TRUE(rowWaitOver(frameTimer, rowWaitTarget(0, msPerFrame, LCD_HEIGHT), msPerFrame / 2));
    waitFor(CmdWaitRow, "wvr 0", 20);
    EXPECT_TRUE(rowWaitOver(frameTimer, rowWaitTarget(0, msPerFrame, LCD_HEIGHT), msPerFrame / 2));
    Origin_Y = 0;

    for (const char* line : {"wrf 240", "wrf", "wrf x 3"}) {
        // Cleared first because an earlier wait that ended early leaves a remainder in gpTimer; a
        // zero afterwards then shows that the refused line did not load it.
        gpTimer = 0;
        EXPECT_EQ(rig.command(CmdWaitRowFromOrigin, line), 0u) << line;
        EXPECT_EQ(gpTimer, 0u) << line << ": no wait was started";
        EXPECT_EQ(rig.received(), ":Incorrect parameters\r") << line;
    }
}

// ---------------------------------------------------------------- commands

TEST_F(PanelTest, BrightnessCommandForms) {
    // An unsigned number sets the level and is refused above 255; a signed one is added to the
    // current level and held to 0 to 255. The s form skips the save. Adding 2147483647 to 100 does
    // not fit a signed 32-bit number, so that case shows that the sum is limited and does not
    // wrap.
    struct Case {
        const char* line;
        unsigned result;
        uint8_t brite; // afterwards, from 100
        bool saved;
        const char* reply;
    } cases[] = {
        {"xbb", 1, 100, false, "100\r"},       {"xbbs", 1, 100, false, "100\r"},
        {"xbb 200", 1, 200, true, ""},         {"xbb0", 1, 0, true, ""},
        {"xbb 255", 1, 255, true, ""},         {"xbb 256", 0, 100, false, ""},
        {"xbb  -5", 0, 100, false, ""}, // the sign stands third: an absolute -5
        {"xbb -1", 1, 99, true, ""},           {"xbb+20", 1, 120, true, ""},
        {"xbb +200", 1, 255, true, ""},        {"xbb -150", 1, 0, true, ""},
        {"xbb +2147483647", 1, 255, true, ""}, {"xbb +", 0, 100, false, ""},
        {"xbbs 50", 1, 50, false, ""},         {"xbbs-10", 1, 90, false, ""},
        {"xbbs +7", 1, 107, false, ""},        {"xbbs 300", 0, 100, false, ""},
    };
    for (const Case& c : cases) {
        // Every case starts from 100 in RAM, in the EEPROM and on the backlight, so a result of
        // 100 can be read as unchanged and no case depends on the one before.
        eepromData.brite = 100;
        ZQ_EEPROM_Save();
        ZQ_Brite_Set(100);
        EXPECT_EQ(rig.command(CmdBrightness, c.line), c.result) << c.line;
        EXPECT_EQ(eepromData.brite, c.brite) << c.line;
        // The bounds 0 and 242 are the defaults this rig loads; the width has to match the level
        // whether or not it was saved, and also after a refusal.
        EXPECT_EQ(rig.board.backlight().width, briteToPwmWidth(c.brite, 0, 242)) << c.line;
        EXPECT_EQ(rig.stored(offsetof(EepromRecord, brite)), c.saved ? c.brite : 100) << c.line;
        EXPECT_EQ(rig.received(), c.reply) << c.line;
    }
}

TEST_F(PanelTest, BrightnessBoundsApplyAtTheNextBrightnessChange) {
    ZQ_Brite_Set(128);
    EXPECT_EQ(rig.board.backlight().width, 135);
    EXPECT_EQ(rig.command(CmdMaxBrite, "*maxBrite 200"), 1u);
    EXPECT_EQ(rig.command(CmdMinBrite, "*minBrite 100"), 1u);
    // The new bounds are saved at once, but the width is worked out from them when the brightness
    // is next set: still 135 here, then 105 after "xbb 128", although the brightness itself has
    // not changed.
    EXPECT_EQ(rig.board.backlight().width, 135);
    EXPECT_EQ(rig.stored(offsetof(EepromRecord, maxBrite)), 200);
    EXPECT_EQ(rig.stored(offsetof(EepromRecord, minBrite)), 100);
    EXPECT_EQ(rig.command(CmdBrightness, "xbb 128"), 1u);
    EXPECT_EQ(rig.board.backlight().width, 105);
    EXPECT_EQ(rig.command(CmdMaxBrite, "*maxBrite"), 1u);
    EXPECT_EQ(rig.command(CmdMinBrite, "*minBrite"), 1u);
    EXPECT_EQ(rig.received(), "200\r100\r");
}

TEST_F(PanelTest, PanelSettingCommandsStoreTheirBitsAndActAtOnce) {
    InitLCD(LCD_WIDTH, LCD_HEIGHT, IMAGE_BPP);

    // Two bits are kept: 6 is binary 110, which leaves 10, or 2. The one-bit settings below work
    // the same way, so 3 is stored as 1 and 2 as 0.
    EXPECT_EQ(rig.command(CmdOrient, "*orient 6"), 1u);
    EXPECT_EQ(eepromData.orient, 2);
    EXPECT_FALSE(rig.pin(HalPin::Orient0));
    EXPECT_TRUE(rig.pin(HalPin::Orient1));
    EXPECT_EQ(rig.stored(offsetof(EepromRecord, orient)), 2);
    EXPECT_EQ(rig.command(CmdOrient, "*orient"), 1u);
    EXPECT_EQ(rig.received(), "2\r");

    EXPECT_EQ(rig.command(CmdInverterSense, "*invEnaHiTrue 3"), 1u);
    EXPECT_EQ(eepromData.invEnaHiTrue, 1);
    // With invEnaHiTrue 1 the on level is low, so a low pin here means on.
    EXPECT_FALSE(rig.pin(HalPin::InverterEnable)) << "switched on in the new sense";
    EXPECT_TRUE(rig.board.backlight().enabled);
    EXPECT_EQ(rig.stored(offsetof(EepromRecord, invEnaHiTrue)), 1);
    EXPECT_EQ(rig.command(CmdInverterSense, "*invEnaHiTrue"), 1u);
    EXPECT_EQ(rig.received(), "1\r");

    EXPECT_EQ(rig.command(CmdPwmIsEnable, "*pwmIsEnable 2"), 1u);
    EXPECT_EQ(eepromData.pwmIsEnable, 0);
    EXPECT_FALSE(rig.board.backlight().alternateSource);
    EXPECT_EQ(rig.stored(offsetof(EepromRecord, pwmIsEnable)), 0);
    EXPECT_EQ(rig.command(CmdPwmIsEnable, "*pwmIsEnable"), 1u);
    EXPECT_EQ(rig.received(), "0\r");

    // Counted from here because the commands above do save; the two VQ changes must add nothing.
    uint32_t writes = rig.writes();
    EXPECT_EQ(rig.command(CmdVq, "*vq 2"), 1u);
    EXPECT_EQ(getVQpin(), 0u);
    EXPECT_EQ(rig.command(CmdVq, "*vq"), 1u);
    EXPECT_EQ(rig.command(CmdVq, "*vq 3"), 1u);
    EXPECT_EQ(getVQpin(), 1u);
    EXPECT_EQ(rig.command(CmdVq, "*vq"), 1u);
    EXPECT_EQ(rig.received(), "0\r1\r");
    EXPECT_EQ(rig.writes(), writes) << "VQ is not saved";
}

TEST_F(PanelTest, PanelNameIsTheConfigurationNameOrTheIdentifier) {
    EXPECT_EQ(rig.command(CmdPanelName, "*panel"), 1u);
    EXPECT_EQ(rig.received(), "TFT70-800x480\r");
    std::snprintf(eepromData.config, sizeof eepromData.config, "Lobby 7");
    EXPECT_EQ(rig.command(CmdPanelName, "*panel"), 1u);
    EXPECT_EQ(rig.received(), "Lobby 7\r");
    // Fills the field to its last byte, so the reply has to stop at the field's size, 32
    // characters, and not at a terminator.
    std::memset(eepromData.config, 'Q', sizeof eepromData.config); // no terminator in the field
    EXPECT_EQ(rig.command(CmdPanelName, "*panel"), 1u);
    EXPECT_EQ(rig.received(), std::string(32, 'Q') + "\r");
}

// ---------------------------------------------------------------- the simulated panel

TEST(PanelModel, LitOnlyWithSupplyDataAndBacklight) {
    // The first case has all four conditions met and each of the others takes one away, so every
    // condition is shown to be needed by itself.
    struct Case {
        bool powerLow, dataLow, inverterHigh, pwmOn;
        bool lit;
    } cases[] = {
        {true, true, true, true, true},   {false, true, true, true, false}, {true, false, true, true, false},
        {true, true, false, true, false}, {true, true, true, false, false},
    };
    for (const Case& c : cases) {
        sim::Gpio gpio;
        gpio.write(HalPin::PanelPower, !c.powerLow);
        gpio.write(HalPin::LcdDataEnable, !c.dataLow);
        gpio.write(HalPin::InverterEnable, c.inverterHigh);
        // The width of 77 must come through in every case, including the dark ones: the view
        // reports the pulse width as set, not as seen.
        sim::Backlight pwm{77, c.pwmOn, false};
        sim::PanelView v = sim::panelView(gpio, pwm);
        EXPECT_EQ(v.powered, c.powerLow);
        EXPECT_EQ(v.dataEnabled, c.dataLow);
        EXPECT_EQ(v.backlightOn, c.inverterHigh && c.pwmOn);
        EXPECT_EQ(v.lit(), c.lit);
        EXPECT_EQ(v.width, 77);
    }
}

TEST(PanelModel, SeenColourScalesEachChannelByTheWidth) {
    sim::PanelView lit{true, true, true, 255};
    // The colour is worked out in two steps, each rounded down. A 5-bit 16 becomes 16 x 255 / 31 =
    // 131 (0x83), then at width 128 becomes 131 x 128 / 255 = 65 (0x41). Scaling in one step would
    // give 16 x 128 / 31 = 66, so the order of rounding matters.
    struct Case {
        uint16_t pixel;
        uint8_t width;
        uint32_t rgb;
    } cases[] = {
        {0xFFFF, 255, 0xFFFFFF}, {0xF800, 255, 0xFF0000}, {0x07E0, 255, 0x00FF00}, {0x001F, 255, 0x0000FF},
        {0x8410, 255, 0x838183}, // 16/31, 32/63, 16/31
        {0xFFFF, 128, 0x808080}, {0xFFFF, 13, 0x0D0D0D},  {0x8410, 128, 0x414041}, {0xFFFF, 0, 0x000000},
    };
    for (const Case& c : cases) {
        lit.width = c.width;
        EXPECT_EQ(sim::seenColour(c.pixel, lit), c.rgb) << std::hex << c.pixel << " width " << int(c.width);
    }
    // Full width with the backlight off is still black, so the on state has to be tested as well
    // as the width.
    sim::PanelView dark{true, true, false, 255};
    EXPECT_EQ(sim::seenColour(0xFFFF, dark), 0u);
}

// A board program that starts the LCD on white and sets up the panel as the test asks; the
// board process gets the set-up with the rest of the parent's memory when it is forked.
namespace lit_board {

// Must be set before the board is powered on. The child works on its own copy of memory, so a
// later change in the parent does not reach it.
sim::PanelView wanted;
// Static because the LCD goes on scanning it out for as long as the program runs.
uint16_t frame[HAL_LCD_WIDTH * HAL_LCD_HEIGHT];

void entry() {
    for (uint16_t& px : frame)
        px = 0xFFFF;
    hal_lcd_start(frame, BUILT_IN_TIMING, false);
    // Supply and data enable are active low, hence the negation; the inverter is driven high for
    // on. Both the inverter and the PWM follow backlightOn, since the view reports the light as on
    // only with the two together.
    hal_gpio_write(HalPin::PanelPower, !wanted.powered);
    hal_gpio_write(HalPin::LcdDataEnable, !wanted.dataEnabled);
    hal_gpio_write(HalPin::InverterEnable, wanted.backlightOn);
    hal_pwm_enable(wanted.backlightOn);
    hal_pwm_set_width(wanted.width);
    // The program has nothing more to do but must not return, so it idles while the scan goes on.
    for (;;)
        hal_idle();
}

// The board needs an interrupt handler; this program reacts to none.
void irq() {}

} // namespace lit_board

// The screenshot's pixel at (x, y) as 0xRRGGBB.
uint32_t pngPixel(const std::string& path, unsigned x, unsigned y) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A failure returns 0xFFFFFFFF, which is no 24-bit colour, so it cannot be mistaken for an
    // expected pixel.
    if (!png_image_begin_read_from_file(&image, path.c_str())) return 0xFFFFFFFF;
    // Set after the header has been read, which fills in the file's own format, and before the
    // buffer is sized, because PNG_IMAGE_SIZE depends on it. From here a pixel is three bytes.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A row stride of 0 asks libpng for rows packed without gaps, which the index calculation
    // below relies on.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return 0xFFFFFFFF;
    const uint8_t* p = &rgb[(size_t(y) * image.width + x) * 3];
    return uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
}

TEST(PanelModel, FrameCarriesTheViewAndTheScreenshotShowsIt) {
    struct Case {
        sim::PanelView view;
        uint32_t seen;
    } cases[] = {
        {{true, true, true, 255}, 0xFFFFFF},  {{true, true, true, 128}, 0x808080},
        {{false, true, true, 255}, 0x000000}, {{true, false, true, 255}, 0x000000},
        {{true, true, false, 255}, 0x000000},
    };
    // The process id keeps test processes running side by side from writing to the same file.
    std::string path = ::testing::TempDir() + "panel_test_" + std::to_string(getpid()) + ".png";
    for (const Case& c : cases) {
        // Set before the link powers the board on. Each case builds a new link, so each gets a new
        // board with its own view.
        lit_board::wanted = c.view;
        sim::BoardLink link(sim::Firmware{lit_board::entry, lit_board::irq});
        link.powerOn();
        // Nearly two frames at the built-in timing of about 27 ms, so the LCD has been started and
        // scanned before the frame is fetched.
        link.run(link.now() + 50 * MS);
        sim::Frame f = link.frame();
        ASSERT_TRUE(f.running);
        EXPECT_EQ(f.panel, c.view);
        // Dimming and darkness are not written into the pixels: the frame carries them white with
        // the view beside them, and the screenshot combines the two.
        EXPECT_EQ(f.at(400, 240), 0xFFFF) << "the pixels stay as written";
        std::string error;
        ASSERT_TRUE(sim::writePng(path, f, error)) << error;
        EXPECT_EQ(pngPixel(path, 400, 240), c.seen);
    }
    std::remove(path.c_str());
}

} // namespace
