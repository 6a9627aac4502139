// Charts and level bars on the frame buffer: the scroll against a pixel-by-pixel copy, charts and
// bars that reach past the screen, wide pens and extreme values kept inside their rectangles, and
// the library state given back.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "firmware/graphics/color_syntax.h"
#include "firmware/gui/gui.h"
#include "firmware/widgets/chart_commands.h"
#include "firmware/widgets/charts.h"
#include "firmware/widgets/level_bar_commands.h"
#include "firmware/widgets/level_bars.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/screen_compare.h"

namespace {

using test_screen::Rect;

constexpr uint16_t BLUE = 0x001F;

bool inside(const Rect& r, int x, int y) {
    return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

class ChartsTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    void define(const std::string& line) { EXPECT_EQ(rig.run(CmdChartDefine, line), 1u) << line; }
    void value(const std::string& line) { EXPECT_EQ(rig.run(CmdChartValue, line), 1u) << line; }
};

struct ScrollCase {
    Rect area;
    int step;
};

// What moving every pixel right by `step` one at a time from the right edge leaves: the source of
// a pixel left of the screen reads as 0. Then the strip at the left edge is cleared.
TEST_F(ChartsTest, ScrollMovesTheAreaAsAPixelCopyWould) {
    const ScrollCase cases[] = {
        {{-30, 50, 120, 90}, 7},    // starts left of the screen
        {{700, 400, 900, 600}, 13}, // runs past the right and bottom edges
        {{10, 10, 14, 12}, 9},      // the step is wider than the chart
        {{0, 0, 799, 479}, 1},      // the whole screen
        {{300, 200, 340, 220}, 0},  // no step: only the left column is cleared
    };
    for (const ScrollCase& c : cases) {
        const Rect& a = c.area;
        define("cd 0 " + std::to_string(a.x0) + " " + std::to_string(a.y0) + " " + std::to_string(a.x1) +
               " " + std::to_string(a.y1) + " 0 " + std::to_string(c.step) + " 0 100 00F");
        test_screen::pattern();
        const test_screen::Picture before = test_screen::snapshot();
        value("cv 0 50"); // no pen: the picture only moves
        const Rect strip{a.x0, a.y0, a.x0 + c.step, a.y1};
        EXPECT_TRUE(test_screen::matches([&](int x, int y) -> uint16_t {
            if (!inside(a, x, y)) return before[y * LCD_WIDTH + x];
            if (inside(strip, x, y)) return BLUE;
            const int from = x - c.step;
            return from < 0 ? 0 : before[y * LCD_WIDTH + from];
        })) << "chart "
            << a << " step " << c.step;
    }
}

// Pens as wide as the chart, samples far beyond the range and a chart half off the screen: all
// of it lands inside the chart, and the library's colours, pen and clip are as they were.
TEST_F(ChartsTest, DrawingStaysInsideTheChartInBothModes) {
    for (const char* mode : {"0", "1"}) {
        const Rect area{-40, 300, 60, 340};
        define(std::string("cd 1 -40 300 60 340 ") + mode +
               " 25 -2147483648 2147483647 000 255 F00 200 0F0 1 00F 0 FFF");
        test_screen::pattern();
        const test_screen::Picture before = test_screen::snapshot();
        const GUI_RECT clip = GUI_GetClipRect();
        const GUI_COLOR color = GUI_GetColor(), bkColor = GUI_GetBkColor();
        const uint16_t pen = GUI_GetPenSize();
        for (const char* line : {"cv 1 2147483647 -2147483648 0 5", "cv 1 -2147483648 2147483647 -1 1",
                                 "cv 1 0 0 0 0", "cv 1 99 -99 7 7", "cv 1 1 2 3 4"})
            value(line);
        EXPECT_TRUE(test_screen::matches([&](int x, int y) { return before[y * LCD_WIDTH + x]; },
                                         Rect{61, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1}))
            << "mode " << mode;
        EXPECT_TRUE(test_screen::matches([&](int x, int y) { return before[y * LCD_WIDTH + x]; },
                                         Rect{0, 0, 60, 299}));
        EXPECT_TRUE(test_screen::matches([&](int x, int y) { return before[y * LCD_WIDTH + x]; },
                                         Rect{0, 341, 60, LCD_HEIGHT - 1}));
        EXPECT_FALSE(test_screen::pixelsWhere([](uint16_t v) { return v == 0x07E0; }, area).empty());
        const GUI_RECT clipAfter = GUI_GetClipRect();
        EXPECT_EQ(clipAfter.x0, clip.x0);
        EXPECT_EQ(clipAfter.y1, clip.y1);
        EXPECT_EQ(GUI_GetColor(), color);
        EXPECT_EQ(GUI_GetBkColor(), bkColor);
        EXPECT_EQ(GUI_GetPenSize(), pen);
    }
}

// The sweep wraps before its segment would leave the chart, whatever the step; with no step the
// write position stays at the left edge.
TEST_F(ChartsTest, SweepPositionStaysInsideTheChart) {
    const struct { int width, step; } cases[] = {{100, 10}, {100, 33}, {10, 255}, {50, 0}, {1, 1}};
    for (const auto& c : cases) {
        define("cd 2 100 100 " + std::to_string(100 + c.width - 1) + " 150 1 " + std::to_string(c.step) +
               " 0 10 000 1 F00");
        for (int i = 0; i < 40; ++i) {
            const int32_t pos = chart[2].sweepPos;
            EXPECT_GE(pos, 0);
            EXPECT_TRUE(pos == 0 || 100 + pos + c.step <= 100 + c.width - 1)
                << "width " << c.width << " step " << c.step << " position " << pos;
            value("cv 2 " + std::to_string(i % 11));
        }
    }
}

class LevelBarsTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};
};

// Bars that reach past the screen, given with reversed corners or extreme ranges, draw only
// inside their rectangles for any value.
TEST_F(LevelBarsTest, FillsStayInsideTheBar) {
    const struct {
        const char* define;
        Rect area;
    } bars[] = {
        {"ld 0 790 470 700 900 0 0 -2147483648 000 2147483647 F00 0 FF0 -2147483647 0F0",
         {700, 470, 790, 900}},
        {"ld 1 -500 10 100 30 1 1 -2147483648 000 2147483647 F00", {-500, 10, 100, 30}},
        {"ld 2 300 300 300 300 0 1 5 000 5 F00", {300, 300, 300, 300}},
    };
    for (const auto& bar : bars) {
        EXPECT_EQ(rig.run(CmdLevelBarDefine, bar.define), 1u) << bar.define;
        const std::string n(1, bar.define[3]);
        for (const char* v : {"-2147483648", "-1", "0", "5", "6", "2147483647"}) {
            test_screen::pattern();
            const test_screen::Picture before = test_screen::snapshot();
            EXPECT_EQ(rig.run(CmdLevelBarValue, "lv " + n + " " + v), 1u);
            EXPECT_TRUE(test_screen::matches([&](int x, int y) -> uint16_t {
                return inside(bar.area, x, y) ? test_screen::at(x, y) : before[y * LCD_WIDTH + x];
            })) << bar.define
                << " value " << v;
            // every pixel of the bar is painted: nothing of the pattern is left in it
            EXPECT_TRUE(
                test_screen::pixelsWhere(
                    [](uint16_t p) { return p != 0x0000 && p != 0xF800 && p != 0xFFE0 && p != 0x07E0; },
                    bar.area)
                    .empty())
                << bar.define << " value " << v;
        }
    }
}

} // namespace
