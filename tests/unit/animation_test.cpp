// Animations on the running controller: scripts defined with the commands, stepped by the main
// loop while the board's time runs on, and watched through what their frame lines send to the
// host ("o" sends the origin, "ta" the alignment, "tm" the text mode) and write to pixels. A
// frame line reaches the interpreter with a line feed, so keywords that must stand alone on
// their line ("f", "S") do not run in frames.
#include "firmware/graphics/animation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/board/hal.h"
#include "firmware/board/timer.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/shape_commands.h"
#include "firmware/gui/gui.h"
#include "firmware/macros/macro_variables.h"
#include "tests/unit/firmware_rig.h"

namespace {

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

class Animation : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    std::string freeReport() {
        EXPECT_EQ(rig.command("tf"), 1u);
        return rig.received();
    }
    std::string listing() {
        EXPECT_EQ(rig.command("ani?"), 1u);
        return rig.received();
    }
};

TEST_F(Animation, FramesFollowOneAnotherAfterTheirDelays) {
    rig.commands({"ani 0 pw 0 0 1111", "ani 0 y 10", "ani 0 pw 0 0 2222", "ani 0 y 30", "anie 0"});
    struct Change {
        uint16_t value;
        sim::Time at;
    };
    std::vector<Change> changes;
    const sim::Time enabled = rig.board().now();
    uint16_t last = ZQ_GetPixel(0, 0);
    for (int ms = 0; ms < 200; ++ms) {
        rig.mainLoopFor(1);
        if (ZQ_GetPixel(0, 0) != last) changes.push_back({last = ZQ_GetPixel(0, 0), rig.board().now()});
    }
    ASSERT_GE(changes.size(), 8u);
    EXPECT_LE(changes[0].at - enabled, 3 * sim::NS_PER_MS); // at once
    for (size_t i = 1; i < changes.size(); ++i) {
        const uint16_t expected = i % 2 ? 0x2222 : 0x1111;
        const sim::Time shown = (i % 2 ? 10 : 30) * sim::NS_PER_MS;
        EXPECT_EQ(changes[i].value, expected) << i;
        const sim::Time gap = changes[i].at - changes[i - 1].at;
        EXPECT_GE(gap + sim::NS_PER_MS, shown) << i;
        EXPECT_LE(gap, shown + sim::NS_PER_MS) << i;
    }
}

TEST_F(Animation, EachSlotKeepsItsOwnPaceBehindTheSmallestDelay) {
    rig.commands({"ani 0 o", "ani 0 y 10", "ani 1 ta", "ani 1 y 25", "anie 0", "anie 1"});
    rig.mainLoopFor(1000);
    const std::string seen = rig.received();
    EXPECT_NEAR(double(occurrences(seen, "0 0\r")), 100, 1) << seen;
    EXPECT_NEAR(double(occurrences(seen, "LT\r")), 40, 1) << seen;
}

TEST_F(Animation, ScriptWithoutDelayLineRunsOnTwoPassesThenStops) {
    rig.commands({"ani 0 o", "anie 0"});
    rig.mainLoopFor(50);
    EXPECT_EQ(rig.received(), "0 0\r0 0\r");
    EXPECT_EQ(dta[0].state, ANI_STOPPED);
    EXPECT_EQ(animateTimer, 0); // no positive delay left: the step stays due
    rig.mainLoopFor(50);
    EXPECT_EQ(rig.received(), "");
}

TEST_F(Animation, StopLineEndsTheAnimationAfterItsFrame) {
    rig.commands({"ani 0 o", "ani 0 y s", "ani 0 ta", "anie 0"});
    rig.mainLoopFor(50);
    EXPECT_EQ(rig.received(), "0 0\r");
    EXPECT_EQ(dta[0].state, ANI_STOPPED);
}

// Delay lines as a hostile script may write them, read within the line whatever it holds.
TEST_F(Animation, DelayLineSetsTheStateFromItsThirdCharacter) {
    struct Case {
        const char* line;
        int32_t state;
    } cases[] = {
        {"y", 0},     {"y 25", 25},    {"y s", ANI_STOPPED}, {"y 99999999999999999999", INT32_MAX},
        {"y -7", -7}, {"y\t12ms", 12}, {"y 0", 0},           {"y -99999999999999999999", INT32_MIN},
        {"yx40", 40}, {"y ", 0},
    };
    for (const Case& c : cases) {
        init_animation();
        ASSERT_TRUE(appendAnimationLine(0, c.line, std::strlen(c.line)));
        dta[0].state = 1;
        last_minT = 1;
        animateTimer = 0;
        handle_animation();
        EXPECT_EQ(dta[0].state, c.state) << c.line;
        EXPECT_EQ(dta[0].current, dta[0].start) << c.line; // the only line: the next frame is the same
        EXPECT_EQ(animateTimer, c.state > 0 ? c.state : 0) << c.line;
    }
}

TEST_F(Animation, LinesAreCutTo126CharactersAndMacroVariablesExpanded) {
    // Cut after its 126th character, the line is "pw" with a position alone: one pixel in the
    // foreground colour, not the value that follows.
    const std::string cut = "pw 0 0" + std::string(120, ' ') + "1234";
    ASSERT_TRUE(appendAnimationLine(0, cut.c_str(), cut.size()));
    rig.commands({"ani 0 pw 3 3 `i0`", "ani 0 y s"});
    iMem[0] = 4321;
    ZQ_SetPixel(0, 0, 0xFFFF);
    rig.commands({"anie 0"});
    rig.mainLoopFor(10);
    EXPECT_EQ(ZQ_GetPixel(0, 0), 0x0000);
    EXPECT_EQ(ZQ_GetPixel(3, 3), 0x4321);
}

TEST_F(Animation, PositioningChoosesTheFrameTheAnimationStartsWith) {
    // Markers: 0 the first "y" line, 1 the 0x80 byte, 2 the second "y" line; a frame begins on
    // the line after a marker. Without marker k the animation stays where it was.
    struct Case {
        int frame;
        const char* first;
    } cases[] = {{0, "0 0\r"}, {1, "LT\r"}, {2, "N\r"}, {3, "0 0\r"}, {-1, "0 0\r"}};
    for (const Case& c : cases) {
        rig.commands(
            {"anic", "ani 0 o", "ani 0 y 5", "ani 0 ta", "ani 0 pw 9 9 1\x80", "ani 0 tm", "ani 0 y 5"});
        ASSERT_EQ(rig.command("anid 0 " + std::to_string(c.frame)), 1u);
        EXPECT_EQ(dta[0].state, ANI_IDLE);
        rig.mainLoopFor(5);
        EXPECT_EQ(rig.received(), "") << "idle until enabled";
        rig.commands({"anie 0"});
        rig.mainLoopFor(3);
        EXPECT_EQ(rig.received().substr(0, std::strlen(c.first)), c.first) << c.frame;
    }
    EXPECT_EQ(rig.command("anid 1 0"), 0u); // empty slot
    EXPECT_EQ(rig.command("tfd 10 0"), 0u);
    EXPECT_EQ(rig.command("tfd 0 2"), 1u);
}

TEST_F(Animation, RewindStartsEveryScriptAgain) {
    rig.commands({"anis"});
    EXPECT_EQ(animateTimer, 0); // a step is due
    rig.commands({"ani 0 o", "ani 0 y 5", "ani 0 ta", "ani 0 y 1000", "ani 0 tm", "ani 0 y 5", "anie 0"});
    rig.mainLoopFor(20);
    EXPECT_EQ(rig.received(), "0 0\rLT\r");
    const int32_t running = animateTimer;
    rig.commands({"anis"});
    EXPECT_EQ(animateTimer, running); // a running timer is kept
    rig.mainLoopFor(1000);
    EXPECT_EQ(rig.received().substr(0, 4), "0 0\r"); // not the "tm" frame that was next
}

TEST_F(Animation, DeletingMovesLaterScriptsDownAndFreesTheBytes) {
    rig.commands({"ani 0 o", "ani 0 y 5", "ani 1 ta", "ani 1 y 7", "ani 2 tm", "ani 2 y 9"});
    rig.commands({"anie 0", "anie 1", "anie 2"});
    rig.mainLoopFor(30);
    rig.received();
    ASSERT_EQ(rig.command("anix 0"), 1u);
    EXPECT_EQ(rig.command("anix 0"), 0u);
    EXPECT_EQ(rig.command("tfx 10"), 0u);
    EXPECT_EQ(freeReport(), "Free: " + std::to_string(2048 - 2 * 7) + "\r"); // "ta", "y 7", "tm", "y 9"
    EXPECT_EQ(listing(), "ta\ry 7\rtm\ry 9\r");
    EXPECT_EQ(dta[0].state, ANI_STOPPED);
    rig.mainLoopFor(630);
    const std::string seen = rig.received();
    EXPECT_EQ(occurrences(seen, "0 0\r"), 0u);
    EXPECT_NEAR(double(occurrences(seen, "LT\r")), 90, 1) << seen;
    EXPECT_NEAR(double(occurrences(seen, "N\r")), 70, 1) << seen;
}

TEST_F(Animation, DefiningLinesChecksSlotPlaceAndRoom) {
    EXPECT_EQ(rig.command("ani 0 abc"), 1u);
    EXPECT_EQ(rig.command("ani 1 def // a note"), 1u);
    EXPECT_EQ(rig.command("ani 0 ghi"), 0u); // slot 0 is no longer the last script
    EXPECT_EQ(rig.command("ani+ 1 jkl"), 1u);
    EXPECT_EQ(rig.command("ani : x"), 0u);
    EXPECT_EQ(rig.command("ani"), 0u);
    EXPECT_EQ(listing(), "abc\rdef\rjkl\r");
    EXPECT_EQ(dta[1].state, ANI_STOPPED);

    rig.commands({"anic"});
    const std::string hundred(100, 'x');
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(rig.command("ani 0 " + hundred), 1u);
    EXPECT_EQ(freeReport(), "Free: 28\r");
    EXPECT_EQ(rig.command("ani 0 " + std::string(28, 'z')), 0u); // with its zero byte, one too many
    EXPECT_EQ(freeReport(), "Free: 28\r");
    EXPECT_EQ(rig.command("ani 0 " + std::string(27, 'z')), 1u);
    EXPECT_EQ(freeReport(), "Free: 0\r");
    EXPECT_EQ(rig.command("tf 1 \"a\""), 0u);
    EXPECT_EQ(dta[1].start, nullptr);
}

TEST_F(Animation, FlashingTextScriptCarriesTheDrawingState) {
    rig.commands({"f 24B", "S 123456 ABCDEF", "ta RB", "o 10 20", "sc 5 7"});
    ASSERT_EQ(rig.command("tf 3 \"Hi\" // a note"), 1u);
    const std::string frame1 = "tm N\rf 24B\rS 123456 abcdef\rta RB\ro 10 20\rsc 5 7\rT \"Hi\"\ry 500\r";
    const std::string frame2 = "f 24B\rS abcdef abcdef\rta RB\ro 10 20\rsc 5 7\rtm N\rT \"Hi\"\ry 500\r";
    EXPECT_EQ(dta[3].state, 1);
    EXPECT_EQ(animateTimer, 500);
    EXPECT_EQ(listing(), frame1 + frame2 + "\r");
    EXPECT_EQ(freeReport(), "Free: " + std::to_string(2048 - (frame1.size() + frame2.size() + 1)) + "\r");

    EXPECT_EQ(rig.command("tf 3 250 \"again\""), 0u); // used slot
    EXPECT_EQ(rig.command("tf 10 250 \"x\""), 0u);
    EXPECT_EQ(rig.command("tf -1 250 \"x\""), 0u);
    EXPECT_EQ(rig.command("tf x"), 0u);
    ASSERT_EQ(rig.command("tf 4 250 no quote"), 1u); // an empty text
    EXPECT_NE(listing().find("T \ry 250\r"), std::string::npos);
}

TEST_F(Animation, StepLeavesTheHostsDrawingStateAsItWas) {
    rig.commands({"f 24B", "S 123456 ABCDEF", "ta CB", "o 10 20", "sc 5 7", "p 3", "tm R"});
    GDIStateEntry before{};
    SaveState(before);
    rig.received();
    rig.commands({"ani 0 f m16", "ani 0 S 00FF00 FF0000", "ani 0 ta LT", "ani 0 o 1 2", "ani 0 sc 100 100",
                  "ani 0 p 9", "ani 0 tm X", "ani 0 T \"x\"", "ani 0 y 5", "anie 0"});
    rig.mainLoopFor(20);
    GDIStateEntry after{};
    SaveState(after);
    EXPECT_EQ(after.bkColor, before.bkColor);
    EXPECT_EQ(after.color, before.color);
    EXPECT_EQ(after.penSize, before.penSize);
    EXPECT_EQ(after.lineStyle, before.lineStyle);
    EXPECT_EQ(after.drawMode, before.drawMode);
    EXPECT_EQ(after.textAlign, before.textAlign);
    EXPECT_EQ(after.originX, before.originX);
    EXPECT_EQ(after.originY, before.originY);
    EXPECT_EQ(after.cursorX, before.cursorX);
    EXPECT_EQ(after.cursorY, before.cursorY);
    EXPECT_STREQ(after.textModeName, before.textModeName);
    EXPECT_EQ(after.textMode, before.textMode);
    EXPECT_EQ(after.font, before.font);
    rig.commands({"S", "f", "ta", "o", "tm"});
    EXPECT_EQ(rig.received(), "123456 (11AA) ABCDEF (AE7D)\r24B\rCB\r10 20\rR\r");
}

TEST_F(Animation, CommandsThatChangeScriptsAreRefusedDuringAStep) {
    rig.commands({"ani 0 anic", "ani 0 ani 1 o", "ani 0 tf 2 100 \"a\"", "ani 0 anix 0", "ani 0 tfx 0",
                  "ani 0 o", "ani 0 y 5", "anie 0"});
    const std::string freeBefore = freeReport();
    rig.mainLoopFor(30);
    EXPECT_GE(occurrences(rig.received(), "0 0\r"), 5u); // still running, every line after the refusals too
    EXPECT_EQ(freeReport(), freeBefore);
    EXPECT_NE(dta[0].start, nullptr);
    EXPECT_EQ(dta[1].start, nullptr);
    EXPECT_EQ(dta[2].start, nullptr);
    EXPECT_EQ(ExecState, 0);
    EXPECT_EQ(rig.command("anic"), 1u); // outside a step it clears
    EXPECT_EQ(freeReport(), "Free: 2048\r");
}

TEST_F(Animation, ListingWritesControlBytesOutAndReportsFreeBytes) {
    EXPECT_EQ(freeReport(), "Free: 2048\r");
    rig.commands({"ani 0 a\x01z", "ani 0 \x1b[1m\x7f\xff", "ani 2 \x13"});
    EXPECT_EQ(listing(), "a\\x01z\r\\x1b[1m\x7f\xff\r\\x13\r");
    EXPECT_EQ(rig.command("tf?"), 1u);
    EXPECT_EQ(rig.command("ani ?"), 0u); // an "ani " line with no slot digit
    EXPECT_EQ(rig.command("tfq"), 0u);
    rig.received();
}

TEST_F(Animation, ScreenClearEndsTheAnimationsButTheWidgetClearDoesNot) {
    rig.commands({"ani 0 o", "ani 0 y 5", "anie 0"});
    rig.commands({"zs"});
    EXPECT_NE(dta[0].start, nullptr);
    rig.commands({"z"});
    EXPECT_EQ(dta[0].start, nullptr);
    EXPECT_EQ(animateTimer, -1);
    EXPECT_EQ(freeReport(), "Free: 2048\r");
    rig.mainLoopFor(20);
    EXPECT_EQ(rig.received(), "");
}

TEST_F(Animation, EnableNeedsAScript) {
    EXPECT_EQ(rig.command("anie 0"), 0u);
    EXPECT_EQ(rig.command("tfe 10"), 0u);
    EXPECT_EQ(animateTimer, -1);
    rig.commands({"ani 4 o", "tfe 4"});
    EXPECT_EQ(dta[4].state, 1);
    EXPECT_EQ(animateTimer, 1);
}

} // namespace
