// BMP files in the graphics library: every picture form it takes, pixel for pixel; clipping;
// files that are cut short or lie in their headers draw nothing; the screen written as a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/gui/bmp_file.h"
#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"
#include "tests/unit/screen_compare.h"

namespace {

constexpr uint16_t GROUND = 0x4208;
using Bytes = std::vector<uint8_t>;
using Image = std::vector<std::vector<uint16_t>>; // display indexes, top row first; GROUND = untouched

// Colours as the file stores them (0xRRGGBB read as blue, green, red bytes) and their indexes.
struct Swatch {
    uint32_t rgb;
    uint16_t index;
};
constexpr Swatch RED{0xFF0000, 0xF800}, GREEN{0x00FF00, 0x07E0}, BLUE{0x0000FF, 0x001F},
    WHITE{0xFFFFFF, 0xFFFF}, GREY{0x808080, 0x8410}, BLACK{0x000000, 0x0000};

void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8 & 0xFF;
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// A whole file: headers, palette (colours used = its length), then `pixels` as given.
Bytes makeBmp(int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
              const std::vector<Swatch>& palette, const Bytes& pixels) {
    const uint32_t offset = 54 + 4 * static_cast<uint32_t>(palette.size());
    Bytes b(offset);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, offset + static_cast<uint32_t>(pixels.size()));
    put32(b, 10, offset);
    put32(b, 14, 40);
    put32(b, 18, static_cast<uint32_t>(width));
    put32(b, 22, static_cast<uint32_t>(height));
    put16(b, 26, 1);
    put16(b, 28, bpp);
    put32(b, 30, compression);
    put32(b, 46, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); ++i) {
        b[54 + 4 * i] = palette[i].rgb & 0xFF;
        b[55 + 4 * i] = palette[i].rgb >> 8 & 0xFF;
        b[56 + 4 * i] = palette[i].rgb >> 16 & 0xFF;
    }
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

using test_screen::at;

class GuiBmpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        guiResetContext();
        test_screen::fill(GROUND);
    }

    // The image at (x, y) where it lies on screen and in `clip`; GROUND everywhere else.
    static void expectScreen(const Image& image, int x, int y, GUI_RECT clip = {0, 0, 799, 479}) {
        EXPECT_TRUE(test_screen::matches(
            test_screen::placed(image, x, y, GROUND, {clip.x0, clip.y0, clip.x1, clip.y1})));
    }
    static void expectUntouched() { expectScreen({{GROUND}}, 0, 0); }
};

// One 3 x 2 picture in every uncompressed form; file rows are bottom row first unless top-down.
//   top:    RED   GREEN BLUE
//   bottom: WHITE GREY  BLACK
const Image PICTURE = {{RED.index, GREEN.index, BLUE.index}, {WHITE.index, GREY.index, BLACK.index}};

struct Form {
    const char* name;
    int32_t height;
    uint16_t bpp;
    std::vector<Swatch> palette;
    Bytes pixels;
};

const std::vector<Form> FORMS = {
    // 1 bit per pixel holds only two colours: its own test follows.
    {"4 bpp", 2, 4, {RED, GREEN, BLUE, WHITE, GREY, BLACK}, {0x34, 0x50, 0, 0, /* top */ 0x01, 0x20, 0, 0}},
    {"8 bpp", 2, 8, {BLACK, GREY, WHITE, BLUE, GREEN, RED}, {2, 1, 0, 0, /* top */ 5, 4, 3, 0}},
    {"8 bpp top-down", -2, 8, {BLACK, GREY, WHITE, BLUE, GREEN, RED}, {5, 4, 3, 0, /* bottom */ 2, 1, 0, 0}},
    {"24 bpp", 2, 24, {}, {0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80,
                           0,    0,    0,    0,    0,    0, // bottom, padded to 12 bytes
                           0,    0,    0xFF, 0,    0xFF, 0,
                           0xFF, 0,    0,    0,    0,    0}},
    {"24 bpp top-down", -2, 24, {}, {0,    0,    0xFF, 0,    0xFF, 0,    0xFF, 0, 0, 0, 0, 0,
                                     0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x80, 0,    0, 0, 0, 0, 0}},
    {"32 bpp", 2, 32, {}, {0xFF, 0xFF, 0xFF, 0x11, 0x80, 0x80, 0x80, 0x22, 0,    0, 0, 0x33,
                           0,    0,    0xFF, 0,    0,    0xFF, 0,    0,    0xFF, 0, 0, 0}},
};

TEST_F(GuiBmpTest, UncompressedFormsDrawPixelForPixel) {
    for (const Form& form : FORMS) {
        SCOPED_TRACE(form.name);
        SetUp();
        const Bytes file = makeBmp(3, form.height, form.bpp, 0, form.palette, form.pixels);
        EXPECT_EQ(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 10, 20), 0);
        expectScreen(PICTURE, 10, 20);
    }
}

TEST_F(GuiBmpTest, OneBitPixelsTakeBitsFromTheTop) {
    // 10 x 2 across a byte boundary: bit 7 of the first byte is the left pixel.
    const Bytes file = makeBmp(10, 2, 1, 0, {BLUE, WHITE},
                               {0b10000000, 0b01000000, 0, 0, /* top */ 0b01010101, 0b10000000, 0, 0});
    ASSERT_EQ(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 0, 0), 0);
    const uint16_t b = BLUE.index, w = WHITE.index;
    expectScreen({{b, w, b, w, b, w, b, w, w, b}, {w, b, b, b, b, b, b, b, b, w}}, 0, 0);
}

TEST_F(GuiBmpTest, ClippedToScreenAndClipRectangle) {
    const Bytes file = makeBmp(3, 2, 24, 0, {}, FORMS[3].pixels);
    ASSERT_EQ(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), -1, 478), 0);
    expectScreen(PICTURE, -1, 478);

    SetUp();
    const GUI_RECT clip{11, 0, 799, 20};
    GUI_SetClipRect(&clip);
    ASSERT_EQ(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 10, 20), 0);
    expectScreen(PICTURE, 10, 20, clip);

    SetUp();
    ASSERT_EQ(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 800, -2), 0);
    expectUntouched();
}

TEST_F(GuiBmpTest, PaletteIndexPastThePaletteLeavesThePixel) {
    const Bytes file = makeBmp(3, 1, 8, 0, {RED, GREEN}, {0, 7, 1, 0});
    ASSERT_EQ(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 0, 0), 0);
    expectScreen({{RED.index, GROUND, GREEN.index}}, 0, 0);
}

// Run-length pictures, 6 x 3, bottom row first. Pixels the stream skips keep the screen.
TEST_F(GuiBmpTest, RunLength8WithRunsAbsoluteBlocksAndDelta) {
    const Bytes stream = {
        4, 1,             // bottom row: 4 x GREY
        0, 0,             // end of line
        0, 3, 2, 3, 4, 0, // absolute 3 (WHITE BLUE GREEN) and its pad byte
        0, 2, 1, 1,       // delta: one right, one up
        9, 5,             // run past the right edge: RED at column 4 and 5 only
        0, 1,             // end of bitmap
    };
    const Bytes file = makeBmp(6, 3, 8, 1, {BLACK, GREY, WHITE, BLUE, GREEN, RED}, stream);
    ASSERT_EQ(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 5, 5), 0);
    const uint16_t g = GROUND, r = RED.index;
    expectScreen({{g, g, g, g, r, r},
                  {WHITE.index, BLUE.index, GREEN.index, g, g, g},
                  {GREY.index, GREY.index, GREY.index, GREY.index, g, g}},
                 5, 5);
}

TEST_F(GuiBmpTest, RunLength4WithAlternatingRunsAbsoluteBlocksAndDelta) {
    const Bytes stream = {
        5, 0x12,             // GREY WHITE GREY WHITE GREY
        0, 0,                // end of line
        0, 2,    2,    0,    // delta: two right, no rows
        0, 3,    0x34, 0x50, // absolute 3 nibbles (BLUE GREEN RED), 2 bytes: already word sized
        0, 0,    0,    5,    0x53, 0x12, 0x40, 0, // absolute 5: RED BLUE GREY WHITE GREEN, 3 bytes and a pad
        0, 1,
    };
    const Bytes file = makeBmp(6, 3, 4, 2, {BLACK, GREY, WHITE, BLUE, GREEN, RED}, stream);
    ASSERT_EQ(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 0, 0), 0);
    const uint16_t g = GROUND;
    expectScreen({{RED.index, BLUE.index, GREY.index, WHITE.index, GREEN.index, g},
                  {g, g, BLUE.index, GREEN.index, RED.index, g},
                  {GREY.index, WHITE.index, GREY.index, WHITE.index, GREY.index, g}},
                 0, 0);
}

// Changes to a good file that must leave the screen alone and return non-zero.
struct Hostile {
    const char* name;
    size_t at; // byte changed, 32 bits little-endian (16 with `narrow`)
    uint32_t value;
    bool narrow = false;
};

TEST_F(GuiBmpTest, FilesThatLieOrFallShortDrawNothing) {
    const Bytes good = makeBmp(3, 2, 8, 0, {BLACK, GREY, WHITE, BLUE, GREEN, RED}, FORMS[1].pixels);
    const std::vector<Hostile> cases = {
        {"magic", 0, 'B' | 'A' << 8, true},
        {"info header of 12 bytes", 14, 12},
        {"info header past the end", 14, 0xFFFFFFF0},
        {"width 0", 18, 0},
        {"negative width", 18, 0xFFFFFFFD},
        {"height 0", 22, 0},
        {"huge height", 22, 0x7FFFFFFF},
        {"most negative height", 22, 0x80000000},
        {"two planes", 26, 2, true},
        {"16 bpp", 28, 16, true},
        {"2 bpp", 28, 2, true},
        {"bit fields", 30, 3},
        {"RLE4 at 8 bpp", 30, 2},
        {"unknown compression", 30, 7},
        {"pixels past the end", 10, 0xFFFFFFFF},
        {"pixels offset one row late", 10, 54 + 24 + 5},
    };
    for (const Hostile& h : cases) {
        SCOPED_TRACE(h.name);
        Bytes file = good;
        h.narrow ? put16(file, h.at, h.value) : put32(file, h.at, h.value);
        EXPECT_NE(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 0, 0), 0);
        expectUntouched();
    }
    // Every cut of the file, and a 4-bit file whose palette is missing.
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_NE(GUI_BMP_Draw(good.data(), static_cast<uint32_t>(cut), 0, 0), 0) << cut;
    Bytes noPalette = makeBmp(3, 2, 4, 0, {}, FORMS[0].pixels);
    put32(noPalette, 46, 16);
    EXPECT_NE(GUI_BMP_Draw(noPalette.data(), static_cast<uint32_t>(noPalette.size()), 0, 0), 0);
    EXPECT_NE(GUI_BMP_Draw(nullptr, 100, 0, 0), 0);
    expectUntouched();
}

TEST_F(GuiBmpTest, RunLengthStreamsThatFallShortDrawNothing) {
    const std::vector<std::pair<const char*, Bytes>> streams = {
        {"no end of bitmap", {4, 1, 0, 0}},
        {"absolute block cut", {0, 5, 1, 2, 3}},
        {"absolute pad byte missing", {0, 3, 1, 2, 3}},
        {"delta cut", {2, 1, 0, 2, 1}},
        {"run cut", {2, 1, 3}},
    };
    for (const auto& [name, stream] : streams) {
        SCOPED_TRACE(name);
        const Bytes file = makeBmp(6, 3, 8, 1, {BLACK, GREY, WHITE}, stream);
        EXPECT_NE(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 0, 0), 0);
        expectUntouched();
    }
    // Rows ended past the last one finish the picture without an end-of-bitmap marker.
    const Bytes file = makeBmp(2, 2, 8, 1, {BLACK, GREY}, {2, 1, 0, 0, 0, 2, 0, 5});
    EXPECT_EQ(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 0, 0), 0);
    expectScreen({{GROUND, GROUND}, {GREY.index, GREY.index}}, 0, 0);
}

void collect(uint8_t byte, void* context) {
    static_cast<Bytes*>(context)->push_back(byte);
}

TEST_F(GuiBmpTest, ScreenFileHeaderIsExact) {
    Bytes file;
    GUI_BMP_Serialize(collect, &file);
    ASSERT_EQ(file.size(), 768054u);
    EXPECT_EQ(BMP_SCREEN_FILE_SIZE, 768054u);
    const Bytes header = {'B', 'M', 0x36, 0xB8, 0x0B, 0,    0, 0, 0,    0,    54, 0, 0, 0, // file header
                          40,  0,   0,    0,    0x20, 0x03, 0, 0, 0xE0, 0x01, 0,  0, 1, 0, 16, 0, 0, 0, 0, 0,
                          0,   0,   0,    0,    0,    0,    0, 0, 0,    0,    0,  0, 0, 0, 0,  0, 0, 0, 0, 0};
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 54), header);
}

// Pixels go out bottom row first as 5-bit fields rounded from the 8-bit channels.
TEST_F(GuiBmpTest, ScreenFilePixelsAreRoundedToFifteenBits) {
    struct Probe {
        int x, y;
        uint16_t index;
        uint16_t word; // red 14-10, green 9-5, blue 4-0
    };
    // 0x0841: red 1 -> 8, green 2 -> 8, blue 1 -> 8; (8 * 31 + 127) / 255 = 1 for each.
    // 0x8410: red 16 -> 131 -> 16, green 32 -> 129 -> 16, blue 16 -> 131 -> 16.
    // 0x0020: green 1 -> 4 -> (124 + 127) / 255 = 0, so the lowest green step vanishes.
    const std::vector<Probe> probes = {
        {0, 479, 0xFFFF, 0x7FFF}, {799, 479, 0xF800, 0x7C00}, {0, 0, 0x07E0, 0x03E0},
        {799, 0, 0x001F, 0x001F}, {400, 240, 0x0841, 0x0421}, {1, 1, 0x8410, 0x4210},
        {2, 1, 0x0020, 0x0000},   {3, 1, 0x0040, 0x0020},
    };
    std::fill(vram, vram + LCD_PIXELS, 0);
    for (const Probe& p : probes)
        vram[p.y * LCD_WIDTH + p.x] = p.index;
    Bytes file;
    GUI_BMP_Serialize(collect, &file);
    ASSERT_EQ(file.size(), 768054u);
    // Every pixel of the file: black (0) except the probes.
    Bytes want(file.begin(), file.begin() + 54);
    want.resize(file.size());
    for (const Probe& p : probes) {
        const size_t offset = 54 + (479u - p.y) * 1600u + 2u * p.x;
        want[offset] = p.word & 0xFF;
        want[offset + 1] = p.word >> 8;
    }
    for (size_t i = 54; i < file.size(); ++i)
        if (file[i] != want[i]) {
            ADD_FAILURE() << "byte " << i << " is " << int{file[i]} << ", want " << int{want[i]};
            break;
        }
}

// The written file read back: 16 bits per pixel is not a picture form the reader takes, so the
// round trip goes through a 24-bit copy widened from the 5-bit fields.
TEST_F(GuiBmpTest, ScreenFileRoundTripsThroughTheReader) {
    test_screen::pattern(16);
    const test_screen::Picture before = test_screen::snapshot();
    Bytes file;
    GUI_BMP_Serialize(collect, &file);
    EXPECT_NE(GUI_BMP_Draw(file.data(), static_cast<uint32_t>(file.size()), 0, 0), 0);
    EXPECT_TRUE(test_screen::matches(before));

    Bytes wide;
    wide.reserve(size_t{LCD_PIXELS} * 3);
    for (size_t i = 54; i < file.size(); i += 2) {
        const uint32_t w = file[i] | file[i + 1] << 8;
        for (uint32_t field : {w & 0x1F, w >> 5 & 0x1F, w >> 10 & 0x1F})
            wide.push_back(field * 255 / 31);
    }
    const Bytes copy = makeBmp(LCD_WIDTH, LCD_HEIGHT, 24, 0, {}, wide);
    test_screen::fill(0);
    ASSERT_EQ(GUI_BMP_Draw(copy.data(), static_cast<uint32_t>(copy.size()), 0, 0), 0);
    EXPECT_TRUE(test_screen::matches([&](int x, int y) -> uint16_t {
        const GUI_COLOR c = LCD_L0_Index2Color(before[y * LCD_WIDTH + x]);
        const auto five = [](uint32_t v) { return (v * 31 + 127) / 255 * 255 / 31; };
        return LCD_L0_Color2Index(five(c & 0xFF) | five(c >> 8 & 0xFF) << 8 | five(c >> 16) << 16);
    }));
}

} // namespace
