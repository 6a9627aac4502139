// The text commands called directly: the forms of "t", "ts", "T" and "tu" with their modes and
// cursor, the rectangle forms and their layout words, the mode, alignment, font and encoding
// commands with their replies, and text from outside that must not upset them.
#include "firmware/graphics/text_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/graphics/fonts/builtin_fonts.h"
#include "firmware/graphics/text_mode.h"
#include "firmware/gui/gui.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/screen_compare.h"

namespace {

// Runs the text command handlers on command lines and checks what they return, what they draw and
// what they leave behind for the next command. The text mode is kept in three places,
// lastTextMode, curTextMode and the library's own setting, and the forms of the commands treat
// them differently, so the tests set them apart first and then compare all three. The screen is
// filled with a colour that is neither foreground nor background, so a single pixel tells whether
// a text cell was painted, reversed or left alone. Cursor, origin, alignment, font and encoding
// also last from one call to the next within a test.
constexpr uint16_t UNTOUCHED = 0x1234; // the screen before each test
constexpr uint16_t WHITE = 0xFFFF;     // foreground
constexpr uint16_t BLACK = 0x0000;     // background

using test_screen::at;
using test_screen::Rect;

// Where the screen holds the foreground colour.
Rect inkBox() {
    // Only pixels of the full foreground colour count; blended ones at the edge of a smoothed
    // glyph don't. The box can therefore be a little smaller than the glyphs.
    return test_screen::boxWhere([](uint16_t v) { return v == WHITE; });
}

::testing::AssertionResult screenUntouched() {
    return test_screen::holds(test_screen::SCREEN, UNTOUCHED);
}

// The controller after start-up in font "16", white on black, on a screen of one other colour.
class TextCommands : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    void SetUp() override {
        // White and black have equal red and blue, so the byte order of the colour makes no
        // difference here.
        GUI_SetColor(0xFFFFFF);
        GUI_SetBkColor(0x000000);
        // The expected fonts, cells and reports below rest on this start-up font.
        ASSERT_STREQ(ZQ_GetCurrentFontName(), "16");
        clearScreen();
    }

    // Used instead of GUI_Clear(), which would paint the background colour and hide whether a cell
    // was painted.
    void clearScreen() { test_screen::fill(UNTOUCHED); }

    unsigned run(unsigned (*handler)(char*), const std::string& text) { return rig.run(handler, text); }
    std::string received() { return rig.received(); }
    // Runs the line and returns the text it sent, for commands whose answer matters more than
    // their result.
    std::string reply(unsigned (*handler)(char*), const char* text) { return rig.reply(handler, text); }
};

// ---------------------------------------------------------------- failures

TEST_F(TextCommands, FailingFormsDrawNothingAndChangeNothing) {
    struct Case {
        unsigned (*handler)(char*);
        const char* line;
    } cases[] = {
        {CmdText, "t no quote at all"},
        {CmdText, "t \"A\" 10 20 30"},      // three numbers
        {CmdText, "t \"A\" 10 20 30 40 Q"}, // neither a mode nor a layout
        {CmdText, "t \"A\" 10 20 30 40 Wx"},
        {CmdTextVerbatim, "ts"},
        {CmdTextVerbatim, "ts 10 20"},
        {CmdTextVerbatim, "ts \"unclosed 10 20"},
        {CmdTextVerbatim, "ts \"A\" 1 2 3"},
        {CmdTextMode, "tm Q"},
        {CmdTextMode, "tm    "},
        {CmdTextMode, "tm n"}, // mode names are capitals
        {CmdTextAlign, "ta LX"},
        {CmdTextAlign, "ta QT"},
        {CmdTextAlign, "ta L T"}, // the blank is the second character
        {CmdFontSelect, "f 17"},
        {CmdFontSelect, "f 60x120abc"}, // cut to nine characters: no such name
        {CmdFontSelect, "f DUMMY"},
    };
    // None of these values is the usual one, so a refused line that fell back to normal mode, top
    // left alignment or cursor (0, 0) would be noticed.
    setTextMode("X");
    GUI_SetTextAlign(GUI_TA_RIGHT | GUI_TA_BASELINE);
    GUI_GotoXY(40, 50);
    // The state is not set again between the lines, so a change made by one of them can't be
    // covered up by the test.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.handler, c.line), 0u) << c.line;
        EXPECT_TRUE(screenUntouched()) << c.line;
        EXPECT_EQ(lastTextMode, GUI_TM_XOR) << c.line;
        EXPECT_STREQ(curTextMode, "X") << c.line;
        EXPECT_EQ(GUI_GetTextMode(), GUI_TM_XOR) << c.line;
        EXPECT_EQ(GUI_GetTextAlign(), GUI_TA_RIGHT | GUI_TA_BASELINE) << c.line;
        EXPECT_EQ(GUI_GetDispPosX(), 40) << c.line;
        EXPECT_EQ(GUI_GetDispPosY(), 50) << c.line;
        EXPECT_EQ(GUI_GetFont(), &GUI_FontArial16AA4) << c.line;
        EXPECT_STREQ(ZQ_GetCurrentFontName(), "16") << c.line;
    }
    // Nothing was read during the loop, so this covers the replies of all the refused lines
    // together.
    EXPECT_EQ(received(), "");
}

// ---------------------------------------------------------------- modes of the "t" forms

// Each case starts after "tm R" with the library then switched to transparent, so that
// "unchanged", "as it was" and "from lastTextMode" all look different. The cell's top-left
// pixel, which no glyph covers, shows the mode the text was drawn in.
TEST_F(TextCommands, EachFormOfTSetsTheModesItsOwnWay) {
    // The first three values after the line are the three places that hold the mode afterwards.
    // The corner shows the mode used for drawing: black for normal, white for reversed, and
    // untouched for transparent or exclusive-or. The two can differ: with "X" at a position the
    // text is drawn in exclusive-or and lastTextMode keeps that, while the name and the library go
    // back to normal.
    struct Case {
        const char* line;
        uint8_t lastMode;
        const char* modeName;
        int libraryMode;
        uint16_t corner; // at (100, 100)
    } cases[] = {
        {"t \"A\" 100 100", GUI_TM_NORMAL, "N", GUI_TM_NORMAL, BLACK},
        {"t \"A\" 100 100 N", GUI_TM_NORMAL, "N", GUI_TM_NORMAL, BLACK},
        {"t \"A\" 100 100 X", GUI_TM_XOR, "N", GUI_TM_NORMAL, UNTOUCHED},
        {"t \"A\" 100 100 TR", GUI_TM_TRANS | GUI_TM_REV, "N", GUI_TM_NORMAL, UNTOUCHED},
        {"t \"A\" 100 100 Q", GUI_TM_REV, "N", GUI_TM_NORMAL, UNTOUCHED}, // drawn transparent, as set
        {"t \"A\" N", GUI_TM_NORMAL, "N", GUI_TM_NORMAL, BLACK},          // at the cursor
        {"t \"A\" Rx", GUI_TM_REV, "N", GUI_TM_NORMAL, WHITE},
        {"t \"A\" Q", GUI_TM_REV, "N", GUI_TM_NORMAL, UNTOUCHED},
        {"t \"A\"", GUI_TM_REV, "R", GUI_TM_REV, WHITE}, // the library takes lastTextMode
        {"t \"A\" 100 100 199 149", GUI_TM_NORMAL, "N", GUI_TM_NORMAL, BLACK},
        {"t \"A\" 100 100 199 149 X", GUI_TM_XOR, "R", GUI_TM_NORMAL, UNTOUCHED},
        {"t \"A\" 100 100 199 149 RQ", GUI_TM_REV, "R", GUI_TM_NORMAL, WHITE}, // reversed, unrotated
        {"t \"A\" 100 100 199 149 WW", GUI_TM_NORMAL, "N", GUI_TM_NORMAL, BLACK},
        {"ts \"A\" 100 100 R", GUI_TM_REV, "N", GUI_TM_NORMAL, WHITE},
        {"ts \"A\"", GUI_TM_REV, "R", GUI_TM_REV, WHITE},
    };
    for (const Case& c : cases) {
        clearScreen();
        // Set again for each case, as most forms change it. The name has to come first and the
        // library second, so that only the library is left transparent.
        setTextMode("R");
        GUI_SetTextMode(GUI_TM_TRANS);
        // The cursor stands where the positioned forms draw, so one corner pixel serves for both
        // kinds.
        GUI_GotoXY(100, 100);
        auto handler = c.line[1] == 's' ? CmdTextVerbatim : CmdText;
        EXPECT_EQ(run(handler, c.line), 1u) << c.line;
        EXPECT_EQ(lastTextMode, c.lastMode) << c.line;
        EXPECT_STREQ(curTextMode, c.modeName) << c.line;
        EXPECT_EQ(GUI_GetTextMode(), c.libraryMode) << c.line;
        EXPECT_EQ(at(100, 100), c.corner) << c.line;
        // Needed beside the corner: where that is expected untouched, a command that drew nothing
        // would pass as well.
        EXPECT_FALSE(screenUntouched()) << c.line << ": nothing drawn";
    }
}

TEST_F(TextCommands, ReverseModeStaysForBareTextOnlyUntilTextAtAPosition) {
    EXPECT_EQ(run(CmdTextMode, "tm R"), 1u);
    EXPECT_EQ(reply(CmdTextMode, "tm"), "R\r");
    GUI_GotoXY(10, 10);
    // Text without a position takes the mode from "tm". Text at a position without a mode word
    // sets normal mode, and the report then says so.
    EXPECT_EQ(run(CmdText, "t \"A\""), 1u);
    EXPECT_EQ(at(10, 10), WHITE) << "reversed";
    EXPECT_EQ(run(CmdText, "t \"A\" 200 10"), 1u);
    EXPECT_EQ(at(200, 10), BLACK) << "normal";
    EXPECT_EQ(reply(CmdTextMode, "tm"), "N\r");
    EXPECT_EQ(getTextMode(), GUI_TM_NORMAL);
}

TEST_F(TextCommands, CapitalTKeepsItsModeAndNeverTouchesTheNamedModes) {
    struct Case {
        const char* line;
        int libraryMode;
        // Tells where the text must appear: 100 for text at a position, 300 for text at the
        // cursor, whose row is 200.
        int cornerX;
        uint16_t corner;
    } cases[] = {
        {"T \"A\" 100 100 R", GUI_TM_REV, 100, WHITE},
        {"T \"A\" 100 100", GUI_TM_TRANS, 100, UNTOUCHED},
        {"T \"A\" 100 100 120", GUI_TM_TRANS, 100, UNTOUCHED}, // the third number is no mode word
        {"T \"A\" N", GUI_TM_NORMAL, 300, BLACK},              // at the cursor
        {"T \"A\"", GUI_TM_TRANS, 300, UNTOUCHED},
    };
    for (const Case& c : cases) {
        clearScreen();
        setTextMode("X");
        GUI_SetTextMode(GUI_TM_TRANS);
        GUI_GotoXY(300, 200);
        EXPECT_EQ(run(CmdTextKeepMode, c.line), 1u) << c.line;
        EXPECT_EQ(lastTextMode, GUI_TM_XOR) << c.line;
        EXPECT_STREQ(curTextMode, "X") << c.line;
        // A mode word given to "T" stays in the library after the text is drawn, and without one
        // the transparent mode set above remains.
        EXPECT_EQ(GUI_GetTextMode(), c.libraryMode) << c.line;
        EXPECT_EQ(at(c.cornerX, c.cornerX == 100 ? 100 : 200), c.corner) << c.line;
        Rect ink = inkBox();
        EXPECT_FALSE(ink.empty()) << c.line;
        // Both sides are true for text at the cursor and both false for text at a position, so one
        // line checks either place.
        EXPECT_EQ(ink.x0 >= 300, c.cornerX == 300) << c.line << ": drawn at the wrong place";
    }
}

TEST_F(TextCommands, UnquotedTextIsDrawnAsItStandsInTheCurrentMode) {
    setTextMode("X");
    GUI_SetTextMode(GUI_TM_REV);
    GUI_GotoXY(20, 30);
    // One blank after the command is skipped and the second belongs to the text. Quotes, numbers
    // and slashes are text too, so the cursor moves on by the width of it all.
    EXPECT_EQ(run(CmdTextUnquoted, "tu  a \"b\" 10 20 //"), 1u);
    EXPECT_EQ(at(20, 30), WHITE) << "reverse, as the library was";
    EXPECT_EQ(GUI_GetDispPosX(), 20 + GUI_GetStringDistX(" a \"b\" 10 20 //"));
    EXPECT_EQ(GUI_GetDispPosY(), 30);
    // The named mode X neither takes part in the drawing nor is changed by it.
    EXPECT_EQ(lastTextMode, GUI_TM_XOR);
    EXPECT_EQ(GUI_GetTextMode(), GUI_TM_REV);
}

// ---------------------------------------------------------------- position, origin, cursor

TEST_F(TextCommands, TextAtAPositionAddsTheOriginMovesTheCursorAndSetsTheBorder) {
    Origin_X = 5;
    Origin_Y = 7;
    EXPECT_EQ(run(CmdText, "t \"AB\" 10 20"), 1u);
    // The cell starts at 10 + 5 = 15 and 20 + 7 = 27. The pixels left of it and above it must not
    // be painted.
    EXPECT_EQ(at(15, 27), BLACK);
    EXPECT_EQ(at(14, 27), UNTOUCHED);
    EXPECT_EQ(at(15, 26), UNTOUCHED);
    EXPECT_EQ(GUI_GetDispPosX(), 15 + GUI_GetStringDistX("AB"));
    EXPECT_EQ(GUI_GetDispPosY(), 27);
    EXPECT_EQ(GUIDEMO_GetTextBorder(), 15);
    EXPECT_EQ(GUI_GetLBorder(), 15);

    // A line feed starts the next line at that border; bare text then follows on.
    EXPECT_EQ(run(CmdText, "t \"A\\nBC\" 100 50"), 1u);
    // The second line begins at the border 100 + 5 = 105 and one line height below 50 + 7 = 57, so
    // the cursor stands behind "BC" there.
    EXPECT_EQ(GUI_GetDispPosX(), 105 + GUI_GetStringDistX("BC"));
    EXPECT_EQ(GUI_GetDispPosY(), 57 + GUI_GetFontDistY());
    int x = GUI_GetDispPosX();
    EXPECT_EQ(run(CmdText, "t \"D\""), 1u);
    EXPECT_EQ(GUI_GetDispPosX(), x + GUI_GetStringDistX("D"));

    // The origin of 5 takes -5 to exactly 0, which becomes the new border.
    EXPECT_EQ(run(CmdTextKeepMode, "T \"E\" -5 0"), 1u);
    EXPECT_EQ(GUIDEMO_GetTextBorder(), 0);
    EXPECT_EQ(GUI_GetDispPosY(), 7);
}

TEST_F(TextCommands, VerbatimTextKeepsItsBackslashes) {
    // In the command line this is a backslash followed by an n. "ts" draws both as characters, so
    // the cursor ends behind four of them on the same row; "t" makes a line feed of them and ends
    // behind the "b" one row down.
    EXPECT_EQ(run(CmdTextVerbatim, "ts \"a\\nb\" 10 20"), 1u);
    EXPECT_EQ(GUI_GetDispPosX(), 10 + GUI_GetStringDistX("a\\nb"));
    EXPECT_EQ(GUI_GetDispPosY(), 20);
    EXPECT_EQ(run(CmdText, "t \"a\\nb\" 10 20"), 1u);
    EXPECT_EQ(GUI_GetDispPosX(), 10 + GUI_GetStringDistX("b"));
    EXPECT_EQ(GUI_GetDispPosY(), 20 + GUI_GetFontDistY());
}

TEST_F(TextCommands, EscapedQuoteStaysInTheTextAndTheWordsFollowTheClosingOne) {
    EXPECT_EQ(run(CmdText, "t \"say \\\"hi\\\"\" 10 20"), 1u);
    // The width is that of the text without its backslashes. That it starts at 10 also shows that
    // the two numbers were read after the closing quote, not after an escaped one.
    EXPECT_EQ(GUI_GetDispPosX(), 10 + GUI_GetStringDistX("say \"hi\""));
    EXPECT_EQ(GUI_GetDispPosY(), 20);
}

// ---------------------------------------------------------------- rectangle forms

TEST_F(TextCommands, RectangleFormsAlignInsideAddTheOriginAndKeepTheCursor) {
    Origin_X = 50;
    Origin_Y = 20;
    GUI_SetTextAlign(GUI_TA_RIGHT | GUI_TA_BOTTOM);
    GUI_GotoXY(3, 4);
    // The origin moves the rectangle to 150..349 and 120..219, both edges included.
    EXPECT_EQ(run(CmdText, "t \"AB\" 100 100 299 199"), 1u);
    Rect ink = inkBox();
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.x1, 349);
    // The last glyph may leave a few blank columns on its right, so the ink has a margin of ten
    // pixels instead of a fixed edge.
    EXPECT_GE(ink.x1, 340) << "right-aligned in 150..349";
    EXPECT_LE(ink.y1, 219);
    EXPECT_GE(ink.y0, 219 - GUI_FontArial16AA4.ySize + 1) << "bottom-aligned in 120..219";
    // Unlike text at a position, text in a rectangle moves neither the cursor nor the border.
    EXPECT_EQ(GUI_GetDispPosX(), 3);
    EXPECT_EQ(GUI_GetDispPosY(), 4);
    EXPECT_EQ(GUIDEMO_GetTextBorder(), 0);
}

TEST_F(TextCommands, LayoutWordsChooseTheRotationOrWrapping) {
    // Each word draws what the library draws with that layout, in the word's mode.
    struct Case {
        // Mode letters come first and the layout after them: "RCW" is reversed and turned
        // clockwise, "TRWC" is transparent, reversed and wrapped by characters. A letter too many
        // at the end, as in "XCCWx", does no harm.
        const char* word;
        int mode;
        int rotation; // -1: wrapped instead
        int wrap;
    } cases[] = {
        {"CW", GUI_TM_NORMAL, GUI_ROTATE_CW, 0},
        {"CCW", GUI_TM_NORMAL, GUI_ROTATE_CCW, 0},
        {"I", GUI_TM_NORMAL, GUI_ROTATE_180, 0},
        {"RCW", GUI_TM_REV, GUI_ROTATE_CW, 0},
        {"XCCWx", GUI_TM_XOR, GUI_ROTATE_CCW, 0},
        {"TI", GUI_TM_TRANS, GUI_ROTATE_180, 0},
        {"WW", GUI_TM_NORMAL, -1, GUI_WRAPMODE_WORD},
        {"WC", GUI_TM_NORMAL, -1, GUI_WRAPMODE_CHAR},
        {"TRWC", GUI_TM_TRANS | GUI_TM_REV, -1, GUI_WRAPMODE_CHAR},
    };
    // Has blanks and is put in a rectangle only 60 pixels wide, so that wrapping by word and by
    // character has something to do.
    const char* text = "Lj AB CDE";
    GUI_SetTextAlign(GUI_TA_HCENTER | GUI_TA_VCENTER);
    for (const Case& c : cases) {
        clearScreen();
        std::string line = std::string("t \"") + text + "\" 100 100 159 399 " + c.word;
        EXPECT_EQ(run(CmdText, line), 1u) << line;
        EXPECT_EQ(GUI_GetTextMode(), GUI_TM_NORMAL) << line;
        // Keeps the command's picture; the library then draws the same text in the same rectangle
        // on a fresh screen, and the two must be equal.
        const test_screen::Picture drawn = test_screen::snapshot();

        clearScreen();
        GUI_RECT r = {100, 100, 159, 399};
        // The command has left the library in normal mode, so the comparison has to set the word's
        // mode itself and put normal back for the next case.
        GUI_SetTextMode(c.mode);
        if (c.rotation >= 0)
            GUI_DispStringInRectEx(text, &r, GUI_TA_HCENTER | GUI_TA_VCENTER, -1, c.rotation);
        else
            GUI_DispStringInRectWrap(text, &r, GUI_TA_HCENTER | GUI_TA_VCENTER, c.wrap);
        GUI_SetTextMode(GUI_TM_NORMAL);
        EXPECT_TRUE(test_screen::matches(drawn)) << line;
        // Two empty screens would match as well, so something must have been drawn.
        EXPECT_FALSE(screenUntouched()) << line;
    }

    // Turned a quarter, a line of capitals stands taller than it is wide.
    clearScreen();
    EXPECT_EQ(run(CmdText, "t \"HHHHHH\" 100 100 399 399 CW"), 1u);
    Rect ink = inkBox();
    EXPECT_GT(ink.height(), ink.width());
}

TEST_F(TextCommands, RectangleCornersAreSixteenBitValues) {
    // 65636 is 100 in sixteen bits.
    EXPECT_EQ(run(CmdText, "t \"A\" 65636 100 65835 199"), 1u);
    // The right edge wraps in the same way: 65835 - 65536 = 299, which makes a rectangle of
    // 100..299.
    EXPECT_EQ(at(100, 100), BLACK);
}

// ---------------------------------------------------------------- outside text

TEST_F(TextCommands, AnyTextIsAcceptedAndDrawnWithinTheScreen) {
    // Far wider than the screen at position (0, 0), and in the wrapped form it has no blank at
    // which to break.
    std::string longText(115, 'W');
    const char* lines[] = {
        "t \"\" 10 10",
        "t \"",
        "t \"unterminated 10 20",
        "t \"\\",
        "t \"\\x",
        "t \"\\x4\"",
        "t \"\\x00hidden\" 10 10",
        "t \"\xC3\x28\xFF\xE2\x82\" 10 10",
        "t \"\xF4\x90\x80\x80\xED\xA0\x80\" 10 10 100 100 CW",
        "t \"x\" 2147483647 2147483647",
        "t \"x\" -2147483648 -2147483648 2147483647 2147483647 WC",
        "t \"x\" 99999999999999999999 1",
        "ts \"\"",
        "T \"\\\"",
    };
    // The first pass runs with UTF-8 on; the call at the end of the loop body turns it off for the
    // second. The broken and overlong sequences are thus read both ways.
    GUI_UC_SetEncodeUTF8();
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* line : lines) {
            // "T" is told by its first letter and "ts" by its second, and the rest goes to "t".
            // Empty and unclosed texts and numbers beyond the int range must be accepted too.
            auto handler = line[0] == 'T' ? CmdTextKeepMode : line[1] == 's' ? CmdTextVerbatim : CmdText;
            EXPECT_EQ(run(handler, line), 1u) << line;
        }
        EXPECT_EQ(run(CmdText, "t \"" + longText + "\" 0 0"), 1u);
        EXPECT_EQ(run(CmdText, "t \"" + longText + "\" 0 0 799 479 WW"), 1u);
        EXPECT_EQ(run(CmdTextUnquoted, "tu " + longText), 1u);
        EXPECT_EQ(run(CmdTextUnquoted, "tu "), 1u);
        GUI_UC_SetEncodeNone();
    }
    // 2147483600 + 1000 is more than an int can hold, so the position stops at 2147483647.
    Origin_X = 2147483600;
    EXPECT_EQ(run(CmdText, "t \"x\" 1000 0"), 1u);
    EXPECT_EQ(GUIDEMO_GetTextBorder(), 2147483647) << "the origin saturates";
}

// ---------------------------------------------------------------- mode and alignment reports

TEST_F(TextCommands, TextModeReportsAndSets) {
    // Long names work through their first letters: "TRANSPARENT" begins with T and R and so means
    // both modes, while "Normal" ends at its capital N. The blank after "tm" may be missing or
    // repeated.
    struct Case {
        const char* line;
        const char* report;
        int mode;
    } cases[] = {
        {"tm R", "R\r", GUI_TM_REV},    {"tm TR", "TR\r", GUI_TM_TRANS | GUI_TM_REV},
        {"tm T", "T\r", GUI_TM_TRANS},  {"tm X", "X\r", GUI_TM_XOR},
        {"tm N", "N\r", GUI_TM_NORMAL}, {"tm TRANSPARENT", "TR\r", GUI_TM_TRANS | GUI_TM_REV},
        {"tmXOR", "X\r", GUI_TM_XOR},   {"tm   Normal", "N\r", GUI_TM_NORMAL},
    };
    EXPECT_EQ(reply(CmdTextMode, "tm"), "N\r");
    for (const Case& c : cases) {
        EXPECT_EQ(run(CmdTextMode, c.line), 1u) << c.line;
        EXPECT_EQ(lastTextMode, c.mode) << c.line;
        EXPECT_EQ(GUI_GetTextMode(), c.mode) << c.line;
        EXPECT_EQ(reply(CmdTextMode, "tm"), c.report) << c.line;
    }
    // Set first, so that "tmR" would be caught if it changed the mode to R instead of reporting X.
    EXPECT_EQ(run(CmdTextMode, "tm X"), 1u);
    for (const char* shortLine : {"tm", "tm ", "tmR"}) // under four characters: a report
        EXPECT_EQ(reply(CmdTextMode, shortLine), "X\r") << shortLine;
}

TEST_F(TextCommands, AlignmentReportsAndSets) {
    EXPECT_EQ(reply(CmdTextAlign, "ta"), "LT\r");
    // The first letter is horizontal and the second vertical, in either case, while reports use
    // capitals. C means centred in both places, but L is left in the first and the baseline in the
    // second.
    struct Case {
        const char* line;
        int align;
        const char* report;
    } cases[] = {
        {"ta RB", GUI_TA_RIGHT | GUI_TA_BOTTOM, "RB\r"},
        {"ta cc", GUI_TA_HCENTER | GUI_TA_VCENTER, "CC\r"},
        {"ta lL", GUI_TA_LEFT | GUI_TA_BASELINE, "LL\r"},
        {"taRt", GUI_TA_RIGHT | GUI_TA_TOP, "RT\r"},
        {"ta   Cb", GUI_TA_HCENTER | GUI_TA_BOTTOM, "CB\r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(CmdTextAlign, c.line), 1u) << c.line;
        EXPECT_EQ(GUI_GetTextAlign(), c.align) << c.line;
        EXPECT_EQ(reply(CmdTextAlign, "ta"), c.report) << c.line;
    }
    // The alignment is still the one from the last case, so a line that set anything would change
    // the report.
    for (const char* report : {"ta ", "ta C", "taR", "tax"}) // fewer than two characters
        EXPECT_EQ(reply(CmdTextAlign, report), "CB\r") << report;
    // A horizontal value that is neither left, right nor centred is reported as X.
    GUI_SetTextAlign(GUI_TA_HORIZONTAL | GUI_TA_BASELINE);
    EXPECT_EQ(reply(CmdTextAlign, "ta"), "XL\r");
}

// ---------------------------------------------------------------- fonts and encoding

TEST_F(TextCommands, FontNameSelectionAndList) {
    EXPECT_EQ(reply(CmdFontName, "f"), "16\r");
    EXPECT_EQ(run(CmdFontSelect, "f 24B"), 1u);
    EXPECT_EQ(GUI_GetFont(), &GUI_FontArial24BAA4);
    EXPECT_EQ(reply(CmdFontName, "f"), "24B\r");
    // The name has to match in case as well: this one is found, while "f DUMMY" is refused in the
    // failure test.
    EXPECT_EQ(run(CmdFontSelect, "f   dummy"), 1u);
    EXPECT_EQ(GUI_GetFont(), &GUI_FontArial8);
    EXPECT_EQ(reply(CmdFontName, "f"), "dummy\r");

    // Built from the table itself, so a changed name needs no edit here. The checks of both ends
    // below fix the order and the number of 40, which would otherwise go unnoticed if the table
    // were reordered.
    std::string expected;
    for (size_t i = 0; i < 40; ++i)
        expected += std::string(fontTable[i].name) + "\r";
    EXPECT_EQ(expected.substr(0, 9), "8s\r8Bs\r8\r");
    EXPECT_EQ(expected.substr(expected.size() - 8), "m48\rm64\r");
    EXPECT_EQ(reply(CmdFontList, "f?"), expected);
    EXPECT_EQ(reply(CmdFontList, "f?"), expected) << "the second listing starts at the top again";
}

TEST_F(TextCommands, TextFollowsTheSelectedFont) {
    EXPECT_EQ(run(CmdFontSelect, "f 64"), 1u);
    EXPECT_EQ(run(CmdText, "t \"AB\" 0 0"), 1u);
    // The text starts at column 0, so the cursor gives its width.
    int wide = GUI_GetDispPosX();
    EXPECT_EQ(run(CmdFontSelect, "f 8"), 1u);
    EXPECT_EQ(run(CmdText, "t \"AB\" 0 0"), 1u);
    EXPECT_LT(GUI_GetDispPosX() * 3, wide);
    // The glyph table starts at the blank, 0x20, so 'A' is entry 0x41 - 0x20 = 33. In this font
    // both letters are equally wide, hence the factor of two.
    EXPECT_EQ(wide, GUI_FontMono64.glyphs['A' - 0x20].xDist * 2);
}

TEST_F(TextCommands, Utf8SwitchAndReport) {
    EXPECT_EQ(reply(CmdUtf8, "utf8"), "utf8 off\r");
    // Switching sends no reply. A word that is neither "on" nor "off" gives the report instead and
    // leaves the setting alone.
    EXPECT_EQ(reply(CmdUtf8, "utf8 on"), "");
    EXPECT_TRUE(GUI_UC_IsEncodeUTF8());
    EXPECT_EQ(reply(CmdUtf8, "utf8"), "utf8 on\r");
    EXPECT_EQ(reply(CmdUtf8, "utf8 please"), "utf8 on\r");
    EXPECT_EQ(reply(CmdUtf8, "utf8 off"), "");
    EXPECT_FALSE(GUI_UC_IsEncodeUTF8());
    EXPECT_EQ(reply(CmdUtf8, "utf8on"), "");
    EXPECT_TRUE(GUI_UC_IsEncodeUTF8());
    EXPECT_EQ(reply(CmdUtf8, "utf8 of"), "utf8 on\r") << "neither word";

    // With UTF-8 on, a two-byte sequence is one character.
    EXPECT_EQ(run(CmdText, "t \"\xC3\xA9\" 0 0"), 1u);
    // Width of the two bytes read as one character. With UTF-8 off the same bytes are two
    // characters, so the cursor must end further right.
    int one = GUI_GetDispPosX();
    EXPECT_EQ(one, GUI_GetStringDistX("\xC3\xA9"));
    EXPECT_EQ(run(CmdUtf8, "utf8 off"), 1u);
    EXPECT_EQ(run(CmdText, "t \"\xC3\xA9\" 0 0"), 1u);
    EXPECT_GT(GUI_GetDispPosX(), one);
}

} // namespace
