// Buttons on the running controller: definitions with their errors, the hot spots and pictures
// they make, presses and releases under a finger, and states set by the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/board/hal.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/graphics/pictures/button_pictures.h"
#include "firmware/gui/gui.h"
#include "firmware/macros/macro_variables.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_sensing.h"
#include "firmware/widgets/buttons.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/image_builder.h"
#include "tests/unit/touch_on_pixels.h"

namespace {

// Each picture is filled with a single value, so reading one pixel is enough to tell which of the
// two faces is on the screen.
constexpr uint16_t UP_INDEX = 0xF800;   // bitmap 1: 40 x 30
constexpr uint16_t DOWN_INDEX = 0x001F; // bitmap 2: 40 x 30

// Writes every 16-bit index low byte first, so 0xF800 becomes 00 F8 and a 40 x 30 picture takes
// 2400 bytes. A width or height of 0 gives an empty vector.
std::vector<uint8_t> filled(int w, int h, uint16_t index) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < w * h; ++i) {
        pixels.push_back(static_cast<uint8_t>(index));
        pixels.push_back(static_cast<uint8_t>(index >> 8));
    }
    return pixels;
}

// Rows lie end to end with a stride of BUTTON_PICTURE_SIZE, so (63, 63) in the 64-pixel face is
// element 63 * 64 + 63 = 4095. Nothing checks the range: x and y must lie inside the picture.
uint16_t builtInPixel(const GUI_BITMAP& picture, int x, int y) {
    return static_cast<const uint16_t*>(picture.data)[y * BUTTON_PICTURE_SIZE + x];
}

class ButtonTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    void SetUp() override {
        test_image::ImageBuilder image(6);
        // Macro 1 stores its argument in i1, which lets a test see through iMem[1] that a button
        // ran it.
        image.macros({{"set i1 `0`"}});
        image.bitmap(1, image_format::RECORD_BITMAP, 40, 30, filled(40, 30, UP_INDEX));
        image.bitmap(2, image_format::RECORD_BITMAP, 40, 30, filled(40, 30, DOWN_INDEX));
        // Bitmaps 3 to 5 exist for the size errors: one row taller than bitmap 1, one column
        // wider, and one with no width at all.
        image.bitmap(3, image_format::RECORD_BITMAP, 40, 31, filled(40, 31, 0x07E0));
        image.bitmap(4, image_format::RECORD_BITMAP, 41, 30, filled(41, 30, 0x07E0));
        image.bitmap(5, image_format::RECORD_BITMAP, 0, 30, {});
        std::memcpy(ExtMemBuffer, image.bytes().data(), image.bytes().size());
        // The image must already be in ExtMemBuffer here, since the fix-up works on what was
        // copied there.
        ZQ_Fixup_ExtMem();
        // Drains the start-up output, so that the first reply a test reads is its own.
        rig.received();
        test_touch::touchOnPixels(); // the test publishes the touch itself
    }

    // Returns with the finger still down, so a test can look at the pressed face before calling
    // lift().
    void press(int x, int y) {
        ZQ_Touch_Set_State(1, x, y);
        rig.mainLoopFor(20);
    }
    void lift() {
        ZQ_Touch_Set_State(0, -1, -1);
        rig.mainLoopFor(10);
    }
    // Returns everything sent since the last received(), not just the output of this touch; drain
    // older replies first.
    std::string tap(int x, int y) {
        press(x, y);
        lift();
        return rig.received();
    }
};

TEST_F(ButtonTest, BadDefinitionsFailWithTheirMessagesAndLeaveTheIndexFree) {
    struct Case {
        const char* line;
        const char* reply;
    };
    // Indexes 128 and -1 fail without a message; the other rows aim at index 3 and name their
    // error. Type 21 with bitmaps 1 and 0 mixes a 40-pixel picture with the 64-pixel built-in
    // face, hence the width error. The pair 5 5 agrees in size, so only the check for a dimension
    // below 1 can catch it.
    const Case cases[] = {
        {"bd 128 0 0 1 \"a\" 0 0", ""},
        {"bd -1 0 0 1 \"a\" 0 0", ""},
        {"bd 3 0 0 0 \"a\" 0 0", "Err: invalid <type>\r"},
        {"bd 3 0 0 6 \"a\" 0 0", "Err: invalid <type>\r"},
        {"bd 3 0 0 19 \"a\" \"b\" 0 0 0 0", "Err: invalid <type>\r"},
        {"bd 3 0 0 -22 \"a\" \"b\" 0 0 0 0", "Err: invalid <type>\r"},
        {"bd 3 0 0 -2147483648 \"a\" 0 0", "Err: invalid <type>\r"},
        {"bd 3 0 0 1 0 0", "Err: missing button arguments\r"},
        {"bd 3 0 0 1 \"a\" 5", "Err: missing button arguments\r"},
        {"bd 3 0 0 1 \"a 0 0", "Err: missing button arguments\r"},
        {"bd 3 0 0 2 \"a\" 0 0 0 0", "Err: missing state arguments\r"},
        {"bd 3 0 0 2 \"a\" \"\" 0 0 0 0", "Err: missing state arguments\r"},
        {"bd 3 0 0 20 \"a\" \"b\" 0 0 0", "Err: missing state arguments\r"},
        {"bd 3 0 0 1 \"a\" 0 0 1 3", "Err: bitmaps have different height\r"},
        {"bd 3 0 0 1 \"a\" 0 0 1 4", "Err: bitmaps have different width\r"},
        {"bd 3 0 0 21 \"a\" \"b\" 0 0 0 0 1 0", "Err: bitmaps have different width\r"}, // 40 and 64
        {"bd 3 0 0 1 \"a\" 0 0 5 5", "Err: bitmap dimension less than 1\r"},
    };
    for (const Case& c : cases) {
        // Occupies index 3 before each bad line. Without this, SPOT_FREE afterwards would not show
        // that the failed definition gave up the earlier button.
        rig.commands({"bd 3 0 0 1 \"ok\" 0 0"});
        EXPECT_EQ(rig.command(c.line), 0u) << c.line;
        EXPECT_EQ(rig.received(), c.reply) << c.line;
        if (c.reply[0]) {
            EXPECT_EQ(TouchHotSpots[3].type, SPOT_FREE) << c.line;
        }
    }
    // 127 is the highest index accepted, the neighbour of the 128 refused above.
    EXPECT_EQ(rig.command("bd 127 0 0 1 \"a\" 0 0"), 1u);
}

TEST_F(ButtonTest, BuiltInFacesMakeATouchAreaOnePixelLargerThanThePicture) {
    // The origin is added to the button's position: 10 + 100 = 110 and 20 + 50 = 70. The label
    // offsets 4 and 6 count from that corner, giving 114 and 76.
    Origin_X = 10;
    Origin_Y = 20;
    rig.commands({"bd 7 100 50 1 \"Hi\" 4 6"});
    const HotSpot& spot = TouchHotSpots[7];
    EXPECT_EQ(spot.type, SPOT_MOMENTARY);
    EXPECT_EQ(spot.left, 110);
    EXPECT_EQ(spot.top, 70);
    // 110 + 64 = 174, while the picture's last column is 173. The right and bottom edges belong to
    // the area, so a touch at 174 hits and one at 175 misses.
    EXPECT_EQ(spot.right, 174);
    EXPECT_EQ(spot.bottom, 134);
    EXPECT_EQ(buttonInfo[7].labelX[0], 114);
    EXPECT_EQ(buttonInfo[7].labelY[0], 76);
    EXPECT_EQ(ZQ_SearchHotSpot(174, 134), 7);
    EXPECT_EQ(ZQ_SearchHotSpot(175, 134), NO_SPOT);
    EXPECT_EQ(LCD_GetPixelIndex(110, 70), builtInPixel(buttonUpPicture, 0, 0));
    EXPECT_EQ(LCD_GetPixelIndex(173, 133), builtInPixel(buttonUpPicture, 63, 63));
    // Entry numbers that name no bitmap fall back to the built-in face of their state.
    Origin_X = Origin_Y = 0;
    rig.commands({"bd 8 300 50 1 \"\" 0 0 99 0"});
    EXPECT_EQ(TouchHotSpots[8].right, 364);
    EXPECT_EQ(LCD_GetPixelIndex(300, 50), builtInPixel(buttonUpPicture, 0, 0));
    EXPECT_EQ(rig.received(), "");
}

TEST_F(ButtonTest, EachModeSetsItsOptionsAndShowsItsFirstState) {
    struct Case {
        const char* line;
        uint32_t type;
        uint8_t options;
        bool typematic;
        uint8_t state;
        uint16_t shown;
    };
    constexpr uint8_t BASE = OPT_NOTIFY | OPT_BEEP;
    // A negative type keeps the options and first state of its positive twin and adds
    // SPOT_DISABLED. Types 2 and 20 both start in state 0, type 21 in state 1 with the second
    // bitmap showing.
    const Case cases[] = {
        {"bd 0 0 0 1 \"a\" 0 0 1 2", SPOT_MOMENTARY, BASE | OPT_REPORT_PRESS, false, 0, UP_INDEX},
        {"bd 0 0 0 3 \"a\" 0 0 1 2", SPOT_MOMENTARY, BASE | OPT_REPORT_PRESS, true, 0, UP_INDEX},
        {"bd 0 0 0 4 \"a\" 0 0 1 2", SPOT_MOMENTARY, BASE | OPT_REPORT_RELEASE, false, 0, UP_INDEX},
        {"bd 0 0 0 5 \"a\" 0 0 1 2", SPOT_MOMENTARY, BASE | OPT_REPORT_PRESS | OPT_REPORT_RELEASE, false, 0,
         UP_INDEX},
        {"bd 0 0 0 -5 \"a\" 0 0 1 2", SPOT_MOMENTARY + SPOT_DISABLED,
         BASE | OPT_REPORT_PRESS | OPT_REPORT_RELEASE, false, 0, UP_INDEX},
        {"bd 0 0 0 2 \"a\" \"b\" 0 0 0 0 1 2", SPOT_TOGGLE, BASE, false, 0, UP_INDEX},
        {"bd 0 0 0 20 \"a\" \"b\" 0 0 0 0 1 2", SPOT_TOGGLE, BASE, false, 0, UP_INDEX},
        {"bd 0 0 0 21 \"a\" \"b\" 0 0 0 0 1 2", SPOT_TOGGLE, BASE, false, 1, DOWN_INDEX},
        {"bd 0 0 0 -21 \"a\" \"b\" 0 0 0 0 1 2", SPOT_TOGGLE + SPOT_DISABLED, BASE, false, 1, DOWN_INDEX},
    };
    for (const Case& c : cases) {
        rig.commands({"xset 0 +x", "xset 0 +T"}); // what an earlier use of the index left behind
        // Wipes the previous row's picture, so the pixels checked below come from this definition.
        GUI_Clear();
        ASSERT_EQ(rig.command(c.line), 1u) << c.line;
        const HotSpot& spot = TouchHotSpots[0];
        EXPECT_EQ(spot.type, c.type) << c.line;
        // OPT_QUIET_REPEAT is masked out, so a row passes whether or not that bit is set.
        EXPECT_EQ(spot.options & ~OPT_QUIET_REPEAT, c.options) << c.line;
        EXPECT_EQ((spot.status & STATUS_TYPEMATIC) != 0, c.typematic) << c.line;
        EXPECT_EQ(spot.right - spot.left, 40) << c.line;
        EXPECT_EQ(spot.bottom - spot.top, 30) << c.line;
        EXPECT_EQ(buttonInfo[0].buttonState, c.state) << c.line;
        EXPECT_EQ(LCD_GetPixelIndex(0, 0), c.shown) << c.line;
        EXPECT_EQ(LCD_GetPixelIndex(39, 29), c.shown) << c.line;
        // Column 40 is inside the touch area but beyond the picture, so it must match the far
        // corner of the screen, which no button covers.
        EXPECT_EQ(LCD_GetPixelIndex(40, 0), LCD_GetPixelIndex(799, 479)) << c.line; // background
    }
    EXPECT_EQ(rig.received(), "");
}

TEST_F(ButtonTest, TouchesDrawTheButtonsAndReportThem) {
    rig.commands({"bd 0 0 0 5 \"a\" 0 0 1 2", "bd 1 100 0 2 \"a\" \"b\" 0 0 0 0 1 2"});
    rig.received();
    press(10, 10);
    EXPECT_EQ(LCD_GetPixelIndex(0, 0), DOWN_INDEX);
    EXPECT_EQ(buttonInfo[0].buttonState, 1);
    lift();
    EXPECT_EQ(LCD_GetPixelIndex(0, 0), UP_INDEX);
    // Type 5 reports both the press and the release; the two replies pile up because nothing was
    // read in between.
    EXPECT_EQ(rig.received(), "x0\rr0\r");
    // The button starts at x = 100, so its area ends at 100 + 40 = 140 and 0 + 30 = 30. A toggle
    // reports its new state once per tap, with nothing extra for the lift.
    EXPECT_EQ(tap(140, 30), "s1 1\r"); // the corner one past the picture still counts
    EXPECT_EQ(LCD_GetPixelIndex(100, 0), DOWN_INDEX);
    EXPECT_EQ(tap(110, 10), "s1 0\r");
    EXPECT_EQ(LCD_GetPixelIndex(100, 0), UP_INDEX);
    // Freed, the button stays on the screen and no longer reacts.
    rig.commands({"bc 1"});
    EXPECT_EQ(rig.command("bc 128"), 0u);
    EXPECT_EQ(tap(110, 10), "");
    EXPECT_EQ(LCD_GetPixelIndex(100, 0), UP_INDEX);
}

TEST_F(ButtonTest, ADisabledButtonIgnoresTouchesUntilReEnabled) {
    rig.commands({"bd 0 0 0 -5 \"a\" 0 0 1 2"});
    rig.received();
    EXPECT_EQ(tap(10, 10), "");
    EXPECT_EQ(LCD_GetPixelIndex(0, 0), UP_INDEX);
    // Enabling needs no new definition: the button still reports press and release as type 5 does.
    rig.commands({"xe 0"});
    EXPECT_EQ(tap(10, 10), "x0\rr0\r");
}

TEST_F(ButtonTest, SettingAStateRedrawsEnabledButtonsAndOnlyStoresItForDisabledOnes) {
    rig.commands({"bd 1 100 0 2 \"a\" \"b\" 0 0 0 0 1 2", "xa 1 p 1 11", "bd 2 200 0 1 \"m\" 0 0 1 2"});
    rig.received();
    // Only states 0 and 1 and indexes 0 to 127 are accepted.
    EXPECT_EQ(rig.command("ssb 1 2"), 0u);
    EXPECT_EQ(rig.command("ssb 128 0"), 0u);
    EXPECT_EQ(rig.command("ssb -1 0"), 0u);
    rig.commands({"ssb 1 1"});
    // The main loop has to run before iMem[1] is read, or the macro may not have stored its 11
    // yet.
    rig.mainLoopFor(10); // the toggle's macro for state 1
    EXPECT_EQ(LCD_GetPixelIndex(100, 0), DOWN_INDEX);
    EXPECT_EQ(iMem[1], 11);
    rig.commands({"ssb 2 0"}); // a momentary button is pressed
    EXPECT_EQ(LCD_GetPixelIndex(200, 0), DOWN_INDEX);
    EXPECT_EQ(rig.received(), ""); // no report, no beep
    // While disabled, the button takes state 0 but keeps its down picture. The stored state
    // reaches the screen when xe enables it again.
    rig.commands({"xd 1", "ssb 1 0"});
    EXPECT_EQ(buttonInfo[1].buttonState, 0);
    EXPECT_EQ(LCD_GetPixelIndex(100, 0), DOWN_INDEX);
    rig.commands({"xe 1"});
    EXPECT_EQ(LCD_GetPixelIndex(100, 0), UP_INDEX);
    rig.commands({"ssb 9 1"}); // a free index: nothing
    EXPECT_EQ(TouchHotSpots[9].type, SPOT_FREE);
}

// The pixels of the button's area that differ from the built-in up face: its label.
int labelPixels(int left, int top, uint16_t index) {
    // Counts exact matches with `index`, whatever face lies underneath, so the same count works
    // for the up and the down picture.
    int n = 0;
    for (int y = 0; y < BUTTON_PICTURE_SIZE; ++y)
        for (int x = 0; x < BUTTON_PICTURE_SIZE; ++x)
            if (LCD_GetPixelIndex(left + x, top + y) == index) ++n;
    return n;
}

TEST_F(ButtonTest, TheLabelKeepsTheFontAndColourOfItsDefinition) {
    ASSERT_TRUE(GUIDEMO_SetFont("24"));
    GUI_SetColor(0x00FF00); // library colours: green
    constexpr uint16_t green = 0x07E0;
    rig.commands({"bd 0 0 0 1 \"WW\" 8 8"});
    const int drawn = labelPixels(0, 0, green);
    // Guards the comparisons below, which would also hold if no label were drawn and both counts
    // were 0.
    EXPECT_GT(drawn, 40);
    // Font, colour and text mode all change after the definition, so a redraw that used the
    // current settings would alter the count of green pixels.
    ASSERT_TRUE(GUIDEMO_SetFont("12"));
    GUI_SetColor(0xFF0000);
    GUI_SetTextMode(GUI_TM_NORMAL);
    rig.received();
    press(10, 10);
    EXPECT_EQ(labelPixels(0, 0, green), drawn); // same text, same font, same colour, over the down face
    lift();
    EXPECT_EQ(labelPixels(0, 0, green), drawn);
    EXPECT_EQ(GUI_GetColor(), 0xFF0000u); // the host's drawing state is left as it was
    EXPECT_EQ(GUI_GetTextMode(), GUI_TM_NORMAL);
    EXPECT_STREQ(ZQ_GetCurrentFontName(), "12");
}

} // namespace
