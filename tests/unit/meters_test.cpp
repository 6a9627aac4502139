// Needle meters on the running controller: the needle moved and moved back leaves the dial as it
// was, pixel for pixel, for every kind of background; needle and band where their angles put
// them; definitions and moves that are refused leave table and screen alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/core/interpreter.h"
#include "firmware/gui/gui.h"
#include "firmware/widgets/meters.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/image_builder.h"
#include "tests/unit/screen_compare.h"

namespace {

using test_screen::Rect;

constexpr int DIAL = 60; // the dial is DIAL x DIAL pixels at (DIAL_X, DIAL_Y)
constexpr int DIAL_X = 100, DIAL_Y = 100;
constexpr int PIVOT_X = 130, PIVOT_Y = 130; // 30, 30 into the dial
constexpr Rect DIAL_RECT{DIAL_X, DIAL_Y, DIAL_X + DIAL - 1, DIAL_Y + DIAL - 1};
constexpr uint16_t NEEDLE = 0xF800; // library red
constexpr uint16_t BAND = 0x07E0;   // "0F0"
constexpr uint16_t KEY = 0xF81F;

// Bitmaps 1-3: the same dial uncompressed, run-length compressed and with a key (none of its
// pixels equals the key, so every kind repaints the same picture).
std::vector<uint16_t> dialPixels() {
    std::vector<uint16_t> px(DIAL * DIAL);
    for (int i = 0; i < DIAL * DIAL; ++i) {
        uint16_t v = static_cast<uint16_t>((i * 0x9E37u) >> 3);
        px[i] = v == NEEDLE || v == BAND || v == KEY ? 0x1234 : v;
    }
    return px;
}

std::vector<uint8_t> le(const std::vector<uint16_t>& px) {
    std::vector<uint8_t> out;
    for (uint16_t v : px) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

std::vector<uint8_t> literalBlocks(const std::vector<uint16_t>& px) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < px.size(); at += 200) {
        const size_t n = std::min<size_t>(200, px.size() - at);
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(n));
        const std::vector<uint8_t> bytes = le({px.begin() + long(at), px.begin() + long(at + n)});
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

void loadDials() {
    test_image::ImageBuilder image(4);
    const std::vector<uint16_t> px = dialPixels();
    image.bitmap(1, image_format::RECORD_BITMAP, DIAL, DIAL, le(px));
    image.bitmap(2, image_format::RECORD_COMPRESSED_BITMAP, DIAL, DIAL, literalBlocks(px));
    image.bitmap(3, image_format::RECORD_TRANSPARENT_BITMAP, DIAL, DIAL, le(px), KEY);
    image.load();
}

// Angles 45 and 315 become 315 and 45: over 0..100 the needle sweeps 270 degrees over the top,
// lower left at 0, straight up at 50, lower right at 100. The needle points down as given and is
// 40 long, so that it reaches past the dial's top edge at 50.
std::string define(int bitmap) {
    return "md 0 " + std::to_string(bitmap) + " 100 100 0 0 100 0 45 315 30 30 -2 0 2 0 0 40";
}
const std::string BAND_METER = "mdb 0 1 100 100 0 0 100 0 45 315 75 100 20 3 0F0 000 30 30 -2 0 2 0 0 40";

class MeterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        loadDials();
        test_screen::fill(0x0000);
        GUI_SetColor(0x0000FF); // red, the needle's colour
    }
    unsigned line(const std::string& text) { return rig.run(parse_command, text); }

    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};
};

std::vector<test_screen::Px> needlePixels() {
    return test_screen::pixelsWhere([](uint16_t v) { return v == NEEDLE; });
}

TEST_F(MeterTest, NeedleMovedAndBackLeavesTheDialAsItWas) {
    for (int bitmap : {1, 2, 3}) {
        SCOPED_TRACE(bitmap);
        ASSERT_EQ(line(define(bitmap)), 1u);
        const test_screen::Picture before = test_screen::snapshot();

        ASSERT_EQ(line("mv 0 50"), 1u);
        EXPECT_EQ(test_screen::at(PIVOT_X, PIVOT_Y - 25), NEEDLE); // straight up
        EXPECT_EQ(test_screen::at(PIVOT_X, PIVOT_Y + 25), before[(PIVOT_Y + 25) * LCD_WIDTH + PIVOT_X]);
        // Nothing outside the dial: the needle's tip beyond its top edge is not drawn.
        EXPECT_TRUE(test_screen::matches(before, Rect{0, 0, 799, DIAL_Y - 1}));
        for (const test_screen::Px& p :
             test_screen::pixelsWhere([](uint16_t v) { return v != 0; }, Rect{0, 0, 799, 479}))
            ASSERT_TRUE(p.x >= DIAL_RECT.x0 && p.x <= DIAL_RECT.x1 && p.y >= DIAL_RECT.y0 &&
                        p.y <= DIAL_RECT.y1)
                << p;

        ASSERT_EQ(line("mv 0 100"), 1u);
        ASSERT_EQ(line("mv 0 0"), 1u);
        EXPECT_TRUE(test_screen::matches(before));
        test_screen::fill(0x0000);
    }
}

TEST_F(MeterTest, NeedleTurnsByTheSpanOverTheRange) {
    ASSERT_EQ(line(define(1)), 1u);
    // At 0 lower left, at 100 lower right: 35 pixels along the needle, 45 degrees off the vertical.
    EXPECT_EQ(test_screen::at(PIVOT_X - 21, PIVOT_Y + 21), NEEDLE);
    ASSERT_EQ(line("mv 0 100"), 1u);
    EXPECT_EQ(test_screen::at(PIVOT_X + 21, PIVOT_Y + 21), NEEDLE);
    EXPECT_NE(test_screen::at(PIVOT_X - 21, PIVOT_Y + 21), NEEDLE);
    ASSERT_EQ(line("mv 0 75"), 1u); // 67.5 degrees clockwise of up
    EXPECT_EQ(test_screen::at(PIVOT_X + 18, PIVOT_Y - 8), NEEDLE);
    const MeterBox box = meters[0].lastBox;
    for (const test_screen::Px& p : needlePixels())
        ASSERT_TRUE(p.x >= box.x0 && p.x <= box.x1 && p.y >= box.y0 && p.y <= box.y1) << p;
}

TEST_F(MeterTest, ValueAlreadyShownDrawsNothing) {
    ASSERT_EQ(line(define(1)), 1u);
    LCD_SetPixelIndex(PIVOT_X, PIVOT_Y + 10, 0x0001); // on the needle
    EXPECT_EQ(line("mv 0 0"), 1u);
    EXPECT_EQ(test_screen::at(PIVOT_X - 7, PIVOT_Y + 7), NEEDLE);
    EXPECT_EQ(test_screen::at(PIVOT_X, PIVOT_Y + 10), 0x0001);
}

TEST_F(MeterTest, BandLiesWhereItsValuesPointAndSurvivesTheNeedle) {
    ASSERT_EQ(line(BAND_METER), 1u);
    // 75..100 is arc 22 down to 315 in the arc's degrees (0 right, counter-clockwise).
    EXPECT_EQ(test_screen::at(PIVOT_X + 20, PIVOT_Y), BAND);
    EXPECT_EQ(test_screen::at(PIVOT_X + 14, PIVOT_Y + 14), BAND);
    EXPECT_NE(test_screen::at(PIVOT_X, PIVOT_Y - 20), BAND);
    EXPECT_NE(test_screen::at(PIVOT_X + 14, PIVOT_Y - 14), BAND);
    EXPECT_EQ(meters[0].bandAngle1, 22u);
    EXPECT_EQ(meters[0].bandAngle2, 315u);
    const test_screen::Picture before = test_screen::snapshot();
    ASSERT_EQ(line("mv 0 80"), 1u); // across the band
    EXPECT_EQ(line("mv 0 0"), 1u);
    EXPECT_TRUE(test_screen::matches(before));
    EXPECT_EQ(GUI_GetColor(), 0x0000FFu);
}

TEST_F(MeterTest, AnglesRangesAndPoints) {
    ASSERT_EQ(line("o 10 20"), 1u);
    ASSERT_EQ(line("md 1 1 90 80 0 -50 50 0 225 315 30 30 -2 0 2 0 0 25"), 1u);
    const Meter& m = meters[1];
    EXPECT_EQ(m.meterX, DIAL_X);
    EXPECT_EQ(m.meterY, DIAL_Y);
    EXPECT_EQ(m.pivotX, PIVOT_X);
    EXPECT_EQ(m.angleMin, 135);
    EXPECT_EQ(m.angleMax, 45);
    EXPECT_EQ(meterSpan(m.angleMin, m.angleMax), 90);
    EXPECT_EQ(meterSpan(90, 90), 360);
    EXPECT_EQ(meterSpan(-400, 0), -40); // the remainder keeps the sign of the sum

    // Ten points and more numbers than that: exactly the ten stored.
    ASSERT_EQ(line("md 2 1 0 0 0 0 10 0 90 90 30 30 0 0 1 1 2 2 3 3 4 4 5 5 6 6 7 7 8 8 9 9 11 11"), 1u);
    EXPECT_EQ(meters[2].needlePoints, 10);
    ASSERT_EQ(line("md 3 1 0 0 0 0 10 0 90 90 30 30 -2 0 2 0 0 25 9"), 1u); // an odd number left over
    EXPECT_EQ(meters[3].needlePoints, 3);

    // Equal angles: a full turn, so the needle at both ends of the range coincides.
    const GUI_POINT* atMin = meters[2].needle;
    EXPECT_EQ(line("mv 2 10"), 1u);
    const MeterBox full = meters[2].lastBox;
    EXPECT_EQ(full.x0, meterNeedleBox(atMin, 10, meters[2].pivotX, meters[2].pivotY).x0);

    // An empty range: its one value is shown and nothing else is accepted.
    ASSERT_EQ(line("md 4 1 0 0 0 5 5 5 10 10 30 30 -2 0 2 0 0 25"), 1u);
    EXPECT_EQ(line("mv 4 5"), 1u);
    EXPECT_EQ(line("mv 4 6"), 0u);
    EXPECT_EQ(rig.received(), "");
}

TEST_F(MeterTest, RefusedDefinitionsChangeNothing) {
    struct Case {
        std::string line, message;
    };
    const std::vector<Case> cases = {
        {"md 0 1 100 100 0 0 100 0 45 315 30 30 -2 0 2 0 0", ": < 18 arguments\r"},
        {"md 0 1 100 100 0 0 100 x 45 315 30 30 -2 0 2 0 0 40", ": < 18 arguments\r"},
        {"md 8 1 100 100 0 0 100 0 45 315 30 30 -2 0 2 0 0 40", ": index 8 > max 8\r"},
        {"md -1 1 100 100 0 0 100 0 45 315 30 30 -2 0 2 0 0 40", ""},
        {"md 0 4 100 100 0 0 100 0 45 315 30 30 -2 0 2 0 0 40", ": bitmap 4 invalid\r"},
        {"md 0 -1 100 100 0 0 100 0 45 315 30 30 -2 0 2 0 0 40", ": bitmap -1 invalid\r"},
        {"md 0 1 100 100 0 -50 50 51 45 315 30 30 -2 0 2 0 0 40", ":Initial value out of range\r"},
        {"md 0 1 100 100 0 50 -50 0 45 315 30 30 -2 0 2 0 0 40", ":Initial value out of range\r"},
        {"mdb 0 1 100 100 0 0 100 0 45 315 75 100 20 3 0F0 000 30 30 -2 0 2 0", ": < 24 arguments\r"},
        {"mdx 0 1 100 100 0 0 100 0 45 315 75 100 20 3 0F0 000 30 30 -2 0 2 0 0 40", ": < 24 arguments\r"},
        {"md", ": < 24 arguments\r"},
        {"mdb 9 1 100 100 0 0 100 0 45 315 75 100 20 3 0F0 000 30 30 -2 0 2 0 0 40", ": index 9 > max 8\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(line(c.line), 0u);
        EXPECT_EQ(rig.received(), c.message);
        for (const Meter& m : meters)
            EXPECT_EQ(m.meterBitmap, -1);
        EXPECT_TRUE(test_screen::holds(test_screen::SCREEN, 0x0000));
    }
}

TEST_F(MeterTest, PenWidthOutOfRangeKeepsTheMeterWithoutBandOrNeedle) {
    for (const char* pen : {"0", "481", "-1"}) {
        SCOPED_TRACE(pen);
        test_screen::fill(0x0000);
        const std::string text =
            "mdb 0 1 100 100 0 0 100 0 45 315 75 100 20 " + std::string(pen) + " 0F0 000 30 30 -2 0 2 0 0 40";
        EXPECT_EQ(line(text), 0u);
        EXPECT_EQ(rig.received(), ": pen width out of range\r");
        EXPECT_EQ(meters[0].meterBitmap, 1);
        EXPECT_TRUE(needlePixels().empty());
        EXPECT_TRUE(test_screen::pixelsWhere([](uint16_t v) { return v == BAND; }).empty());
        // The first move shows the needle, even at the initial value, where a definition puts it.
        EXPECT_EQ(line("mv 0 0"), 1u);
        EXPECT_EQ(test_screen::at(PIVOT_X - 21, PIVOT_Y + 21), NEEDLE);
    }
}

TEST_F(MeterTest, RefusedMovesDrawNothing) {
    ASSERT_EQ(line(define(1)), 1u);
    const test_screen::Picture before = test_screen::snapshot();
    for (const char* text : {"mv 8 50", "mv -1 50", "mv 1 50", "mv 0 101", "mv 0 -1", "mv 0"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(line(text), 0u);
    }
    EXPECT_TRUE(test_screen::matches(before));
    EXPECT_EQ(rig.received(), "");

    test_image::ImageBuilder(1).load(); // the dial is gone from the image
    EXPECT_EQ(line("mv 0 50"), 0u);
    loadDials();
    EXPECT_EQ(line("z"), 1u); // the screen clear frees every meter
    EXPECT_EQ(line("mv 0 50"), 0u);
    EXPECT_EQ(meters[0].meterBitmap, -1);
}

} // namespace
