// The shape and pixel commands on the frame buffer: rectangle styles and colour words, the
// dotted rectangle, triangles, circles, lines, pixel reads and writes with their replies, the
// screen clears, and coordinates anywhere in the int range.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "firmware/graphics/color_syntax.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/drawing_state_commands.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/graphics/shape_commands.h"
#include "firmware/gui/gui.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/image_builder.h"
#include "tests/unit/screen_compare.h"

namespace {

// Runs the drawing command handlers on lines of text and checks the result they return, 1 for done
// and 0 for refused, against the pixels then in the frame buffer. The fixture starts a controller
// for each test and clears the screen to grey, so a black, white, red or green pixel must come
// from the command under test. Origin, pen size, colours and draw mode stay in force from one
// run() to the next, so the order of calls inside a test matters. A GUI_Clear() between steps
// wipes earlier pixels so that the next check can't pass on old ones.
constexpr uint16_t GROUND = 0x4208; // the background the tests draw on: grey 404040
constexpr uint16_t BLACK = 0x0000;
constexpr uint16_t WHITE = 0xFFFF;
constexpr uint16_t RED = 0xF800;
constexpr uint16_t GREEN = 0x07E0;

using test_screen::at;
using test_screen::count;
using test_screen::pixelsNot;
using test_screen::Px;

// The controller after start-up, black on grey on a cleared screen.
class ShapeCommandsTest : public ::testing::Test {
  protected:
    // As a member of the fixture, the rig is built anew for each test, before SetUp() runs.
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    void SetUp() override {
        // Red and blue are equal in this grey, so the swap leaves the value as it is. In 5-6-5
        // bits the three parts become 8, 16 and 8, which gives the 0x4208 of GROUND.
        GUI_SetBkColor(swapRedBlue(0x404040));
        GUI_Clear();
    }

    unsigned run(unsigned (*handler)(char*), const char* text) { return rig.run(handler, text); }
    // Hands over the reply text sent since the last call, so two reads in a row can each be
    // compared with their own reply alone.
    std::string received() { return rig.received(); }
};

// ---------------------------------------------------------------- rectangles

TEST_F(ShapeCommandsTest, DottedRectangleSkipsTheFarCorner) {
    // Dots fall on every second pixel from the start: x = 0, 2, 4 in the top row and 0, 2 in the
    // bottom one. The corner (4, 2) would fit the pattern too but is left out.
    EXPECT_EQ(GUIDEMO_DrawRect(RECT_DOTTED, 0, 0, 4, 2), 1u);
    EXPECT_EQ(pixelsNot(GROUND), (std::vector<Px>{{0, 0}, {2, 0}, {4, 0}, {0, 2}, {2, 2}}));
}

TEST_F(ShapeCommandsTest, DottedRectangleCommandIsOffsetByTheOrigin) {
    run(CmdOrigin, "o 10 20");
    EXPECT_EQ(run(CmdRectangle, "r 0 0 4 2 2"), 1u);
    EXPECT_EQ(pixelsNot(GROUND), (std::vector<Px>{{10, 20}, {12, 20}, {14, 20}, {10, 22}, {12, 22}}));
}

// The dots keep the parity of the far-off start, and only the visible steps are walked.
TEST_F(ShapeCommandsTest, HugeDottedRectangleKeepsItsPattern) {
    // The start is an odd number, so the dots land on odd x: 1, 3, up to 799, which makes 400 in
    // the top row. The other three sides lie off the screen.
    EXPECT_EQ(run(CmdRectangle, "r -2147483647 0 2147483647 2147483647 2"), 1u);
    EXPECT_EQ(at(0, 0), GROUND);
    EXPECT_EQ(at(1, 0), BLACK);
    EXPECT_EQ(at(799, 0), BLACK);
    EXPECT_EQ(count(BLACK), 400u);
    GUI_Clear();
    // One pixel of origin turns the odd start into an even one, so the dots move to x = 0, 2, up
    // to 798. The right corner now lies one beyond the int range and must not wrap round.
    run(CmdOrigin, "o 1 0");
    EXPECT_EQ(run(CmdRectangle, "r -2147483647 0 2147483647 2147483647 2"), 1u);
    EXPECT_EQ(at(0, 0), BLACK);
    EXPECT_EQ(at(1, 0), GROUND);
    EXPECT_EQ(count(BLACK), 400u);
}

TEST_F(ShapeCommandsTest, RectangleForms) {
    // The pixel inside tells a filled rectangle from an outline, the one on the left edge tells
    // whether anything was drawn and in which colour. A refused line leaves both at GROUND.
    struct Case {
        const char* line;
        unsigned result;
        uint16_t inside, edge; // at (15, 15) and (10, 15)
    } cases[] = {
        {"r 10 10 20 20", 1, GROUND, BLACK},
        {"r 10 10 20 20 0", 1, GROUND, BLACK},
        {"r 10 10 20 20 1", 1, BLACK, BLACK},
        {"r 10 10 20 20 1 F00", 1, RED, RED},
        {"r 10 10 20 20 1 00FF00", 1, GREEN, GREEN},
        {"r 10 10 20 20 1 bogus", 1, WHITE, WHITE}, // any word: an invalid one is white
        {"r 10 10 20 20 3 0F0", 1, GROUND, GREEN},
        {"r 10 10 20 20 3 FFFF", 1, GROUND, BLACK}, // thin takes only 3 or 6 digits
        {"r 10 10 20 20 0 F00", 0, GROUND, GROUND}, // a word only with styles 1 and 3
        {"r 10 10 20 20 2 F00", 0, GROUND, GROUND},
        {"r 10 10 20 20 4", 0, GROUND, GROUND},
        {"r 10 10 20", 0, GROUND, GROUND},
        {"r", 0, GROUND, GROUND},
        {"rx 10 10 20 20", 0, GROUND, GROUND},
    };
    for (const Case& c : cases) {
        GUI_Clear();
        EXPECT_EQ(run(CmdRectangle, c.line), c.result) << c.line;
        EXPECT_EQ(at(15, 15), c.inside) << c.line;
        EXPECT_EQ(at(10, 15), c.edge) << c.line;
        // A colour word applies to its own rectangle only. Without this check a handler that left
        // red behind would still pass on the pixels.
        EXPECT_EQ(GUI_GetColor(), color_map[0]) << c.line << ": the foreground is given back";
    }
}

TEST_F(ShapeCommandsTest, ThinRectangleDrawsOnePixelWideAndKeepsThePen) {
    // A pen of 5 reaches two pixels to either side of the line, so the column at x = 10 also
    // blackens x = 11.
    run(CmdPenSize, "p 5");
    EXPECT_EQ(run(CmdRectangle, "r 10 10 20 20 0"), 1u);
    EXPECT_EQ(at(11, 15), BLACK) << "style 0 draws with the pen";
    GUI_Clear();
    EXPECT_EQ(run(CmdRectangle, "r 10 10 20 20 3 00FF00"), 1u);
    EXPECT_EQ(at(10, 15), GREEN);
    EXPECT_EQ(at(11, 15), GROUND);
    EXPECT_EQ(at(9, 15), GROUND);
    // The outline spans 11 by 11 pixels, and with each corner counted once that is 4 * 11 - 4 =
    // 40.
    EXPECT_EQ(count(GREEN), 40u);
    // Style 3 has to draw thinner than the pen in force, and the size set before must be back
    // afterwards.
    EXPECT_EQ(GUI_GetPenSize(), 5);
    EXPECT_EQ(GUI_GetColor(), color_map[0]);
}

TEST_F(ShapeCommandsTest, RectangleCornersAreOffsetByTheOriginWithoutOverflow) {
    run(CmdOrigin, "o 100 50");
    // Both corners belong to the rectangle: 0 to 9 becomes 100 to 109 across and 50 to 59 down, so
    // 10 * 10 = 100 pixels.
    EXPECT_EQ(run(CmdRectangle, "r 0 0 9 9 1"), 1u);
    EXPECT_EQ(at(100, 50), BLACK);
    EXPECT_EQ(at(109, 59), BLACK);
    EXPECT_EQ(count(BLACK), 100u);
    GUI_Clear();
    // With this origin the largest int lands on 2147483647 - 2147483648 = -1, one pixel off the
    // screen. The corner of the second rectangle adds up to -4294967296, which no longer fits an
    // int.
    run(CmdOrigin, "o -2147483648 -2147483648");
    EXPECT_EQ(run(CmdRectangle, "r 2147483647 2147483647 2147483647 2147483647 1"), 1u);
    EXPECT_EQ(run(CmdRectangle, "r -2147483648 -2147483648 2147483647 2147483647"), 1u);
    EXPECT_EQ(count(BLACK), 0u) << "(-1, -1) is off the screen";
    run(CmdOrigin, "o 2147483647 2147483647");
    // The sums are -2147483646 + 2147483647 = 1 and -2147483000 + 2147483647 = 647. The bottom
    // edge at 647 is below the screen, so the fill is cut at row 479.
    EXPECT_EQ(run(CmdRectangle, "r -2147483646 -2147483646 -2147483000 -2147483000 1"), 1u);
    EXPECT_EQ(at(0, 0), GROUND);
    EXPECT_EQ(at(1, 1), BLACK);
    EXPECT_EQ(at(647, 479), BLACK);
    EXPECT_EQ(at(648, 0), GROUND);
}

TEST_F(ShapeCommandsTest, UnknownRectangleStyleDrawsNothing) {
    // Called directly, past the command's own parsing, with a style on either side of the known
    // ones.
    EXPECT_EQ(GUIDEMO_DrawRect(4, 0, 0, 10, 10), 0u);
    EXPECT_EQ(GUIDEMO_DrawRect(-1, 0, 0, 10, 10), 0u);
    EXPECT_EQ(count(GROUND), size_t(LCD_PIXELS));
}

// ---------------------------------------------------------------- lines, triangles, circles

TEST_F(ShapeCommandsTest, LineIsOffsetByTheOrigin) {
    run(CmdOrigin, "o 10 20");
    // Both ends are drawn, so 0 to 5 gives six pixels. With three numbers the line is refused.
    EXPECT_EQ(run(CmdLine, "l 0 0 5 0"), 1u);
    EXPECT_EQ(pixelsNot(GROUND),
              (std::vector<Px>{{10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}, {15, 20}}));
    EXPECT_EQ(run(CmdLine, "l 0 0 5"), 0u);
}

// A pen is as wide as "p" says up to the shorter screen side, not that size modulo 256.
TEST_F(ShapeCommandsTest, LinesAndCirclesWithPensAboveAByte) {
    ASSERT_EQ(run(CmdPenSize, "p 300"), 1u);
    EXPECT_EQ(run(CmdLine, "l 100 240 700 240"), 1u);
    // The pen reaches 150 pixels to either side of row 240. Rows 140 away must be black and rows
    // 160 away grey; 300 modulo 256 is 44 and would reach only 22.
    EXPECT_EQ(at(400, 240 - 140), BLACK);
    EXPECT_EQ(at(400, 240 + 140), BLACK);
    EXPECT_EQ(at(400, 240 - 160), GROUND);
    EXPECT_EQ(at(400, 240 + 160), GROUND);

    GUI_Clear();
    // Modulo 256 this size would be 0. The ring covers distances from 200 - 128 = 72 to 200 + 128
    // = 328 from the centre, which leaves the centre itself grey.
    ASSERT_EQ(run(CmdPenSize, "p 256"), 1u);
    EXPECT_EQ(run(CmdCircle, "c 400 240 200"), 1u);
    EXPECT_EQ(at(400 + 200 + 120, 240), BLACK); // the ring reaches half the pen beyond the radius
    EXPECT_EQ(at(400 + 200 - 120, 240), BLACK);
    EXPECT_EQ(at(400, 240), GROUND);
}

TEST_F(ShapeCommandsTest, LinesFarOutsideTheScreenAreClippedWithoutOverflow) {
    run(CmdOrigin, "o 5 0");
    // The right end adds up to 2147483652, past the int range, yet the line must still cross the
    // whole of row 0.
    EXPECT_EQ(run(CmdLine, "l -2147483648 0 2147483647 0"), 1u);
    EXPECT_EQ(count(BLACK), size_t(LCD_WIDTH));
    GUI_Clear();
    run(CmdOrigin, "o 2147483647 2147483647");
    // In x the origin cancels out to column 0. In y the ends become -1 and 4294967294, so the
    // column is filled from top to bottom.
    EXPECT_EQ(run(CmdLine, "l -2147483647 -2147483648 -2147483647 2147483647"), 1u);
    EXPECT_EQ(count(BLACK), size_t(LCD_HEIGHT));
    EXPECT_EQ(at(0, 479), BLACK);
}

TEST_F(ShapeCommandsTest, TriangleOutlineOrFilledInTheWordsColour) {
    run(CmdOrigin, "o 100 100");
    EXPECT_EQ(run(CmdTriangle, "tr 0 0 20 0 0 20"), 1u);
    EXPECT_EQ(at(100, 100), BLACK);
    EXPECT_EQ(at(120, 100), BLACK);
    // With the right angle at (100, 100) and sides of 20, a point is inside while its two offsets
    // add up to at most 20. Here 5 + 5 is inside, and below 15 + 15 is outside.
    EXPECT_EQ(at(105, 105), GROUND);
    EXPECT_EQ(run(CmdTriangle, "tr 0 0 20 0 0 20 F00"), 1u);
    EXPECT_EQ(at(105, 105), RED);
    EXPECT_EQ(at(100, 100), RED);
    EXPECT_EQ(at(115, 115), GROUND);
    EXPECT_EQ(GUI_GetColor(), color_map[0]);
    // In the last line "x20" is no number, which leaves five of the six coordinates, and the
    // colour word after it doesn't help.
    for (const char* line : {"tr 0 0 20 0 0", "tr", "tr 0 0 20 0 0 x20 F00"})
        EXPECT_EQ(run(CmdTriangle, line), 0u) << line;
}

TEST_F(ShapeCommandsTest, CircleOutlineOrFilledWhateverTheFourthNumber) {
    run(CmdOrigin, "o 100 100");
    EXPECT_EQ(run(CmdCircle, "c 0 0 10"), 1u);
    EXPECT_EQ(at(110, 100), BLACK);
    EXPECT_EQ(at(100, 100), GROUND);
    // The fourth number selects the fill by being there; even 0 fills the disc.
    EXPECT_EQ(run(CmdCircle, "c 0 0 10 0"), 1u);
    EXPECT_EQ(at(100, 100), BLACK);
    EXPECT_EQ(at(111, 100), GROUND);
    EXPECT_EQ(run(CmdCircle, "c 0 0"), 0u);
}

TEST_F(ShapeCommandsTest, CirclesOfAnyRadiusAndCentre) {
    // Circles that leave no pixel still return 1. The screen is not cleared between these steps,
    // since the count stays at 0 until the disc that covers everything.
    EXPECT_EQ(run(CmdCircle, "c 0 0 -5 1"), 1u);
    EXPECT_EQ(count(BLACK), 0u) << "a negative radius draws nothing";
    EXPECT_EQ(run(CmdCircle, "c 400 240 2147483647"), 1u);
    EXPECT_EQ(count(BLACK), 0u) << "the screen lies inside the ring";
    // From a centre at -2147483648 this radius reaches only to -1, one short of the first column.
    EXPECT_EQ(run(CmdCircle, "c -2147483648 -2147483648 2147483647 1"), 1u);
    EXPECT_EQ(count(BLACK), 0u) << "the screen lies outside the disc";
    EXPECT_EQ(run(CmdCircle, "c 0 0 2147483647 1"), 1u);
    EXPECT_EQ(count(BLACK), size_t(LCD_PIXELS));
    GUI_Clear();
    run(CmdOrigin, "o 2147483647 0");
    // The centre adds up to 4294967294. Wrapped to 32 bits it would be -2, and a disc of radius
    // 100 there would show at the left edge.
    EXPECT_EQ(run(CmdCircle, "c 2147483647 0 100 1"), 1u);
    EXPECT_EQ(count(BLACK), 0u);
}

TEST_F(ShapeCommandsTest, PictureNumbersOtherThanTheTwoButtonsFail) {
    EXPECT_EQ(run(CmdPicture, "i 3 0 0"), 0u);
    EXPECT_EQ(count(GROUND), size_t(LCD_PIXELS));
}

// ---------------------------------------------------------------- pixels

TEST_F(ShapeCommandsTest, PixelWritesAndReadsInBothForms) {
    run(CmdOrigin, "o 100 100"); // pixels are absolute
    EXPECT_EQ(run(CmdWritePixel, "pw 5 6 1234"), 1u);
    EXPECT_EQ(at(5, 6), 0x1234);
    EXPECT_EQ(run(CmdReadPixel, "pr 5 6"), 1u);
    EXPECT_EQ(received(), "1234\r");
    EXPECT_EQ(run(CmdReadPixel, "prx 5 6"), 1u);
    // The same pixel as three bytes: 0x1234 holds red 2, green 17 and blue 20, which shift up to
    // 10, 44 and A0. The low bits stay zero, so white reads back below as F8FCF8, not FFFFFF.
    EXPECT_EQ(received(), "1044A0\r");
    EXPECT_EQ(run(CmdWritePixel, "pw 5 6 12345"), 1u);
    EXPECT_EQ(at(5, 6), 0x2345) << "the low 16 bits";
    EXPECT_EQ(run(CmdWritePixel, "pwx 7 8 FF0000"), 1u);
    EXPECT_EQ(at(7, 8), RED);
    EXPECT_EQ(run(CmdWritePixel, "pwx 7 8 00FF00"), 1u);
    EXPECT_EQ(at(7, 8), GREEN);
    EXPECT_EQ(run(CmdWritePixel, "pwx 7 8 123456"), 1u);
    // Each byte loses its low bits: 12 becomes 2, 34 becomes 13 and 56 becomes 10, and together
    // they make 0x11AA.
    EXPECT_EQ(at(7, 8), 0x11AA);
    EXPECT_EQ(run(CmdWritePixel, "pw 799 479 FFFF"), 1u);
    EXPECT_EQ(run(CmdReadPixel, "prx 799 479"), 1u);
    EXPECT_EQ(received(), "F8FCF8\r");
}

TEST_F(ShapeCommandsTest, PixelWithoutValueIsDrawnInTheCurrentColourAndMode) {
    run(CmdColorsByNumber, "s 5 1");
    EXPECT_EQ(run(CmdWritePixel, "pw 3 4"), 1u);
    EXPECT_EQ(at(3, 4), RED);
    run(CmdDrawMode, "d x");
    EXPECT_EQ(run(CmdWritePixel, "pwx 3 4"), 1u);
    // Exclusive-or drawing inverts the red pixel already there. The cast is needed because ~ works
    // on int and would set the upper bits too.
    EXPECT_EQ(at(3, 4), static_cast<uint16_t>(~RED));
}

TEST_F(ShapeCommandsTest, PixelCommandsFailOffTheScreenOrShortOfNumbers) {
    // The first positions past the edges, negative ones and lines lacking a number. The refusals
    // must also send no reply, which is checked once after both loops.
    for (const char* line : {"pr 800 0", "pr 0 480", "pr -1 0", "pr 0 -2147483648", "pr 5", "pr", "prx 1"})
        EXPECT_EQ(run(CmdReadPixel, line), 0u) << line;
    for (const char* line : {"pw 800 0 1", "pw 0 480", "pw -1 -1 0", "pw 5", "pwx 2147483647 0 FFFF"})
        EXPECT_EQ(run(CmdWritePixel, line), 0u) << line;
    EXPECT_EQ(received(), "");
    EXPECT_EQ(count(GROUND), size_t(LCD_PIXELS));
}

// ---------------------------------------------------------------- screen clears

TEST_F(ShapeCommandsTest, ClearScreenResetsOriginCursorAndLibraryBorderButNotColours) {
    run(CmdColorsByNumber, "s 5 3");
    run(CmdPenSize, "p 4");
    // The origin counts for the cursor too: 30 + 10 = 40 is the border that "sc" stores. The clear
    // sets the library's border to 0 but leaves that stored 40.
    run(CmdOrigin, "o 10 20");
    run(CmdTextCursor, "sc 30 40");
    EXPECT_EQ(run(CmdClearScreen, "z"), 1u);
    EXPECT_EQ(count(GREEN), size_t(LCD_PIXELS));
    EXPECT_EQ(Origin_X, 0);
    EXPECT_EQ(Origin_Y, 0);
    EXPECT_EQ(GUI_GetDispPosX(), 0);
    EXPECT_EQ(GUI_GetDispPosY(), 0);
    EXPECT_EQ(GUI_GetLBorder(), 0);
    EXPECT_EQ(text_border, 40) << "the remembered border stays";
    EXPECT_EQ(GUI_GetColor(), color_map[5]);
    EXPECT_EQ(GUI_GetPenSize(), 4);
}

TEST_F(ShapeCommandsTest, ClearWidgetsLeavesTheScreen) {
    run(CmdRectangle, "r 0 0 9 9 1");
    for (const char* line : {"zs", "zs 0", "zs 5", "zs -1", "zsx"}) {
        // Set again for each line, because the command before has just put origin and cursor back
        // to 0. The square is drawn once, ahead of the loop, and its 100 pixels must outlast all
        // of it.
        run(CmdOrigin, "o 10 20");
        run(CmdTextCursor, "sc 30 40");
        EXPECT_EQ(run(CmdClearWidgets, line), 1u) << line;
        EXPECT_EQ(count(BLACK), 100u) << line;
        EXPECT_EQ(Origin_X, 0) << line;
        EXPECT_EQ(Origin_Y, 0) << line;
        EXPECT_EQ(GUI_GetDispPosX(), 0) << line;
        EXPECT_EQ(GUI_GetLBorder(), 0) << line;
    }
}

// "zs" with the number of a stored bitmap puts it on the screen at (0, 0), whatever the origin
// was; a number that names no bitmap leaves the screen.
TEST_F(ShapeCommandsTest, ClearWidgetsWithABitmapNumberDrawsThatBitmap) {
    test_image::ImageBuilder image(3);
    image.macros({});
    // The four pixels run row by row: red and green on top, white and red below.
    image.bitmap(1, image_format::RECORD_BITMAP, 2, 2, test_image::pixels({RED, GREEN, WHITE, RED}));
    image.font(2, "tiny", test_image::storedFont('A', 2, 2, {0x80, 0x40}));
    image.load();
    // Number 2 exists but is a font, and 3 and -7 name nothing that was built here.
    for (const char* line : {"zs 2", "zs 3", "zs -7"}) {
        EXPECT_EQ(run(CmdClearWidgets, line), 1u) << line;
        EXPECT_EQ(count(GROUND), size_t(LCD_PIXELS)) << line;
    }
    run(CmdOrigin, "o 10 20");
    EXPECT_EQ(run(CmdClearWidgets, "zs 1"), 1u);
    EXPECT_EQ(at(0, 0), RED);
    EXPECT_EQ(at(1, 0), GREEN);
    EXPECT_EQ(at(0, 1), WHITE);
    EXPECT_EQ(at(1, 1), RED);
    EXPECT_EQ(count(GROUND), size_t(LCD_PIXELS - 4));
    EXPECT_EQ(Origin_X, 0);
    EXPECT_EQ(Origin_Y, 0);
}

} // namespace
