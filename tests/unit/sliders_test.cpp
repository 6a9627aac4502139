// Linear sliders on the running controller: definition and its errors, the thumb following a
// finger published the way the sampler publishes it (the sampler parked), values set by the
// host, and what the screen and the host see.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/board/hal.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/touch/hot_spots.h"
#include "firmware/touch/touch_sensing.h"
#include "firmware/widgets/sliders.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/image_builder.h"
#include "tests/unit/screen_compare.h"
#include "tests/unit/touch_on_pixels.h"

namespace {

using test_screen::Rect;

constexpr uint16_t THUMB = 0xFFFF;
constexpr int TRACK_LONG = 221, TRACK_SHORT = 20; // track pictures
constexpr int THUMB_LONG = 21, THUMB_SHORT = 16;  // thumb pictures, 21 along the track

// Every track pixel differs from its neighbours and from the thumb.
uint16_t trackPixel(int column, int row) {
    return static_cast<uint16_t>(0x0800 + column * 37 + row * 101);
}

std::vector<uint8_t> picture(int width, int height, bool track) {
    std::vector<uint8_t> out;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const uint16_t p = track ? trackPixel(c, r) : THUMB;
            out.push_back(static_cast<uint8_t>(p));
            out.push_back(static_cast<uint8_t>(p >> 8));
        }
    return out;
}

// Bitmaps 1 and 2: horizontal track and thumb; 3 and 4: vertical ones.
void loadPictures() {
    test_image::ImageBuilder image(5);
    image.macros({});
    image.bitmap(1, image_format::RECORD_BITMAP, TRACK_LONG, TRACK_SHORT,
                 picture(TRACK_LONG, TRACK_SHORT, true));
    image.bitmap(2, image_format::RECORD_BITMAP, THUMB_LONG, THUMB_SHORT,
                 picture(THUMB_LONG, THUMB_SHORT, false));
    image.bitmap(3, image_format::RECORD_BITMAP, TRACK_SHORT, TRACK_LONG,
                 picture(TRACK_SHORT, TRACK_LONG, true));
    image.bitmap(4, image_format::RECORD_BITMAP, THUMB_SHORT, THUMB_LONG,
                 picture(THUMB_SHORT, THUMB_LONG, false));
    image.load();
}

class SliderTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    void SetUp() override {
        loadPictures();
        rig.received();
        test_touch::touchOnPixels(); // the test publishes the touch itself
    }

    void finger(int x, int y) {
        ZQ_Touch_Set_State(1, x, y);
        rig.mainLoopFor(2);
    }
    void lift() {
        ZQ_Touch_Set_State(0, -1, -1);
        rig.mainLoopFor(2);
    }
    int32_t valueOf(int n) {
        int32_t v = -12345;
        EXPECT_TRUE(linearSliderValue(n, v)) << n;
        return v;
    }
    // The track at (left, top) with the thumb's top-left at (tx, ty), nothing else.
    ::testing::AssertionResult shows(int left, int top, bool horizontal, int tx, int ty) {
        const int w = horizontal ? TRACK_LONG : TRACK_SHORT, h = horizontal ? TRACK_SHORT : TRACK_LONG;
        const int tw = horizontal ? THUMB_LONG : THUMB_SHORT, th = horizontal ? THUMB_SHORT : THUMB_LONG;
        return test_screen::matches(
            [&](int x, int y) {
                const bool onThumb = x >= tx && x < tx + tw && y >= ty && y < ty + th;
                return onThumb ? THUMB : trackPixel(x - left, y - top);
            },
            Rect{left, top, left + w - 1, top + h - 1});
    }
};

// Horizontal at (100, 50), offset 2: the thumb centre travels 110..310, 0..100 over 200 pixels.
constexpr const char* HORIZONTAL = "sl 200 1 100 50 2 2 1 0 0 100 0";

TEST_F(SliderTest, ADragFromEndToEndReportsEachChangedValueOnce) {
    ASSERT_EQ(rig.command(HORIZONTAL), 1u);
    EXPECT_EQ(rig.received(), "");
    EXPECT_EQ(valueOf(200), 0);
    EXPECT_TRUE(shows(100, 50, true, 100, 52));
    EXPECT_TRUE(isXYinSlider(100, 50));
    EXPECT_TRUE(isXYinSlider(320, 69));
    EXPECT_FALSE(isXYinSlider(321, 60));

    std::string expected;
    for (int x = 100; x <= 320; ++x) {
        finger(x, 60);
        if (x > 110 && x <= 310 && (x - 110) % 2 == 1)
            expected += "l200:" + std::to_string((x - 109) / 2) + "\r";
    }
    finger(320, 60); // held still: nothing new
    lift();
    EXPECT_EQ(rig.received(), expected);
    EXPECT_EQ(valueOf(200), 100);
    EXPECT_TRUE(shows(100, 50, true, 300, 52)); // pinned at the end, no trace left behind

    // Back to the middle in one jump, then past the start.
    finger(210, 55);
    EXPECT_EQ(rig.received(), "l200:50\r");
    EXPECT_TRUE(shows(100, 50, true, 200, 52));
    finger(0 + 100, 55);
    lift();
    EXPECT_EQ(rig.received(), "l200:0\r");
    EXPECT_TRUE(shows(100, 50, true, 100, 52));
}

TEST_F(SliderTest, AFlippedVerticalSliderHasItsMaximumAtTheTop) {
    // At (500, 100), offset 4: the centre travels y 110..310; the thumb starts at the bottom.
    ASSERT_EQ(rig.command("sl 201 3 500 100 4 4 0 1 0 100 0"), 1u);
    EXPECT_EQ(valueOf(201), 0);
    EXPECT_TRUE(shows(500, 100, false, 504, 300));
    finger(510, 100);
    EXPECT_EQ(rig.received(), "l201:100\r");
    EXPECT_TRUE(shows(500, 100, false, 504, 100));
    finger(510, 210);
    EXPECT_EQ(rig.received(), "l201:50\r");
    finger(510, 211); // 100 - 50.5, the half rounded up before it is taken off
    EXPECT_EQ(rig.received(), "l201:49\r");
    EXPECT_TRUE(shows(500, 100, false, 504, 201));
    lift();
    ASSERT_EQ(rig.command("sv 201 100"), 1u);
    EXPECT_TRUE(shows(500, 100, false, 504, 100));
    ASSERT_EQ(rig.command("sv 201 25"), 1u); // 150 from the top end
    EXPECT_TRUE(shows(500, 100, false, 504, 250));
    EXPECT_EQ(valueOf(201), 25);
    EXPECT_EQ(rig.received(), "");
}

TEST_F(SliderTest, AValueFromTheHostMovesTheThumbWithoutAReport) {
    ASSERT_EQ(rig.command("o 20 10"), 1u);
    ASSERT_EQ(rig.command("sl 200 1 80 40 2 2 1 0 0 100 0"), 1u); // the same place as HORIZONTAL
    ASSERT_EQ(rig.command("o 0 0"), 1u);
    EXPECT_EQ(rig.command("sv 200 50"), 1u);
    EXPECT_TRUE(shows(100, 50, true, 200, 52));
    // Only what changed is redrawn: a mark on the track away from the thumb stays.
    vram[55 * LCD_WIDTH + 150] = THUMB;
    EXPECT_EQ(rig.command("sv 200 51"), 1u);
    EXPECT_EQ(test_screen::at(150, 55), THUMB);
    EXPECT_EQ(valueOf(200), 51);
    for (const char* refused : {"sv 200 101", "sv 200 -1", "sv 199 5", "sv -1 5", "sv 300 5"})
        EXPECT_EQ(rig.command(refused), 0u) << refused;
    EXPECT_EQ(valueOf(200), 51);
    EXPECT_EQ(test_screen::at(202, 60), THUMB);
    EXPECT_EQ(rig.received(), "");
}

// A slider keeps no picture of an image it was not drawn from: after a new image, the next value
// draws the thumb found there, or none when the thumb there has another size.
TEST_F(SliderTest, AValueAfterANewImageDrawsThatImagesPictures) {
    constexpr uint16_t NEW_THUMB = 0x2121; // both bytes alike
    auto loadThumb = [](int width) {
        test_image::ImageBuilder image(3);
        image.macros({});
        image.bitmap(1, image_format::RECORD_BITMAP, TRACK_LONG, TRACK_SHORT,
                     picture(TRACK_LONG, TRACK_SHORT, true));
        image.bitmap(2, image_format::RECORD_BITMAP, width, THUMB_SHORT,
                     std::vector<uint8_t>(size_t(width) * THUMB_SHORT * 2, uint8_t(NEW_THUMB)));
        image.load();
    };
    ASSERT_EQ(rig.command(HORIZONTAL), 1u);
    ASSERT_EQ(rig.command("sv 200 50"), 1u);
    loadThumb(THUMB_LONG);
    ASSERT_EQ(rig.command("sv 200 60"), 1u);
    EXPECT_EQ(test_screen::at(220, 52), NEW_THUMB);
    EXPECT_EQ(test_screen::at(200, 52), trackPixel(100, 2)); // the old thumb's place, uncovered
    loadThumb(THUMB_LONG - 1);
    ASSERT_EQ(rig.command("sv 200 70"), 1u);
    EXPECT_TRUE(shows(100, 50, true, -100, -100)); // the track alone
}

TEST_F(SliderTest, DefinitionErrorsSayWhatIsWrongAndKeepTheOldSlider) {
    ASSERT_EQ(rig.command(HORIZONTAL), 1u);
    ASSERT_EQ(rig.command("sv 200 30"), 1u);
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"sl 127 1 100 50 2 2 1 0 0 100 0", ""},
        {"sl 256 1 100 50 2 2 1 0 0 100 0", ""},
        {"sl 200 1 100 50 2 -1 1 0 0 100 0", "offset must be >= 0\r"},
        {"sl 200 9 100 50 2 2 1 0 0 100 0", "bad background bitmap\r"},
        {"sl 200 0 100 50 2 2 1 0 0 100 0", "bad background bitmap\r"},
        {"sl 200 1 580 50 2 2 1 0 0 100 0", "bad background bitmap size or location\r"},
        {"sl 200 1 100 461 2 2 1 0 0 100 0", "bad background bitmap size or location\r"},
        {"sl 200 1 -1 50 2 2 1 0 0 100 0", "bad background bitmap size or location\r"},
        {"sl 200 1 100 50 7 2 1 0 0 100 0", "bad slider bitmap\r"},
        {"sl 200 1 100 50 2 5 1 0 0 100 0", "bad slider size or offset\r"}, // 5 + 16 > 20
        {"sl 200 1 100 50 1 0 1 0 0 100 0", "bad slider size or offset\r"}, // as wide as the track
        {"sl 200 1 100 50 4 2 0 0 0 100 0", "bad slider size or offset\r"}, // 21 high on 20
        {"sl 200 1 100 50 2 2 2 0 0 100 0", "Err: horizontal must be 0 or 1\r"},
        {"sl 200 1 100 50 2 2 -1 0 0 100 0", "Err: horizontal must be 0 or 1\r"},
    };
    const test_screen::Picture before = test_screen::snapshot();
    for (const Case& c : cases) {
        EXPECT_EQ(rig.command(c.line), 0u) << c.line;
        EXPECT_EQ(rig.received(), c.message) << c.line;
        EXPECT_EQ(valueOf(200), 30) << c.line;
        EXPECT_EQ(TouchHotSpots[200].type, SPOT_PLAIN) << c.line;
    }
    EXPECT_TRUE(test_screen::matches(before));
    // With ten numbers the line is not a slider definition.
    rig.command("sl 202 1 100 50 2 2 1 0 0 100");
    EXPECT_EQ(ZQ_Slider_Find(202), -1);
}

TEST_F(SliderTest, SlotsAreReusedAndFreedWithTheirHotSpots) {
    ASSERT_EQ(rig.command(HORIZONTAL), 1u);
    ASSERT_EQ(rig.command("sl 200 1 100 50 2 2 1 0 1 100 0"), 1u); // replaces, with repeat
    EXPECT_EQ(ZQ_Slider_Find(200), 0);
    EXPECT_TRUE(TouchHotSpots[200].status & STATUS_TYPEMATIC);
    EXPECT_TRUE(TouchHotSpots[200].options & OPT_NOTIFY);
    for (int n = 201; n < 208; ++n)
        ASSERT_EQ(rig.command("sl " + std::to_string(n) + " 3 " + std::to_string((n - 201) * 30) +
                              " 0 4 0 0 0 0 9 0"),
                  1u)
            << n;
    EXPECT_EQ(rig.command("sl 208 3 300 200 4 0 0 0 0 9 0"), 0u);
    EXPECT_EQ(rig.received(), "max sliders\r");
    EXPECT_EQ(ZQ_Slider_Find(-1), -1);

    // Freeing the spot of the first slot leaves the later ones working; the slot is reused.
    ASSERT_EQ(rig.command("xc 200"), 1u);
    EXPECT_EQ(ZQ_Slider_Find(200), -1);
    EXPECT_FALSE(isXYinSlider(300, 60));
    finger(185, 5); // slider 207: x 180..199, the centre travels y 10..210
    lift();
    EXPECT_EQ(rig.received(), "");
    finger(185, 215);
    lift();
    EXPECT_EQ(rig.received(), "l207:9\r");
    ASSERT_EQ(rig.command("sl 208 3 300 200 4 0 0 0 0 9 0"), 1u);
    EXPECT_EQ(ZQ_Slider_Find(208), 0);

    // A plain spot command on the index keeps the slider; the screen clear frees them all.
    ASSERT_EQ(rig.command("xs 201 0 0 10 10"), 1u);
    EXPECT_EQ(ZQ_Slider_Find(201), 1);
    GUIDEMO_Clear(0);
    for (int n = 200; n < 209; ++n)
        EXPECT_EQ(ZQ_Slider_Find(n), -1) << n;
    EXPECT_FALSE(isXYinSlider(185, 100));
}

TEST_F(SliderTest, AFlatRangeAndAnEqualEndHoldTheirValue) {
    ASSERT_EQ(rig.command("sl 200 1 100 50 2 2 1 0 0 7 7"), 1u);
    EXPECT_EQ(rig.command("sv 200 7"), 1u);
    EXPECT_EQ(valueOf(200), 7);
    EXPECT_EQ(rig.command("sv 200 8"), 0u);
    finger(310, 60);
    lift();
    EXPECT_EQ(rig.received(), ""); // always 7
    // Max below min: no value lies in the range.
    ASSERT_EQ(rig.command("sl 201 1 100 100 2 2 1 0 0 0 10"), 1u);
    EXPECT_EQ(rig.command("sv 201 5"), 0u);
}

} // namespace

// What a macro line or an "out" text shows for `L n`: the slider's value, nothing for a spot
// without a slider.
TEST_F(SliderTest, TheMacroReferenceShowsTheValueOfTheSliderOnASpot) {
    ASSERT_EQ(rig.command("sl 200 1 80 40 2 2 1 0 0 100 0"), 1u);
    ASSERT_EQ(rig.command("sv 200 42"), 1u);
    rig.received();
    ASSERT_EQ(rig.command("out \"[`L200`][`L201`][`L`]\""), 1u);
    EXPECT_EQ(rig.received(), "[42][][]");
}
