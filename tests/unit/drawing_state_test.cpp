// The drawing state and the colour syntax: colour words, the numbered colours, the colour, draw
// mode, pen, origin and cursor commands, save and restore, and the state reports, with the
// replies as the host receives them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "firmware/graphics/color_syntax.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/drawing_state_commands.h"
#include "firmware/graphics/font_table.h"
#include "firmware/graphics/fonts/builtin_fonts.h"
#include "firmware/gui/gui.h"
#include "tests/unit/firmware_rig.h"

namespace {

// The controller after start-up, with no banner on the screen: the drawing state as it starts.
class DrawingStateTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so the rig starts again every time and a test may
    // count on the start-up values without undoing what an earlier one set.
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    // The handler's own result comes back: the tests expect 1 for a line that was taken and 0 for
    // one that was refused.
    unsigned run(unsigned (*handler)(char*), const char* text) { return rig.run(handler, text); }
    // Gives what has arrived since the previous call, so a reply left unread would turn up in
    // front of the next one compared.
    std::string received() { return rig.received(); }
    // A bare "S" sets nothing and answers foreground first, then background, each as 24-bit RGB
    // with its 5-6-5 form in brackets: A52A2A gives 10100 001010 00101, which is A145.
    std::string colorReport() {
        EXPECT_EQ(run(CmdReportColors, "S"), 1u);
        return received();
    }
    // The default line asks for the compact form; "*STATEF" asks for the labelled one.
    std::string stateReport(const char* line = "*STATE") {
        EXPECT_EQ(run(CmdReportState, line), 1u);
        return received();
    }
};

// ---------------------------------------------------------------- colour words

TEST(ColorWords, AtoRgbReadsThreeAndSixDigitWordsOnly) {
    // An rgb of -1 marks a word that must be refused; it cannot be mistaken for a colour, since
    // those stay within 24 bits.
    struct Case {
        const char* text;
        int32_t rgb;
    } cases[] = {
        {"F80", 0xFF8800},    {"123456", 0x123456},
        {"abcDEF", 0xABCDEF}, {" \t0f0", 0x00FF00},
        {"000", 0x000000},    {"12", -1},
        {"1234", -1},         {"12345", -1},
        {"1234567", -1},      {"", -1},
        {"F80 ", -1}, // trailing blanks count
    };
    for (const Case& c : cases)
        EXPECT_EQ(atoRGB(c.text), c.rgb) << '"' << c.text << '"';
}

TEST(ColorWords, AtoBgrSwapsRedAndBlueAndGivesWhiteForAnInvalidWord) {
    // A short word has each digit doubled before the swap: F00 becomes FF0000 and then 0000FF.
    // White for a bad word looks the same as a valid FFFFFF, so a caller that must tell them apart
    // needs atoRGB.
    EXPECT_EQ(atoBGR("F00"), 0x0000FFu);
    EXPECT_EQ(atoBGR("123456"), 0x563412u);
    EXPECT_EQ(atoBGR("toolong"), 0xFFFFFFu);
    EXPECT_EQ(atoBGR(""), 0xFFFFFFu);
}

// ---------------------------------------------------------------- colour commands

TEST_F(DrawingStateTest, StartsBlackOnWhite) {
    EXPECT_EQ(colorReport(), "000000 (0000) FFFFFF (FFFF)\r");
}

TEST_F(DrawingStateTest, NumberedColoursAreCommandColoursStoredForTheLibrary) {
    // The first number picks the foreground, the second the background. The library keeps red in
    // the lowest byte, hence 0x0000FF for red here, while the report further down turns the order
    // back to RGB.
    EXPECT_EQ(run(CmdColorsByNumber, "s 5 16"), 1u); // red on yellow
    EXPECT_EQ(GUI_GetColor(), 0x0000FFu);
    EXPECT_EQ(GUI_GetBkColor(), 0x00FFFFu);
    EXPECT_EQ(run(CmdColorsByNumber, "s 7 19"), 1u);
    EXPECT_EQ(colorReport(), "A52A2A (A145) 0000FF (001F)\r");
}

TEST_F(DrawingStateTest, AnUnknownColourNumberComplainsUsesBlackAndStillSucceeds) {
    // The foreground starts out black, so another colour is set first; otherwise black after the
    // refused 20 would not tell a fallback from no change at all.
    run(CmdColorsByNumber, "s 2 2");
    EXPECT_EQ(run(CmdColorsByNumber, "s 20 1"), 1u);
    EXPECT_EQ(received(), "Invalid Foreground Color");
    EXPECT_EQ(GUI_GetColor(), color_map[0]);
    EXPECT_EQ(GUI_GetBkColor(), color_map[1]);
    // Each number is judged by itself: the valid 3 is applied although the -1 beside it falls back
    // to black.
    EXPECT_EQ(run(CmdColorsByNumber, "s 3 -1"), 1u);
    EXPECT_EQ(received(), "Invalid Background Color");
    EXPECT_EQ(GUI_GetColor(), color_map[3]);
    EXPECT_EQ(GUI_GetBkColor(), color_map[0]);
    // The two complaints carry no line ending, so they arrive run together, foreground first.
    EXPECT_EQ(run(CmdColorsByNumber, "s 99 99"), 1u);
    EXPECT_EQ(received(), "Invalid Foreground ColorInvalid Background Color");
}

TEST_F(DrawingStateTest, ColoursByValue) {
    // How a word is read depends on its partner: "123" beside "456" is doubled to 112233, but
    // beside "4567" it is the plain hex number 000123. Numbers keep their low 24 bits, so 1FF0000
    // becomes FF0000 and -1 becomes FFFFFF.
    struct Case {
        const char* line;
        const char* report; // what "S" answers afterwards
    } cases[] = {
        {"S 123456 ABCDEF", "123456 (11AA) ABCDEF (AE7D)\r"},
        {"S 123 456", "112233 (1106) 445566 (42AC)\r"}, // two short words are short colours
        {"S F00 00F", "FF0000 (F800) 0000FF (001F)\r"},
        {"S 123 4567", "000123 (0004) 004567 (022C)\r"},   // only one short word: numbers
        {"S 1FF0000 -1", "FF0000 (F800) FFFFFF (FFFF)\r"}, // masked to 24 bits
        {"S fff 000", "FFFFFF (FFFF) 000000 (0000)\r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(CmdColorsByValue, c.line), 1u) << c.line;
        EXPECT_EQ(colorReport(), c.report) << c.line;
    }
}

TEST_F(DrawingStateTest, ColoursByValueFailWithoutTwoColoursAndChangeNothing) {
    // Two colours unlike the start-up pair, so that both a half-applied line and a fall back to
    // the defaults would show in the final report.
    run(CmdColorsByValue, "S 123456 ABCDEF");
    for (const char* line : {"S 12 zz", "S zz 12", "S 1234 zzz", "S 12"})
        EXPECT_EQ(run(CmdColorsByValue, line), 0u) << line;
    EXPECT_EQ(colorReport(), "123456 (11AA) ABCDEF (AE7D)\r");
}

// ---------------------------------------------------------------- draw mode and pen

TEST_F(DrawingStateTest, DrawModeTakesOnlyTheWordsNAndX) {
    // XOR is chosen first because normal is the start-up mode: a refused line that reset the mode
    // would otherwise go unnoticed.
    EXPECT_EQ(run(CmdDrawMode, "d x"), 1u);
    EXPECT_EQ(GUI_GetDrawMode(), GUI_DRAWMODE_XOR);
    for (const char* line : {"d q", "d xn", "d N", "d X"})
        EXPECT_EQ(run(CmdDrawMode, line), 0u) << line;
    EXPECT_EQ(GUI_GetDrawMode(), GUI_DRAWMODE_XOR);
    EXPECT_EQ(run(CmdDrawMode, "d n"), 1u);
    EXPECT_EQ(GUI_GetDrawMode(), GUI_DRAWMODE_NORMAL);
}

TEST_F(DrawingStateTest, PenSizesFromOneToTheShorterScreenSide) {
    // A size other than the start-up 1, to prove that refused lines leave the pen alone.
    EXPECT_EQ(run(CmdPenSize, "p 7"), 1u);
    // 481 is one more than the shorter side of 480, and 4294967295 is the value that becomes -1
    // when squeezed into a signed 32-bit int.
    for (const char* line : {"p 0", "p 481", "p -1", "p 4294967295"}) {
        EXPECT_EQ(run(CmdPenSize, line), 0u) << line;
        EXPECT_EQ(GUI_GetPenSize(), 7) << line;
    }
    EXPECT_EQ(run(CmdPenSize, "p 1"), 1u);
    EXPECT_EQ(GUI_GetPenSize(), 1);
    // Sizes on both sides of the byte limit: kept in eight bits, 256 would turn into 0 and 300
    // into 44.
    for (unsigned size : {255u, 256u, 300u, 480u}) {
        const std::string line = "p " + std::to_string(size);
        EXPECT_EQ(run(CmdPenSize, line.c_str()), 1u) << line;
        EXPECT_EQ(GUI_GetPenSize(), size) << line;
    }
}

// Pens above a byte are held whole wherever the pen is kept: the slots of "ss" and the report.
TEST_F(DrawingStateTest, WidePensAreSavedRestoredAndReportedWhole) {
    // 300 is 0x12C; a slot or report that kept only a byte would show 0x2C. The pen of 2 in
    // between makes sure the 300 comes from the slot.
    run(CmdPenSize, "p 300");
    EXPECT_EQ(run(CmdSaveState, "ss"), 1u);
    run(CmdPenSize, "p 2");
    EXPECT_EQ(run(CmdRestoreState, "sr"), 1u);
    EXPECT_EQ(GUI_GetPenSize(), 300u);
    EXPECT_NE(stateReport("*STATEF").find(" p 0x12C "), std::string::npos);
    EXPECT_NE(stateReport("*STATE").find(" 0x12C "), std::string::npos);
}

// ---------------------------------------------------------------- origin and cursor

TEST_F(DrawingStateTest, OriginIsReportedByAnyOtherLineOpeningWithO) {
    EXPECT_EQ(run(CmdOrigin, "o 10 20"), 1u);
    EXPECT_EQ(run(CmdOrigin, "o"), 1u);
    EXPECT_EQ(received(), "10 20\r");
    EXPECT_EQ(run(CmdOrigin, "o -5 7"), 1u);
    // One number is not enough to set an origin, so this line reports as the bare "o" does and
    // leaves -5 7 in force.
    EXPECT_EQ(run(CmdOrigin, "o 3"), 1u);
    EXPECT_EQ(received(), "-5 7\r");
    EXPECT_EQ(Origin_X, -5);
    EXPECT_EQ(Origin_Y, 7);
}

// The cursor lands at origin plus argument, 10 + 30 and 20 + 40, and its x also becomes the left
// border, held both in text_border and in the library; the two must agree.
TEST_F(DrawingStateTest, CursorAndBorderArePlacedFromTheOrigin) {
    run(CmdOrigin, "o 10 20");
    EXPECT_EQ(run(CmdTextCursor, "sc 30 40"), 1u);
    EXPECT_EQ(GUI_GetDispPosX(), 40);
    EXPECT_EQ(GUI_GetDispPosY(), 60);
    EXPECT_EQ(text_border, 40);
    EXPECT_EQ(GUI_GetLBorder(), 40);
    EXPECT_EQ(run(CmdTextCursor, "sc 30"), 0u);
}

// The distance from the old origin, here (30, 40), is carried over to the new one: 100 + 30 and
// 200 + 40. The border follows in x alone.
TEST_F(DrawingStateTest, MovingTheOriginKeepsCursorAndBorderInPlaceRelativeToIt) {
    run(CmdOrigin, "o 10 20");
    run(CmdTextCursor, "sc 30 40"); // cursor (40, 60), border 40
    run(CmdOrigin, "o 100 200");
    EXPECT_EQ(GUI_GetDispPosX(), 130);
    EXPECT_EQ(GUI_GetDispPosY(), 240);
    EXPECT_EQ(text_border, 130);
    EXPECT_EQ(GUI_GetLBorder(), 130);
    run(CmdOrigin, "o 0 0"); // absolute, not added to the old one
    EXPECT_EQ(GUI_GetDispPosX(), 30);
    EXPECT_EQ(GUI_GetDispPosY(), 40);
    EXPECT_EQ(text_border, 30);
}

TEST_F(DrawingStateTest, MovingTheOriginNeverLeavesTheCursorLeftOfOrAboveIt) {
    run(CmdOrigin, "o 100 100");
    // This leaves the cursor 95 left of and above the origin. Carried over unchanged, that
    // distance would give x = 50 - 95 = -45; it is cut to 0 instead, so cursor and border land on
    // the new origin.
    GUI_GotoXY(5, 5); // text drawn outside the origin's area
    GUIDEMO_SetTextBorder(0);
    run(CmdOrigin, "o 50 60");
    EXPECT_EQ(GUI_GetDispPosX(), 50);
    EXPECT_EQ(GUI_GetDispPosY(), 60);
    EXPECT_EQ(text_border, 50);
}

// The sums must be limited before they are stored, as signed overflow is undefined in C++. Each
// axis is limited separately: with the origin at INT_MAX, 5 saturates x while -5 still gives y its
// exact INT_MAX - 5.
TEST_F(DrawingStateTest, PositionsBeyondTheIntRangeSaturate) {
    run(CmdTextCursor, "sc 10 10");
    run(CmdOrigin, "o 2147483647 2147483647");
    EXPECT_EQ(GUI_GetDispPosX(), INT_MAX);
    EXPECT_EQ(GUI_GetDispPosY(), INT_MAX);
    run(CmdTextCursor, "sc 5 -5");
    EXPECT_EQ(GUI_GetDispPosX(), INT_MAX);
    EXPECT_EQ(GUI_GetDispPosY(), INT_MAX - 5);
    run(CmdOrigin, "o -2147483648 -2147483648");
    run(CmdTextCursor, "sc -1 -2147483648");
    EXPECT_EQ(GUI_GetDispPosX(), INT_MIN);
    EXPECT_EQ(GUI_GetDispPosY(), INT_MIN);
    EXPECT_EQ(text_border, INT_MIN);
}

// ---------------------------------------------------------------- save and restore

TEST_F(DrawingStateTest, RestoreBringsBackEverySavedPartButTheLastTextModeAndTheBorder) {
    // The font is held twice, as the table entry in currFontPtr and as the library's current font,
    // and so is the text mode, as the word in curTextMode and the library's setting. Both halves
    // are set here because each must come back.
    const FontEntry* savedEntry = ZQ_FindFont("8");
    ASSERT_NE(savedEntry, nullptr);
    currFontPtr = savedEntry;
    GUI_SetFont(&GUI_FontArial8);
    run(CmdColorsByValue, "S 123456 ABCDEF");
    run(CmdPenSize, "p 3");
    run(CmdDrawMode, "d x");
    GUI_SetLineStyle(GUI_LS_DOT);
    GUI_SetTextAlign(GUI_TA_RIGHT | GUI_TA_BOTTOM);
    GUI_SetTextMode(GUI_TM_REV);
    curTextMode = "R";
    run(CmdOrigin, "o 10 20");
    run(CmdTextCursor, "sc 5 6");
    EXPECT_EQ(run(CmdSaveState, "ss"), 1u);
    // Taken after the save, as the reference for the comparison once everything has been changed
    // and restored.
    const std::string before = stateReport("*STATEF");

    // Every saved part now gets a different value, so one that the restore left out would keep the
    // new value and fail below.
    run(CmdColorsByNumber, "s 2 3");
    run(CmdPenSize, "p 9");
    run(CmdDrawMode, "d n");
    GUI_SetLineStyle(GUI_LS_SOLID);
    GUI_SetTextAlign(GUI_TA_LEFT);
    GUI_SetTextMode(GUI_TM_XOR);
    curTextMode = "X";
    run(CmdOrigin, "o 300 400");
    run(CmdTextCursor, "sc 1 1");
    currFontPtr = nullptr;
    GUI_SetFont(&GUI_FontMono48);
    lastTextMode = GUI_TM_XOR;
    // This has to come after "sc", which moves the border as well and would overwrite the 77.
    GUIDEMO_SetTextBorder(77);

    EXPECT_EQ(run(CmdRestoreState, "sr"), 1u);
    EXPECT_EQ(stateReport("*STATEF"), before);
    // The report shows neither the library's text mode nor the font, so these are checked one by
    // one. The cursor is back at 10 + 5 and 20 + 6.
    EXPECT_EQ(GUI_GetTextMode(), GUI_TM_REV);
    EXPECT_EQ(GUI_GetDispPosX(), 15);
    EXPECT_EQ(GUI_GetDispPosY(), 26);
    EXPECT_EQ(currFontPtr, savedEntry);
    EXPECT_EQ(GUI_GetFont(), &GUI_FontArial8);
    EXPECT_EQ(lastTextMode, GUI_TM_XOR) << "not part of the saved state";
    EXPECT_EQ(text_border, 77) << "not part of the saved state";
}

// Restoring copies the slot without emptying it, and later colour changes do not reach into it:
// the second "sr" still brings back colour 5.
TEST_F(DrawingStateTest, ASlotKeepsItsStateUntilTheNextSave) {
    run(CmdColorsByNumber, "s 5 1");
    run(CmdSaveState, "ss");
    run(CmdColorsByNumber, "s 3 1");
    run(CmdRestoreState, "sr");
    run(CmdColorsByNumber, "s 2 1");
    run(CmdRestoreState, "sr");
    EXPECT_EQ(GUI_GetColor(), color_map[5]);
}

// No "ss" is run here, so what "sr" brings back can only be the state saved during start-up.
TEST_F(DrawingStateTest, StartUpSavesItsStateInSlotZero) {
    const std::string atStart = stateReport("*STATEF");
    run(CmdColorsByValue, "S 123456 ABCDEF");
    run(CmdOrigin, "o 4 5");
    run(CmdPenSize, "p 9");
    EXPECT_EQ(run(CmdRestoreState, "sr"), 1u);
    EXPECT_EQ(stateReport("*STATEF"), atStart);
}

TEST_F(DrawingStateTest, RestoringASlotNeverSavedChangesNothing) {
    GDIState[0] = GDIStateEntry{}; // as it was before start-up saved it
    run(CmdColorsByValue, "S 123456 ABCDEF");
    run(CmdOrigin, "o 4 5");
    const std::string before = stateReport();
    // An empty slot is no error for the host: the command still answers 1.
    EXPECT_EQ(run(CmdRestoreState, "sr"), 1u);
    EXPECT_EQ(stateReport(), before);
}

// With slot 0 emptied, a SaveState(AniGDI) that landed there by mistake would be exposed, since
// "sr" would then bring back colour 5 instead of leaving 3.
TEST_F(DrawingStateTest, AnimationHasASavedStateOfItsOwn) {
    GDIState[0] = GDIStateEntry{}; // as it was before start-up saved it
    run(CmdColorsByNumber, "s 5 1");
    SaveState(AniGDI);
    run(CmdColorsByNumber, "s 3 1");
    run(CmdRestoreState, "sr"); // slot 0 never saved: nothing
    EXPECT_EQ(GUI_GetColor(), color_map[3]);
    RestoreState(AniGDI);
    EXPECT_EQ(GUI_GetColor(), color_map[5]);
}

// ---------------------------------------------------------------- state reports

TEST_F(DrawingStateTest, CompactStateReport) {
    // The order is background then foreground as the library stores them, the same two in 5-6-5
    // form, pen, line style, draw mode, alignment, text mode word, origin and cursor. The last
    // number is padded with blanks, not zeros.
    EXPECT_EQ(stateReport(),
              "*STATE:0xFFFFFF 0x000000 0xFFFF 0x00 0x01 0x00 0x00 0x00 N 0x0000 0x0000 0x0000 0x   0\r");
    run(CmdColorsByValue, "S 123456 ABCDEF");
    run(CmdPenSize, "p 12");
    run(CmdDrawMode, "d x");
    GUI_SetTextAlign(GUI_TA_HCENTER | GUI_TA_VCENTER);
    curTextMode = "TR";
    run(CmdOrigin, "o -1 2");
    run(CmdTextCursor, "sc 3 4");
    // Text after "*STATE" that does not begin with F still gets the compact form. Colours appear
    // blue first (ABCDEF as EFCDAB), and the cursor is absolute: -1 + 3 = 2 and 2 + 4 = 6.
    EXPECT_EQ(
        stateReport("*STATEwhatever"),
        "*STATE:0xEFCDAB 0x563412 0xAE7D 0x11AA 0x0C 0x00 0x01 0x0E TR 0xFFFFFFFF 0x0002 0x0002 0x   6\r");
}

TEST_F(DrawingStateTest, LabelledStateReportIsSentWholeEvenAtItsLongest) {
    EXPECT_EQ(stateReport("*STATEF"),
              "*STATE:Bclr 0xFFFFFF Fclr 0x000000 p 0x01 line 0x00 dm 0x00 ta 0x00 tm N "
              "oX 0x0000 oY 0x0000 X 0x0000 Y 0x0000\r");
    // Negative positions print as eight hex digits, the widest they can be: the cursor is at -1 -
    // 3 = -4, FFFFFFFC, and -2 - 4 = -6, FFFFFFFA. With a two-letter text mode this fills exactly
    // 128 characters.
    run(CmdOrigin, "o -1 -2");
    run(CmdTextCursor, "sc -3 -4");
    curTextMode = "TR";
    const std::string report = stateReport("*STATEF ");
    EXPECT_EQ(report, "*STATE:Bclr 0xFFFFFF Fclr 0x000000 p 0x01 line 0x00 dm 0x00 ta 0x00 tm TR "
                      "oX 0xFFFFFFFF oY 0xFFFFFFFE X 0xFFFFFFFC Y 0xFFFFFFFA\r");
    EXPECT_EQ(report.size(), 128u);
    // 480 is 0x1E0, three digits where 0x01 took two, so the report grows to 129 characters and
    // must still arrive complete, closing "\r" included.
    run(CmdPenSize, "p 480"); // one digit more than a transmission holds
    EXPECT_EQ(stateReport("*STATEF"),
              "*STATE:Bclr 0xFFFFFF Fclr 0x000000 p 0x1E0 line 0x00 dm 0x00 ta 0x00 tm TR "
              "oX 0xFFFFFFFF oY 0xFFFFFFFE X 0xFFFFFFFC Y 0xFFFFFFFA\r");
}

} // namespace
