// Bitmaps of the graphics library: uncompressed rows and the run-length 16-bit method, pixel for
// pixel; clipping to the screen and the clip rectangle; XOR; records that must draw nothing; the
// built-in button faces.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/graphics/pictures/button_pictures.h"
#include "firmware/gui/bitmap.h"
#include "firmware/gui/gui.h"
#include "tests/unit/screen_compare.h"

namespace {

constexpr uint16_t GROUND = 0x4208;

using test_screen::at;

// The pixel rows a bitmap should show, row after row.
using Image = std::vector<std::vector<uint16_t>>;

class GuiBitmapTest : public ::testing::Test {
  protected:
    void SetUp() override { test_screen::fill(GROUND); }

    // Every screen pixel is the image's where it lies on screen and inside `clip`, GROUND elsewhere.
    static void expectScreen(const Image& image, int x, int y, GUI_RECT clip = {0, 0, 799, 479}) {
        EXPECT_TRUE(test_screen::matches(
            test_screen::placed(image, x, y, GROUND, {clip.x0, clip.y0, clip.x1, clip.y1})));
    }
    static void expectUntouched() { expectScreen({{}}, 0, 0, {1, 1, 0, 0}); }
};

// A 5 x 3 picture with every pixel distinct, and its uncompressed record with 2 bytes of row padding.
const Image PICTURE = {
    {0x0001, 0x0002, 0x0003, 0x0004, 0x0005},
    {0x1001, 0x1002, 0x1003, 0x1004, 0x1005},
    {0xF801, 0xF802, 0x07E3, 0x001F, 0xFFFF},
};
constexpr int PAD = 2;

struct Rows {
    std::vector<uint16_t> words;
    GUI_BITMAP record;
};

Rows uncompressed(const Image& image) {
    Rows rows;
    for (const auto& line : image) {
        rows.words.insert(rows.words.end(), line.begin(), line.end());
        rows.words.insert(rows.words.end(), PAD, 0xDEAD);
    }
    const auto width = static_cast<uint16_t>(image[0].size());
    rows.record = {width,
                   static_cast<uint16_t>(image.size()),
                   static_cast<uint16_t>(2 * (width + PAD)),
                   16,
                   rows.words.data(),
                   nullptr,
                   nullptr,
                   static_cast<uint32_t>(rows.words.size() * 2)};
    return rows;
}

GUI_BITMAP rle(const std::vector<uint8_t>& bytes, uint16_t width, uint16_t height) {
    return {width,
            height,
            0,
            0,
            bytes.data(),
            nullptr,
            &GUI_BitmapMethodsRLE16,
            static_cast<uint32_t>(bytes.size())};
}

TEST_F(GuiBitmapTest, UncompressedRowsAreCopiedWithTheirStride) {
    Rows rows = uncompressed(PICTURE);
    GUI_DrawBitmap(&rows.record, 10, 20);
    expectScreen(PICTURE, 10, 20);
}

// Rows are copied by width in different ways (a single pixel, overlapping blocks of several sizes,
// the C library for long rows); each width lands exactly, at even and odd columns.
TEST_F(GuiBitmapTest, UncompressedRowsOfEveryWidth) {
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100, 255, 256, 257, 400, 800}) {
        Image image(3, std::vector<uint16_t>(static_cast<size_t>(width)));
        for (size_t r = 0; r < image.size(); ++r)
            for (size_t c = 0; c < image[r].size(); ++c)
                image[r][c] = static_cast<uint16_t>(0x1000 * r + c + 1);
        Rows rows = uncompressed(image);
        for (int x : {0, 1}) {
            SCOPED_TRACE(testing::Message() << width << " wide at x " << x);
            test_screen::fill(GROUND);
            GUI_DrawBitmap(&rows.record, x, 7);
            expectScreen(image, x, 7);
        }
    }
}

// Clipped on every side by the screen, and by a clip rectangle cutting into the picture.
TEST_F(GuiBitmapTest, UncompressedIsClipped) {
    Rows rows = uncompressed(PICTURE);
    const struct {
        int x, y;
        GUI_RECT clip;
    } cases[] = {
        {-2, -1, {0, 0, 799, 479}},         {797, 478, {0, 0, 799, 479}},
        {100, 100, {101, 101, 103, 101}},   {100, 100, {-50, -50, 102, 2000}},
        {-2000000000, 5, {0, 0, 799, 479}}, {2000000000, 5, {0, 0, 799, 479}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y);
        test_screen::fill(GROUND);
        GUI_SetClipRect(&c.clip);
        GUI_DrawBitmap(&rows.record, c.x, c.y);
        expectScreen(PICTURE, c.x, c.y, c.clip);
    }
}

// XOR mode combines each pixel with the bitmap's; drawing twice gives the screen back.
TEST_F(GuiBitmapTest, XorTwiceRestores) {
    Rows rows = uncompressed(PICTURE);
    GUI_SetDrawMode(GUI_DRAWMODE_XOR);
    GUI_DrawBitmap(&rows.record, 3, 4);
    EXPECT_EQ(at(4, 5), GROUND ^ 0x1002);
    GUI_DrawBitmap(&rows.record, 3, 4);
    expectUntouched();
    // runs and literal blocks alike
    const std::vector<uint8_t> bytes = {2, 0x34, 0x12, 0, 2, 0x01, 0x80, 0x02, 0x80};
    const GUI_BITMAP record = rle(bytes, 2, 2);
    GUI_DrawBitmap(&record, 3, 4);
    EXPECT_EQ(at(3, 4), GROUND ^ 0x1234);
    EXPECT_EQ(at(4, 5), GROUND ^ 0x8002);
    GUI_DrawBitmap(&record, 3, 4);
    expectUntouched();
}

// Runs and literal blocks that cross row ends, and bytes after the last pixel that are never read.
TEST_F(GuiBitmapTest, RunLengthPacketsCrossRowEnds) {
    const std::vector<uint8_t> bytes = {
        3,    0x34, 0x12,                               // run of 3
        0,    4,    0x01, 0x00, 0x02, 0x00, 0x03, 0x00, // literal of 4: crosses into row 1
        0x04, 0x00, 5,    0x00, 0xF8,                   // run of 5: rest of row 1 and two of row 2
        0,    1,    0xE0, 0x07,                         // literal of 1
        2,    0x1F, 0x00,                               // run of 2 ends the picture
        9,    0xFF, 0xFF,                               // beyond the pixels: never drawn
    };
    const Image want = {
        {0x1234, 0x1234, 0x1234, 0x0001, 0x0002},
        {0x0003, 0x0004, 0xF800, 0xF800, 0xF800},
        {0xF800, 0xF800, 0x07E0, 0x001F, 0x001F},
    };
    const GUI_BITMAP record = rle(bytes, 5, 3);
    GUI_DrawBitmap(&record, 40, 50);
    expectScreen(want, 40, 50);
    // the same, cut by the clip rectangle through the middle of both kinds of packet
    test_screen::fill(GROUND);
    const GUI_RECT clip{41, 51, 42, 52};
    GUI_SetClipRect(&clip);
    GUI_DrawBitmap(&record, 40, 50);
    expectScreen(want, 40, 50, clip);
}

// A literal count of 0 stands for 256 indexes; a run may cover several whole rows.
TEST_F(GuiBitmapTest, RunLengthLongBlocks) {
    std::vector<uint8_t> bytes = {0, 0};
    Image want(34, std::vector<uint16_t>(16));
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<uint8_t>(i));
        bytes.push_back(0x80);
        want[i / 16][i % 16] = static_cast<uint16_t>(0x8000 | i);
    }
    bytes.insert(bytes.end(), {255, 0x55, 0x55, 33, 0x55, 0x55}); // 288 pixels: rows 16-33
    for (int i = 256; i < 34 * 16; ++i)
        want[i / 16][i % 16] = 0x5555;
    const GUI_BITMAP record = rle(bytes, 16, 34);
    GUI_DrawBitmap(&record, 790, 470); // and cut at the screen's corner
    expectScreen(want, 790, 470);
}

// Records that are malformed or whose data end too soon draw nothing at all, not even a part.
TEST_F(GuiBitmapTest, BadRecordsDrawNothing) {
    Rows rows = uncompressed(PICTURE);
    const std::vector<uint8_t> stream = {3, 0x34, 0x12, 0, 4, 1, 0, 2, 0, 3, 0, 4, 0, 7, 0, 0xF8};
    const GUI_BITMAP_METHODS unknown{1};
    struct Case {
        const char* what;
        GUI_BITMAP record;
    };
    auto with = [](GUI_BITMAP b, auto change) {
        change(b);
        return b;
    };
    const Case cases[] = {
        {"rows short by one byte", with(rows.record, [](GUI_BITMAP& b) { b.dataSize -= PAD * 2 + 1; })},
        {"no data", with(rows.record, [](GUI_BITMAP& b) { b.data = nullptr; })},
        {"8 bits per pixel", with(rows.record, [](GUI_BITMAP& b) { b.BitsPerPixel = 8; })},
        {"line shorter than a row", with(rows.record, [](GUI_BITMAP& b) { b.BytesPerLine = 9; })},
        {"unknown method", with(rows.record, [&](GUI_BITMAP& b) { b.method = &unknown; })},
        {"stream one pixel short", rle(stream, 5, 3)},
        {"stream cut inside a run", with(rle(stream, 5, 2), [](GUI_BITMAP& b) { b.dataSize = 15; })},
        {"stream cut inside a literal", with(rle(stream, 5, 2), [](GUI_BITMAP& b) { b.dataSize = 12; })},
        {"stream cut after a zero byte", with(rle(stream, 5, 2), [](GUI_BITMAP& b) { b.dataSize = 4; })},
        {"empty stream", with(rle(stream, 5, 2), [](GUI_BITMAP& b) { b.dataSize = 0; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(bitmapIsDrawable(c.record));
        GUI_DrawBitmap(&c.record, 0, 0);
        expectUntouched();
    }
    // the complete versions of the same records do draw
    EXPECT_TRUE(bitmapIsDrawable(rows.record));
    EXPECT_TRUE(bitmapIsDrawable(rle(stream, 5, 2)));
    GUI_DrawBitmap(nullptr, 0, 0);
    expectUntouched();
}

// Raised: light on the top and left slopes, dark on the bottom and right; pressed: the reverse.
TEST_F(GuiBitmapTest, ButtonFacesAreBevelledOppositeWays) {
    auto brightness = [](const GUI_BITMAP& b, int x, int y) {
        return static_cast<const uint16_t*>(b.data)[y * BUTTON_PICTURE_SIZE + x] >> 11;
    };
    for (const GUI_BITMAP* b : {&buttonUpPicture, &buttonDownPicture}) {
        EXPECT_EQ(b->XSize, 64);
        EXPECT_EQ(b->YSize, 64);
        EXPECT_EQ(b->BytesPerLine, 128);
        EXPECT_TRUE(bitmapIsDrawable(*b));
    }
    const int face = brightness(buttonUpPicture, 32, 32);
    EXPECT_GT(brightness(buttonUpPicture, 32, 1), face);
    EXPECT_GT(brightness(buttonUpPicture, 1, 32), face);
    EXPECT_LT(brightness(buttonUpPicture, 32, 62), face);
    EXPECT_LT(brightness(buttonUpPicture, 62, 32), face);
    for (int i = 2; i < 62; ++i) { // away from the corners, where the slopes meet
        EXPECT_EQ(brightness(buttonDownPicture, i, 1), brightness(buttonUpPicture, i, 62));
        EXPECT_EQ(brightness(buttonDownPicture, 62, i), brightness(buttonUpPicture, 1, i));
    }
    EXPECT_NE(std::memcmp(buttonUpPicture.data, buttonDownPicture.data, 64 * 64 * 2), 0);
}

} // namespace
