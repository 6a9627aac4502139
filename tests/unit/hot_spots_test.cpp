// Hot spots on the running controller: a finger published the way the sampler publishes it
// (the sampler parked, so the test's state stays), the main loop polling, and what the host sees
// at which virtual instant.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "firmware/board/beeper.h"
#include "firmware/board/hal.h"
#include "firmware/common/settings_record.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/macros/macro_arguments.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/macros/macro_links.h"
#include "firmware/macros/macro_variables.h"
#include "firmware/serial/binary_mode.h"
#include "firmware/services/wait_command.h"
#include "firmware/touch/hot_spot_commands.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_events.h"
#include "firmware/touch/touch_macro_listing.h"
#include "firmware/touch/touch_reports.h"
#include "firmware/touch/touch_sensing.h"
#include "firmware/touch/widget_links.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/macro_image.h"
#include "tests/unit/touch_on_pixels.h"

namespace {

struct Line {
    std::string text;
    double ms; // virtual time of its first byte
};

// Two records of port 0 run side by side here: rig.received() gives plain text, while `lines`
// keeps each finished line with its time. Emptying one leaves the other as it was, so a test that
// reads times has to clear `lines` itself.
class HotSpotTest : public ::testing::Test {
  protected:
    std::vector<Line> lines;
    // The line still arriving. Bytes move on to `lines` only at a carriage return, so binary
    // reports, which carry no terminator, pile up here; tests of those read rig.received()
    // instead.
    std::string partial;
    double partialAt = 0;
    // Declared after the members its callback writes, so they are constructed before the rig can
    // call it and outlive the rig on destruction.
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff, .alsoSee = [this](const sim::Event& e) {
                                   if (e.kind != sim::EventKind::HostReceived || e.port != 0) return;
                                   // Stamped on the first byte only, so a line's time does not
                                   // grow with its length.
                                   if (partial.empty()) partialAt = double(e.time) / double(sim::NS_PER_MS);
                                   partial += char(e.value);
                                   if (e.value == '\r') {
                                       lines.push_back({partial, partialAt});
                                       partial.clear();
                                   }
                               }}};

    void SetUp() override {
        rig.received();
        lines.clear();
        test_touch::touchOnPixels(); // the test publishes the touch itself
    }

    // The published state stays until the next finger() or lift(), and nothing reacts to it before
    // the main loop runs again. Several calls without a loop run in between would show the
    // firmware only the last one.
    void finger(int x, int y) { ZQ_Touch_Set_State(1, x, y); }
    void lift() { ZQ_Touch_Set_State(0, -1, -1); }
    double now() { return double(rig.board().now()) / double(sim::NS_PER_MS); }

    // Touch at (x, y) for `ms`, then lifted for 10 ms; what the host received.
    std::string tap(int x, int y, double ms = 20) {
        finger(x, y);
        rig.mainLoopFor(ms);
        // The lift needs loop time of its own: release reports and release macros come from the
        // polling that follows it, not from publishing the state.
        lift();
        rig.mainLoopFor(10);
        return rig.received();
    }
    // Joins and empties the timed lines. Used as a failure message, where it shows what did arrive
    // when the count is wrong.
    std::string texts() {
        std::string all;
        for (const Line& l : lines)
            all += l.text;
        lines.clear();
        return all;
    }
};

// The spot's press report, then after the delay a release and a press at every repeat; the
// beep once per held touch with quietRepeat.
TEST_F(HotSpotTest, AHeldRepeatingSpotRepeatsAfterItsDelayThenAtItsRate) {
    for (bool quiet : {false, true}) {
        // The defining command comes first because "xt" clears the quiet-repeat option; a +T given
        // before it would be lost.
        rig.commands({"xt 130 10 10 50 50", "xset 130 +r"});
        if (quiet) rig.commands({"xset 130 +T"});
        lines.clear();
        finger(20, 20);
        rig.mainLoopFor(1);
        // The origin for all times below. at(0) throws if the press report has not arrived
        // completely within the 1 ms just run.
        const double pressed = lines.at(0).ms;
        EXPECT_GT(uint32_t(immediate_beep_ms), 0u);
        // Takes off the time already spent since the press, so the lift falls 1250 ms after it:
        // with 1 ms gone, the loop runs for 1249 ms.
        rig.mainLoopFor(1250 - (now() - pressed));
        lift();
        // Long enough to catch a repeat that wrongly outlives the lift: the next one would fall at
        // 1350 ms, and this run lasts until 1370 ms.
        rig.mainLoopFor(120);
        const std::vector<std::string> expected = {"x130\r", "r130\r", "x130\r", "r130\r",
                                                   "x130\r", "r130\r", "x130\r", "r130\r"};
        ASSERT_EQ(lines.size(), expected.size()) << texts();
        // The delay of 750 ms, then steps of 200 ms: repeats at 750, 950 and 1150, each a release
        // and a press at the same instant. The last release belongs to the lift at 1250.
        const double at[] = {0, 750, 750, 950, 950, 1150, 1150, 1250};
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, expected[i]) << i;
            EXPECT_NEAR(lines[i].ms - pressed, at[i], 3.0) << i;
        }
        lines.clear();
        // The repeat presses beep again, unless only the first press of the touch may.
        finger(20, 20);
        // Stops just after the first repeat at 750 ms and well before the second at 950 ms. The
        // beep of the first press has run out by then, so a count above zero can only come from
        // the repeat.
        rig.mainLoopFor(760);
        EXPECT_EQ(uint32_t(immediate_beep_ms) > 0, !quiet) << quiet;
        lift();
        rig.mainLoopFor(10);
        rig.commands({"xc 130"});
        rig.received();
        lines.clear();
    }
}

TEST_F(HotSpotTest, WithoutReleaseReportsARepeatShowsOnlyAsPresses) {
    rig.commands({"xt 130 10 10 50 50"});
    EXPECT_EQ(tap(20, 20, 1000), "x130\rx130\rx130\r"); // at 0, 750 and 950 ms
}

// Spot 140 is defined before 130 and still loses where they overlap, so the index decides and not
// the order of definition. Rectangles include their right and bottom edges.
TEST_F(HotSpotTest, TheLowestIndexWinsAndTheEdgesBelongToTheSpot) {
    rig.commands({"xs 140 0 0 99 49", "xs 130 50 20 150 80"});
    EXPECT_EQ(tap(60, 30), "x130\r");  // in both
    EXPECT_EQ(tap(150, 80), "x130\r"); // right and bottom edges
    EXPECT_EQ(tap(151, 80), "");       // one past the right edge
    EXPECT_EQ(tap(20, 10), "x140\r");
    // Spot 140 covers y = 30 and x = 60 right from the panel's zero edges, so in each call only
    // the negative coordinate can cause the miss.
    EXPECT_EQ(ZQ_SearchHotSpot(-1, 30), NO_SPOT);
    EXPECT_EQ(ZQ_SearchHotSpot(60, -1), NO_SPOT);
}

TEST_F(HotSpotTest, SlidingOffKeepsTheSpotPressedUntilAnotherSpotOrTheLift) {
    rig.commands({"xs 130 0 0 49 49", "xs 131 100 0 149 49", "xset 130 r", "xset 131 r"});
    finger(10, 10);
    rig.mainLoopFor(5);
    // x = 70 lies between the spots, which end at 49 and begin at 100. The finger is still down,
    // so no release may be reported yet.
    finger(70, 10); // empty panel
    rig.mainLoopFor(5);
    EXPECT_EQ(rig.received(), "x130\r");
    // Entering another spot ends the first press: the old spot's release must go out before the
    // new spot's press.
    finger(120, 10);
    rig.mainLoopFor(5);
    EXPECT_EQ(rig.received(), "r130\rx131\r");
    lift();
    rig.mainLoopFor(5);
    EXPECT_EQ(rig.received(), "r131\r");
}

// A button index (0) gets its release like every other spot, and a spot disabled while pressed
// still owes it.
TEST_F(HotSpotTest, ReleasesAreDeliveredForButtonIndicesAndDisabledSpots) {
    // Written straight into the table, since the defining commands take only indices 128 to 255.
    // The order is type, left, top, right, bottom, press macro, release macro, options, status.
    TouchHotSpots[0] = {
        SPOT_MOMENTARY, 0, 0, 20, 20, 0, 0, OPT_REPORT_PRESS | OPT_REPORT_RELEASE | OPT_NOTIFY, 0};
    EXPECT_EQ(tap(5, 5), "x0\rr0\r");
    rig.commands({"xs 200 300 300 320 320", "xset 200 +r"});
    finger(310, 310);
    rig.mainLoopFor(5);
    // Disabled between press and lift, so the release has to come from the press already under way
    // and not from a new search for an enabled spot.
    rig.commands({"xd 200"});
    lift();
    rig.mainLoopFor(5);
    EXPECT_EQ(rig.received(), "x200\rr200\r");
    EXPECT_EQ(tap(310, 310), "");
}

TEST_F(HotSpotTest, AllReportsOffStillRunsTheMacros) {
    linkLineInterpreter(parse_command);
    // `0` stands for the first argument text, so the macro stores whatever was attached with it:
    // "xa 130 p 1 41" must leave 41 in iMem[1].
    macro_image::load({{"set i1 `0`"}});
    rig.commands({"xs 130 0 0 49 49", "xa 130 p 1 41", "*xn off"});
    // Silences the macros' own start and end lines, as "*xn off" does the spot reports. With the
    // host hearing nothing, only iMem can show that the macro ran.
    macroNotify = 0;
    EXPECT_EQ(tap(10, 10), "");
    EXPECT_EQ(iMem[1], 41);
    // The new definition also drops the press macro, so the tap gives the report alone.
    rig.commands({"xs 130 0 0 49 49"}); // defining again brings its reports back
    EXPECT_EQ(tap(10, 10), "x130\r");
}

TEST_F(HotSpotTest, PressAndReleaseMacrosRunFromTheMainLoopWithTheirArguments) {
    linkLineInterpreter(parse_command);
    macro_image::load({{"set i1 `0`"}, {"set i2 `0`"}}, {"first", "second"});
    rig.commands({"xs 130 0 0 49 49", "xset 130 +r", "xa 130 p first 7", "xa 130 release 2 9", "*macnote 3"});
    rig.received();
    // For each event the spot's report goes out before its macro starts: x130, then m1 and e1
    // around macro 1, and the same for the release.
    EXPECT_EQ(tap(10, 10), "x130\rm1\re1\rr130\rm2\re2\r");
    EXPECT_EQ(iMem[1], 7);
    EXPECT_EQ(iMem[2], 9);
    // "xm" attaches both without argument texts of its own; the ones attached stay. The q form
    // runs them without reports.
    rig.commands({"xmq 130 2 1"});
    // Zeroed so the values must come from the next tap. Macro 2 now runs on the press with the
    // press text 7, and macro 1 on the release with 9, the reverse of before.
    iMem[1] = iMem[2] = 0;
    EXPECT_EQ(tap(10, 10), "m2\re2\rm1\re1\r");
    EXPECT_EQ(iMem[1], 9); // each macro with the arguments of its event
    EXPECT_EQ(iMem[2], 7);
    rig.commands({"xm 130 0"}); // no macros, reports on
    EXPECT_EQ(tap(10, 10), "x130\rr130\r");
}

TEST_F(HotSpotTest, ACoordinatePressReportsAndKeepsItsPositionForMacroLines) {
    // The origin is added when the spot is defined: 95 + 5 and 194 + 5 give a rectangle from 100
    // to 199 both ways. It is reset before the tap, which shows the stored corners are absolute.
    Origin_X = Origin_Y = 5;
    rig.commands({"xxy 150 95 95 194 194"});
    Origin_X = Origin_Y = 0;
    // The reported position is relative to the spot's top left corner: 130 - 100 = 30 and 160 -
    // 100 = 60.
    EXPECT_EQ(tap(130, 160), "x150 30 60\r"); // no release report
    char text[40];
    // Evaluated after the lift, so the position of the last press has to survive it, both relative
    // to the spot and absolute.
    substString(text, sizeof text, "`Xr` `Yr` `Xa` `Ya`");
    EXPECT_STREQ(text, "30 60 130 160");
    binaryResponses = 1;
    // 0x96 is index 150, followed by 30 and 60 as 16-bit values, low byte first. The explicit
    // length of 6 is needed because the zero bytes would otherwise end the string early.
    EXPECT_EQ(tap(130, 160), std::string("X\x96\x1e\x00\x3c\x00", 6));
}

TEST_F(HotSpotTest, BinaryReportsWhileBinaryRepliesAreOn) {
    binaryResponses = 1;
    rig.commands({"xs 130 0 0 49 49", "xset 130 +r"});
    EXPECT_EQ(tap(10, 10), "X\x82R\x82");
    // Only the low byte of the index is sent: 300 is 0x12C and goes out as 0x2C. The value follows
    // low byte first, 0x34 then 0x12. In text form below, the index appears in full.
    reportSliderValue(300, 0x1234);
    EXPECT_EQ(rig.received(), std::string("L\x2c\x34\x12", 4));
    reportToggle(5, 1);
    EXPECT_EQ(rig.received(), std::string("S\x05\x01", 3));
    binaryResponses = 0;
    reportSliderValue(300, -5);
    reportToggle(5, 0);
    EXPECT_EQ(rig.received(), "l300:-5\rs5 0\r");
}

TEST_F(HotSpotTest, DefiningCommandsSetKindRectangleAndOptions) {
    struct Case {
        const char* line;
        uint32_t type;
        uint8_t options; // from a record with every option and the auto-repeat bit set
        bool repeat;
    } cases[] = {
        {"x", SPOT_INVERT, 0x3F & ~OPT_REPORT_XY, true},
        {"xt", SPOT_INVERT, 0x3F & ~(OPT_REPORT_XY | OPT_QUIET_REPEAT), true},
        {"xs", SPOT_PLAIN, 0x3F & ~OPT_REPORT_XY, true},
        {"xsnb", SPOT_PLAIN, 0x3F & ~(OPT_BEEP | OPT_REPORT_XY), false},
        {"xxy", SPOT_PLAIN, 0x3F, false},
        {"xxynb", SPOT_PLAIN, 0x3F & ~OPT_BEEP, false},
    };
    // Different offsets for x and y, so a swapped origin would show: 1 2 3 4 must become 11 22 13
    // 24.
    Origin_X = 10;
    Origin_Y = 20;
    for (const Case& c : cases) {
        HotSpot& spot = TouchHotSpots[200];
        // Starts with both macros, every option and the repeat bit set, so the checks show what a
        // command clears as well as what it keeps: the press macro goes to 0 while release macro 8
        // stays. For "xs", 0x3F without the 0x10 of the position report leaves 0x2F.
        spot = {SPOT_FREE, 0, 0, 0, 0, 9, 8, 0x3F, STATUS_TYPEMATIC};
        EXPECT_EQ(rig.command(std::string(c.line) + " 200 1 2 3 4"), 1u) << c.line;
        EXPECT_EQ(spot.type, c.type) << c.line;
        EXPECT_EQ(spot.left, 11);
        EXPECT_EQ(spot.top, 22);
        EXPECT_EQ(spot.right, 13);
        EXPECT_EQ(spot.bottom, 24);
        EXPECT_EQ(spot.pressMacro, 0);
        EXPECT_EQ(spot.releaseMacro, 8) << c.line;
        EXPECT_EQ(spot.options, c.options) << c.line;
        EXPECT_EQ((spot.status & STATUS_TYPEMATIC) != 0, c.repeat) << c.line;
        // Just outside both ends of the range 128 to 255, and a negative index; the two ends
        // themselves are accepted below.
        for (const char* index : {" 127", " 256", " -1"})
            EXPECT_EQ(rig.command(std::string(c.line) + index + " 1 2 3 4"), 0u) << c.line << index;
        EXPECT_EQ(rig.command(std::string(c.line) + " 128 1 2 3 4"), 1u) << c.line;
        EXPECT_EQ(rig.command(std::string(c.line) + " 255 1 2 3 4"), 1u) << c.line;
    }
}

TEST_F(HotSpotTest, ClearingDisablingAndReEnablingRanges) {
    rig.commands({"xs 130 0 0 9 9", "xs 131 20 0 29 9", "xs 132 40 0 49 9"});
    EXPECT_EQ(rig.command("xc 5"), 0u);
    EXPECT_EQ(rig.received(), ":touch index must be 128 to 255\r");
    rig.commands({"xd 130 131"});
    // Disabling adds a flag to the type and leaves the kind readable beneath it, which is what
    // lets "xe" bring the same spot back.
    EXPECT_EQ(TouchHotSpots[130].type, SPOT_PLAIN + SPOT_DISABLED);
    EXPECT_EQ(TouchHotSpots[131].type, SPOT_PLAIN + SPOT_DISABLED);
    EXPECT_EQ(tap(5, 5) + tap(25, 5) + tap(45, 5), "x132\r");
    // Only "xes 131" has an effect here; spot 130 stays disabled until the "xe 130" further down.
    rig.commands({"xd 5 3", "xe 131 130", "xes 131"}); // a range that runs down does nothing
    EXPECT_EQ(tap(25, 5), "x131\r");
    rig.commands({"xe 130"});
    EXPECT_EQ(tap(5, 5), "x130\r");
    EXPECT_EQ(rig.command("xd 250 300"), 0u); // stops at 256, having disabled what it reached
    EXPECT_EQ(rig.command("xe -1"), 0u);
    EXPECT_EQ(rig.command("xd"), 0u);
    EXPECT_EQ(rig.command("xd x"), 0u);
    EXPECT_EQ(rig.command("xe x"), 1u);
    rig.commands({"xc 131", "xe 131"}); // a free record stays free
    EXPECT_EQ(TouchHotSpots[131].type, SPOT_FREE);
    EXPECT_EQ(tap(25, 5), "");
    rig.commands({"xd all"});
    // With "all" the touch state itself is stopped and later set back to idle, beyond what a range
    // of indices does.
    EXPECT_EQ(int32_t(_tState), TOUCH_STOPPED);
    rig.commands({"xe all"});
    EXPECT_EQ(int32_t(_tState), TOUCH_IDLE);
    enableTouch(0);
    rig.commands({"xc all"});
    for (const HotSpot& spot : TouchHotSpots)
        EXPECT_EQ(spot.type, SPOT_FREE);
    EXPECT_EQ(tap(45, 5), "");
}

TEST_F(HotSpotTest, FreeingKeepsOnlyTheBeepBitsAndDropsTheArgumentTexts) {
    macro_image::load({{"set i1 1"}});
    rig.commands({"xs 130 0 0 9 9", "xset 130 +T", "xset 130 +t", "xset 130 +r", "xa 130 p 1 arg"});
    // Proves that the text exists first; without this the nullptr check after "xc" would pass even
    // if nothing had ever been stored.
    ASSERT_NE(getMacroArgs(130, true), nullptr);
    rig.commands({"xc 130"});
    const HotSpot& spot = TouchHotSpots[130];
    EXPECT_EQ(spot.type, SPOT_FREE);
    // Press, release and notify were set as well and must be gone, and the auto-repeat bit with
    // them. A later definition of the same index therefore starts with the beep choices made
    // earlier.
    EXPECT_EQ(spot.options, OPT_BEEP | OPT_QUIET_REPEAT);
    EXPECT_EQ(spot.status, 0);
    EXPECT_EQ(spot.pressMacro, 0);
    EXPECT_EQ(getMacroArgs(130, true), nullptr);
    rig.commands({"xs 130 0 0 9 9", "xa 130 p 1 arg"});
    GUIDEMO_Clear(-1); // the screen clear frees every touch area too
    EXPECT_EQ(spot.type, SPOT_FREE);
    EXPECT_EQ(getMacroArgs(130, true), nullptr);
}

TEST_F(HotSpotTest, XsetSetsAndClearsOneThing) {
    struct Case {
        const char* line;
        unsigned result;
        // 2 is the kind that "xs" sets. A digit up to 5 replaces it, with or without a plus; a
        // minus before a digit is refused and changes nothing.
        uint32_t type;
        uint8_t options; // from reportPress, notify and beep (0x0D)
        uint8_t status;
        // Lets "-t" start with the repeat bit set, so that clearing it can be seen.
        uint8_t statusBefore;
    } cases[] = {
        {"xset 130 r", 1, 2, 0x0F, 0, 0},  {"xset 130 +x", 1, 2, 0x1D, 0, 0},
        {"xset 130 -b", 1, 2, 0x05, 0, 0}, {"xset 130 T", 1, 2, 0x2D, 0, 0},
        {"xset 130 t", 1, 2, 0x0D, 1, 0},  {"xset 130 -t", 1, 2, 0x0D, 0, 1},
        {"xset 130 -p", 1, 2, 0x0C, 0, 0}, {"xset 130 4", 1, 4, 0x0D, 0, 0},
        {"xset 130 +5", 1, 5, 0x0D, 0, 0}, {"xset 130 -3", 0, 2, 0x0D, 0, 0},
        {"xset 130 6", 0, 2, 0x0D, 0, 0},  {"xset 130 q", 0, 2, 0x0D, 0, 0},
        {"xset 130 bx", 0, 2, 0x0D, 0, 0}, {"xset 130 +", 0, 2, 0x0D, 0, 0},
        {"xset 130 -", 0, 2, 0x0D, 0, 0},  {"xset 130 +q", 0, 2, 0x0D, 0, 0},
        {"xset 256 b", 0, 2, 0x0D, 0, 0},  {"xset -1 b", 0, 2, 0x0D, 0, 0},
        {"xset 130", 0, 2, 0x0D, 0, 0},    {"xset", 0, 2, 0x0D, 0, 0},
    };
    const HotSpot& spot = TouchHotSpots[130];
    for (const Case& c : cases) {
        ASSERT_EQ(rig.command("xs 130 0 0 9 9"), 1u);
        // Set afresh for each case because defining a spot keeps some option bits: the 0x20 left
        // by "xset 130 T" would otherwise carry over into the next one.
        TouchHotSpots[130].options = OPT_REPORT_PRESS | OPT_NOTIFY | OPT_BEEP;
        TouchHotSpots[130].status = c.statusBefore;
        EXPECT_EQ(rig.command(c.line), c.result) << c.line;
        EXPECT_EQ(spot.type, c.type) << c.line;
        EXPECT_EQ(spot.options, c.options) << c.line;
        EXPECT_EQ(spot.status, c.status) << c.line;
    }
    EXPECT_EQ(rig.command("xset 0 p"), 1u); // any record 0..255
}

TEST_F(HotSpotTest, MacroAttachingCommandsRefuseWhatDoesNotResolve) {
    macro_image::load({{"set i1 1"}, {"set i2 2"}}, {"one", "two"});
    struct Case {
        const char* line;
        unsigned result;
        const char* message;
    } cases[] = {
        {"xa", 0, ""},
        {"xa 130", 0, ""},
        {"xa 130 p", 0, ""},
        {"xa 256 p 1", 0, ""},
        {"xa -1 p 1", 0, ""},
        {"xa 130 p 3", 0, ""}, // no macro 3
        {"xa 130 p nope", 0, ":Macro name not found\r"},
        {"xa 130 p 1", 1, ""},
        {"xaq 130 1 two a b", 1, ""},
        {"xa 130 r 0", 1, ""},
        {"xm", 0, ""},
        {"xm 130", 0, ""},
        {"xm 300 1", 0, ""},
        {"xm 130 9", 0, ""},
        {"xm 130 1 9", 0, ""},
        {"xm 130 one nope", 0, ":Macro name not found\r"},
        {"xm 130 one two", 1, ""},
        {"xm 130 1 0", 1, ""},
    };
    for (const Case& c : cases) {
        // A refusal may be silent or come with a message, so result and text are checked
        // separately. Reading the text after each line keeps one case's message out of the next.
        EXPECT_EQ(rig.command(c.line), c.result) << c.line;
        EXPECT_EQ(rig.received(), c.message) << c.line;
    }
    // The second line has two spaces after the macro's name: both are skipped, while the space
    // inside "bye now" is kept.
    rig.commands({"xa 131 p one", "xa 131 r two  bye now", "xa 132 1 1"});
    const HotSpot& spot = TouchHotSpots[131];
    EXPECT_EQ(spot.pressMacro, 1);
    EXPECT_EQ(spot.releaseMacro, 2);
    EXPECT_STREQ(getMacroArgs(131, false), "bye now");
    // Attached without a text, the arguments read as an empty string; nullptr is what a freed spot
    // gives.
    EXPECT_STREQ(getMacroArgs(131, true), "");
    EXPECT_NE(spot.options & OPT_NOTIFY, 0);
    // The notify option is a single bit for the whole spot, so attaching one macro with the q form
    // switches it off for both events.
    rig.commands({"xaq 131 p 2"});
    EXPECT_EQ(spot.options & OPT_NOTIFY, 0);
    EXPECT_EQ(TouchHotSpots[132].pressMacro, 1); // the event "1" is the press
    rig.commands({"xm 131 0"});
    EXPECT_EQ(spot.pressMacro, 0);
    EXPECT_EQ(spot.releaseMacro, 0);
    EXPECT_NE(spot.options & OPT_NOTIFY, 0);
}

TEST_F(HotSpotTest, DebounceAndAutoRepeatSettingsReplyAndAreSaved) {
    // The two numbers count steps of 10 ms: "30 5" below gives 300 ms and 50 ms, and the record
    // stores 30 and 5. The debounce time is given and stored in milliseconds.
    EXPECT_EQ(rig.reply(CmdTypematic, "typematic"), "Delay 750ms, Repeat 200ms\r");
    EXPECT_EQ(rig.run(CmdTypematic, "typematic 256 20"), 0u);
    EXPECT_EQ(rig.run(CmdTypematic, "typematic 20 -1"), 0u);
    EXPECT_EQ(rig.received(), "");
    EXPECT_EQ(rig.reply(CmdTypematic, "typematic 30 5"), "Delay 300ms, Repeat 50ms\r");
    // A single number changes nothing; the reply shows the settings in force.
    EXPECT_EQ(rig.reply(CmdTypematic, "typematic 7"), "Delay 300ms, Repeat 50ms\r");
    EXPECT_EQ(rig.reply(CmdDebounce, "*debounce"), "Debounce = 100ms\r");
    EXPECT_EQ(rig.reply(CmdDebounce, "*debounce 40"), "Debounce = 40ms\r");
    const uint8_t* stored = rig.storage().eeprom;
    EXPECT_EQ(stored[offsetof(EepromRecord, typematicDelay)], 30);
    EXPECT_EQ(stored[offsetof(EepromRecord, typematicRepeat)], 5);
    EXPECT_EQ(stored[offsetof(EepromRecord, debounce)], 40);
}

TEST_F(HotSpotTest, TheMacroListingEndsWithTheTouchAreas) {
    macro_image::load({{"a"}, {"b"}}, {"one", "two"});
    // Defined out of order on purpose: the listing goes by index, 135 before 140. Spot 150 has no
    // macro and must not appear.
    rig.commands({"xs 140 0 0 9 9", "xm 140 1 2", "xa 140 p 1 go on", "xs 135 0 0 9 9", "xa 135 r 2",
                  "xs 150 0 0 9 9"});
    EXPECT_EQ(rig.reply(CmdListMacros, "lsmac"), "Macro Definitions\r"
                                                 "  #1: one\r    'a'\r"
                                                 "  #2: two\r    'b'\r"
                                                 "\rButton -> macro (args):\r"
                                                 "    135 -> release: 2 ()\r"
                                                 "    140 -> press: 1 (go on) release: 2 ()\r");
    EXPECT_EQ(rig.reply(CmdListMacros, "lsmac 2"), "Macro Definition\r  #2: two\r    'b'\r");
    EXPECT_EQ(rig.run(CmdListMacros, "lsmac 3"), 0u);
    EXPECT_EQ(rig.received(), ":index outside valid range\r");
}

TEST_F(HotSpotTest, TheWaitCommandServesTouches) {
    rig.commands({"xs 130 0 0 9 9"});
    finger(5, 5);
    // The test does not run the main loop here, so the report can only come from the wait command
    // polling the touch itself.
    EXPECT_EQ(rig.reply(CmdWait, "w 5"), "x130\r");
}

// The widgets' operations as the sliders and buttons link them: one linear slider on spot 200
// whose value is x / 10, and button 5 with a state byte and a face without a picture.
int32_t sliderHeld = 0;
uint8_t buttonHeld = 0;
// Counts drawn faces from the start of the program; the toggle test compares it as an absolute
// number.
int faces = 0;
// In order: find the slider on a spot (-1 for none), set the value from a position, read the
// value, free the slider. Freeing leaves -1, which a touch inside the spot cannot produce.
const SliderOperations fakeSlider{
    [](int spot) { return spot == 200 ? 0 : -1; },
    [](int, int32_t x, int32_t) { return sliderHeld = x / 10; },
    [](int) { return sliderHeld; },
    [](int) { sliderHeld = -1; },
};
// The first operation hands out the state byte itself, so the firmware switches buttonHeld
// directly; nullptr means the spot carries no button.
const ButtonOperations fakeButton{
    [](int spot) { return spot == 5 ? &buttonHeld : nullptr; },
    [](int, uint8_t, ButtonFace& face) {
        ++faces;
        face = {nullptr, nullptr, 0, 0, nullptr, 0};
        return true;
    },
};

TEST_F(HotSpotTest, ASliderReportsOnlyChangedValuesAndFollowsADrag) {
    linkLinearSliders(fakeSlider);
    linkSliderHitTest([](int32_t x, int32_t y) { return x >= 100 && x <= 199 && y >= 0 && y <= 19; });
    rig.commands({"xs 200 100 0 199 19"});
    finger(150, 5);
    rig.mainLoopFor(2);
    // 150 / 10 and 155 / 10 are both 15, so this move sends nothing. The next one, to 171, gives
    // 17 and is reported without the 16 in between.
    finger(155, 5); // the same value
    rig.mainLoopFor(2);
    finger(171, 5);
    rig.mainLoopFor(2);
    lift();
    rig.mainLoopFor(2);
    EXPECT_EQ(rig.received(), "l200:15\rl200:17\r"); // no beep, no press or release report
    EXPECT_EQ(uint32_t(immediate_beep_ms), 0u);
    rig.commands({"xc 200"}); // frees the slider on the spot
    EXPECT_EQ(sliderHeld, -1);
}

TEST_F(HotSpotTest, AToggleButtonSwitchesOnEachPress) {
    linkLineInterpreter(parse_command);
    linkButtons(fakeButton);
    macro_image::load({{"set i1 `0`"}, {"set i2 `0`"}});
    // On a toggle the two macros follow the new state and not press and lift: the first tap
    // switches on and runs macro 1 with 11, the second switches off and runs macro 2 with 22.
    TouchHotSpots[5] = {SPOT_TOGGLE, 0, 0, 20, 20, 1, 2, OPT_NOTIFY | OPT_REPORT_PRESS, 0};
    assignMacroArgs(5, true, "11");
    assignMacroArgs(5, false, "22");
    EXPECT_EQ(tap(5, 5), "s5 1\r");
    EXPECT_EQ(iMem[1], 11);
    EXPECT_EQ(tap(5, 5), "s5 0\r");
    EXPECT_EQ(iMem[2], 22);
    EXPECT_EQ(faces, 2); // drawn on the presses only
    buttonDisable(5);
    // Changed while disabled, so the re-enabling has to draw and keep this state instead of
    // resetting it.
    buttonHeld = 1;
    buttonReEnable(5, false); // redrawn in its state, nothing sent
    EXPECT_EQ(buttonHeld, 1);
    EXPECT_EQ(faces, 3);
    EXPECT_EQ(rig.received(), "");
}

TEST_F(HotSpotTest, AnInvertAreaShowsInvertedWhilePressedAndKeepsTheDrawingState) {
    rig.commands({"xs 130 10 10 19 19", "xset 130 1"});
    // A colour and a position the inversion has no reason to use, set before the touch, so that
    // any it leaves behind shows in the checks at the end.
    GUI_SetDrawMode(GUI_DRAWMODE_NORMAL);
    GUI_SetColor(0x123456);
    GUI_GotoXY(300, 200);
    const uint16_t before = LCD_GetPixelIndex(15, 15);
    finger(15, 15);
    rig.mainLoopFor(2);
    EXPECT_NE(LCD_GetPixelIndex(15, 15), before);
    lift();
    rig.mainLoopFor(2);
    // Inverting the same rectangle a second time on the lift brings the pixel back to its old
    // value.
    EXPECT_EQ(LCD_GetPixelIndex(15, 15), before);
    EXPECT_EQ(GUI_GetColor(), 0x123456u);
    EXPECT_EQ(GUI_GetDispPosX(), 300);
    EXPECT_EQ(GUI_GetDispPosY(), 200);
}

TEST_F(HotSpotTest, TouchDiagnosticsDrawACrossAndThePressureRange) {
    const uint16_t centre = LCD_GetPixelIndex(300, 300);
    // Five pixels right of and five above the finger, so it lies on a diagonal arm of the cross.
    const uint16_t arm = LCD_GetPixelIndex(305, 295);
    const uint16_t corner = LCD_GetPixelIndex(2, 2);
    finger(300, 300);
    rig.mainLoopFor(2);
    EXPECT_EQ(LCD_GetPixelIndex(300, 300), centre); // off: nothing drawn
    debug_touch = 1;
    rig.mainLoopFor(2);
    EXPECT_NE(LCD_GetPixelIndex(300, 300), centre);
    EXPECT_NE(LCD_GetPixelIndex(305, 295), arm);
    EXPECT_EQ(LCD_GetPixelIndex(2, 2), corner);
    debug_touch = 2; // and the pressure extremes at the top left
    rig.mainLoopFor(2);
    // Any pixel in the top left 40 by 12 that differs from the earlier background counts; the
    // figures themselves are not checked.
    bool written = false;
    for (int x = 0; x < 40 && !written; ++x)
        for (int y = 0; y < 12 && !written; ++y)
            written = LCD_GetPixelIndex(x, y) != corner;
    EXPECT_TRUE(written);
}

} // namespace
