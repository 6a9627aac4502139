// Stored bitmaps on the frame buffer, pixel for pixel: each record type drawn whole, run-length
// packets across row ends, clipping with the library's rectangle lent and given back, keys,
// bands of rows and columns, numbers that name nothing, records that do not fit the image, and
// positions anywhere in the int range. Images are written into the buffer by hand here.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/core/interpreter.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/gui/gui.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/resources/image_format.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/screen_compare.h"

namespace {

using namespace image_format;

constexpr uint16_t GROUND = 0x4208;
constexpr uint16_t MAGENTA = 0xF81F; // the transparent bitmap's own key
constexpr uint16_t BLACK = 0x0000;

// Pixel rows, top first.
using Image = std::vector<std::vector<uint16_t>>;
using Screen = test_screen::Picture;

// Distinct pixels that never equal the ground.
Image pattern(int width, int height, uint16_t seed) {
    Image image(height, std::vector<uint16_t>(width));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            uint16_t v = static_cast<uint16_t>(seed + r * 0x0123 + c * 0x0011);
            image[r][c] = v == GROUND || v == MAGENTA || v == BLACK ? 0x1234 : v;
        }
    return image;
}

std::vector<uint8_t> rowsLe(const Image& image) {
    std::vector<uint8_t> bytes;
    for (const auto& row : image)
        for (uint16_t v : row) {
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    return bytes;
}

// A run-length stream built packet by packet, with the pixels it stands for beside it.
struct Rle {
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> pixels;

    Rle& run(uint8_t count, uint16_t index) {
        bytes.insert(bytes.end(), {count, static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)});
        pixels.insert(pixels.end(), count, index);
        return *this;
    }
    // 256 indexes are written with the count byte 0.
    Rle& literal(const std::vector<uint16_t>& indexes) {
        bytes.push_back(0);
        bytes.push_back(static_cast<uint8_t>(indexes.size()));
        for (uint16_t v : indexes) {
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
        pixels.insert(pixels.end(), indexes.begin(), indexes.end());
        return *this;
    }
    Image image(int width) const {
        Image rows;
        for (size_t i = 0; i < pixels.size(); i += width)
            rows.emplace_back(pixels.begin() + i, pixels.begin() + i + width);
        return rows;
    }
};

std::vector<uint16_t> ramp(int count, uint16_t first) {
    std::vector<uint16_t> v;
    for (int i = 0; i < count; ++i)
        v.push_back(static_cast<uint16_t>(first + 3 * i));
    return v;
}

// 20 x 30: a run across the first row end, a literal block of 256 over many rows, the longest
// run, and a last run that ends exactly on the last pixel.
const Rle COMPRESSED = Rle{}
                           .run(25, 0x07E0)
                           .literal({0x1111, 0x2222, 0x3333})
                           .literal(ramp(256, 0x0100))
                           .run(255, 0x001F)
                           .run(61, 0xF800);

// A transparent bitmap with its own key in a diagonal and black in its last column.
Image transparentImage() {
    Image image = pattern(12, 9, 0x5000);
    for (int r = 0; r < 9; ++r) {
        image[r][r] = MAGENTA;
        image[r][11] = BLACK;
    }
    return image;
}

// An uncompressed bitmap with black (index 0) in every fifth pixel.
Image blackDottedImage() {
    Image image = pattern(16, 64, 0x2000);
    for (int r = 0; r < 64; ++r)
        for (int c = r % 5; c < 16; c += 5)
            image[r][c] = BLACK;
    return image;
}

struct StoredBitmap {
    uint8_t type;
    uint16_t xSize, ySize;
    std::vector<uint8_t> pixels;
    uint16_t key = 0;
    // Fields a hostile image may get wrong.
    std::optional<uint16_t> bytesPerLine, bitsPerPixel;
    std::optional<uint32_t> pixelsAt, recordAt;
};

StoredBitmap uncompressed(const Image& image) {
    return {RECORD_BITMAP, uint16_t(image[0].size()), uint16_t(image.size()), rowsLe(image)};
}
StoredBitmap transparent(const Image& image, uint16_t key) {
    StoredBitmap stored{RECORD_TRANSPARENT_BITMAP, uint16_t(image[0].size()), uint16_t(image.size()),
                        rowsLe(image)};
    stored.key = key;
    return stored;
}
StoredBitmap compressed(const Rle& rle, uint16_t width, uint16_t height = 0) {
    return {RECORD_COMPRESSED_BITMAP, width, height ? height : uint16_t(rle.pixels.size() / width),
            rle.bytes};
}
StoredBitmap blank() {
    return {RECORD_BLANK, 0, 0, {}};
}

struct Layout {
    std::optional<uint32_t> imageSize; // default: up to the last record
    std::optional<uint32_t> recordsAt; // default: right after the directory
};

// Writes an image into ExtMemBuffer: an empty macro table as record 0, then bitmap n as record n,
// each record followed by its pixels, and runs the relocation pass.
void writeImage(const std::vector<StoredBitmap>& bitmaps, Layout layout = {}) {
    std::memset(ExtMemBuffer, 0, ExtMemSize);
    const uint32_t count = static_cast<uint32_t>(bitmaps.size() + 1);
    const uint32_t directoryEnd = DIRECTORY_AT + count * ENTRY_SIZE;
    uint8_t* entry = ExtMemBuffer + DIRECTORY_AT;
    entry[ENTRY_TYPE] = RECORD_MACRO_TABLE;
    writeLe32(entry + ENTRY_DATA, directoryEnd);
    uint32_t at = layout.recordsAt.value_or(directoryEnd);
    for (const StoredBitmap& b : bitmaps) {
        entry += ENTRY_SIZE;
        entry[ENTRY_TYPE] = b.type;
        const uint32_t size = b.type == RECORD_BLANK ? 0 : BITMAP_RECORD_SIZE + uint32_t(b.pixels.size());
        writeLe32(entry + ENTRY_DATA, b.recordAt.value_or(at));
        writeLe32(entry + ENTRY_SIZE_FIELD, size);
        if (size == 0) continue;
        uint8_t* record = ExtMemBuffer + at;
        writeLe16(record + BITMAP_X_SIZE, b.xSize);
        writeLe16(record + BITMAP_Y_SIZE, b.ySize);
        writeLe16(record + BITMAP_BYTES_PER_LINE, b.bytesPerLine.value_or(uint16_t(2 * b.xSize)));
        writeLe16(record + BITMAP_BITS_PER_PIXEL, b.bitsPerPixel.value_or(16));
        writeLe32(record + BITMAP_PIXELS, b.pixelsAt.value_or(at + BITMAP_RECORD_SIZE));
        writeLe32(record + BITMAP_PALETTE, b.key);
        std::memcpy(record + BITMAP_RECORD_SIZE, b.pixels.data(), b.pixels.size());
        at += size;
    }
    writeLe16(ExtMemBuffer, MAGIC);
    writeLe16(ExtMemBuffer + HEADER_COUNT, static_cast<uint16_t>(count));
    writeLe32(ExtMemBuffer + HEADER_IMAGE_SIZE, layout.imageSize.value_or(at));
    ZQ_Fixup_ExtMem();
}

// Where an image should show: its pixel (0, 0) at (x, y); only bitmap columns c0..c1 - 1 and
// rows r0..r1 - 1, only screen pixels inside `clip`, never pixels equal to the key.
struct Placement {
    int64_t x, y;
    int64_t c0 = 0, r0 = 0, c1 = INT64_MAX, r1 = INT64_MAX;
    GUI_RECT clip{0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1};
    std::optional<uint16_t> key;
};

Screen ground() {
    return Screen(LCD_PIXELS, GROUND);
}

void paint(Screen& screen, const Image& image, const Placement& p) {
    for (int64_t r = 0; r < int64_t(image.size()); ++r)
        for (int64_t c = 0; c < int64_t(image[r].size()); ++c) {
            const int64_t sx = p.x + c, sy = p.y + r;
            const uint16_t v = image[r][c];
            if (c < p.c0 || c >= p.c1 || r < p.r0 || r >= p.r1) continue;
            if (sx < 0 || sx >= LCD_WIDTH || sy < 0 || sy >= LCD_HEIGHT) continue;
            if (sx < p.clip.x0 || sx > p.clip.x1 || sy < p.clip.y0 || sy > p.clip.y1) continue;
            if (p.key && v == *p.key) continue;
            screen[sy * LCD_WIDTH + sx] = v;
        }
}

Screen painted(const Image& image, const Placement& p) {
    Screen screen = ground();
    paint(screen, image, p);
    return screen;
}

void expectScreen(const Screen& want, const std::string& what) {
    EXPECT_TRUE(test_screen::matches(want)) << what;
}

// Bitmap numbers of the standard image.
constexpr int PLAIN = 1;       // 16 x 64 uncompressed, black in every fifth pixel
constexpr int PACKED = 2;      // 20 x 30 compressed
constexpr int KEYED = 3;       // 12 x 9 transparent, key MAGENTA
constexpr int BLANK = 4;       // a blank record
constexpr int IMAGE_COUNT = 5; // N, counting the macro table

// The controller after start-up, the standard image in RAM, the screen one colour.
class BitmapDrawingTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig;
    const Image plain = blackDottedImage();
    const Image packed = COMPRESSED.image(20);
    const Image keyed = transparentImage();

    void SetUp() override {
        test_screen::fill(GROUND);
        writeImage({uncompressed(plain), compressed(COMPRESSED, 20), transparent(keyed, MAGENTA), blank()});
    }

    const Image& imageOf(int n) const { return n == PLAIN ? plain : n == PACKED ? packed : keyed; }

    unsigned command(const std::string& text) {
        std::vector<char> line(text.begin(), text.end());
        line.push_back(0);
        return parse_command(line.data());
    }
    std::string received() { return rig.received(); }
};

// ---------------------------------------------------------------- whole bitmaps

// "xi" adds the origin; the transparent bitmap keeps the screen under its own key only.
TEST_F(BitmapDrawingTest, EachTypeDrawnWhole) {
    struct Case {
        int n, x, y, originX, originY;
    };
    for (const Case& c : {Case{PLAIN, 0, 0, 0, 0}, Case{PLAIN, 300, 200, 5, -7}, Case{PACKED, 0, 0, 0, 0},
                          Case{PACKED, 41, 17, 100, 3}, Case{KEYED, 0, 0, 0, 0}, Case{KEYED, 9, 8, 60, 70}}) {
        test_screen::fill(GROUND);
        Origin_X = c.originX;
        Origin_Y = c.originY;
        const std::string line =
            "xi " + std::to_string(c.n) + " " + std::to_string(c.x) + " " + std::to_string(c.y);
        EXPECT_EQ(command(line), RESULT_OK) << line;
        Placement p{c.x + c.originX, c.y + c.originY};
        if (c.n == KEYED) p.key = MAGENTA;
        expectScreen(painted(imageOf(c.n), p), line);
    }
}

// The run-length bitmap's packets, checked where they cross rows: the 25-pixel run fills row 0
// and five pixels of row 1; the 256-pixel literal block ends in row 14.
TEST_F(BitmapDrawingTest, CompressedPacketsContinueOnTheNextRow) {
    ASSERT_EQ(packed.size(), 30u);
    EXPECT_EQ(ZQ_DrawCompressedBitmap(ZQ_GetExtBitmap(PACKED), 0, 0), 1u);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(vram[x], 0x07E0) << x;
    EXPECT_EQ(vram[LCD_WIDTH + 4], 0x07E0);
    EXPECT_EQ(vram[LCD_WIDTH + 5], 0x1111);
    EXPECT_EQ(vram[LCD_WIDTH + 8], 0x0100);                // first index of the 256 block
    EXPECT_EQ(vram[14 * LCD_WIDTH + 3], 0x0100 + 3 * 255); // its last: pixel 28 + 255 = 283
    EXPECT_EQ(vram[14 * LCD_WIDTH + 4], 0x001F);
    EXPECT_EQ(vram[29 * LCD_WIDTH + 19], 0xF800);
    EXPECT_EQ(vram[30 * LCD_WIDTH], GROUND);
    expectScreen(painted(packed, {0, 0}), "whole");
}

// Uncompressed and compressed bitmaps go through the library (its clip rectangle and XOR mode
// apply); the transparent one is copied past both.
TEST_F(BitmapDrawingTest, LibraryStateAppliesOnlyToTheLibraryTypes) {
    const GUI_RECT clip{4, 3, 12, 20};
    GUI_SetClipRect(&clip);
    EXPECT_EQ(ZQ_DrawBitmap(ZQ_GetExtBitmap(PLAIN), 0, 0), 1u);
    EXPECT_EQ(ZQ_DrawBitmap(ZQ_GetExtBitmap(KEYED), 100, 0), 1u);
    Screen want = painted(plain, {0, 0, 0, 0, INT64_MAX, INT64_MAX, clip});
    paint(want, keyed, {100, 0, 0, 0, INT64_MAX, INT64_MAX, {0, 0, 799, 479}, MAGENTA});
    expectScreen(want, "clip");

    GUI_SetClipRect(nullptr);
    test_screen::fill(GROUND);
    GUI_SetDrawMode(GUI_DRAWMODE_XOR);
    ZQ_DrawBitmap(ZQ_GetExtBitmap(PACKED), 0, 0);
    ZQ_DrawBitmap(ZQ_GetExtBitmap(KEYED), 100, 0);
    for (int r = 0; r < 30; ++r)
        for (int c = 0; c < 20; ++c)
            ASSERT_EQ(vram[r * LCD_WIDTH + c], uint16_t(GROUND ^ packed[r][c])) << c << "," << r;
    EXPECT_EQ(vram[100 + 1], keyed[0][1]);
}

TEST_F(BitmapDrawingTest, WaitingVariantDrawsTheSame) {
    EXPECT_EQ(ZQ_DrawBitmapW(nullptr, 0, 0), 0u);
    EXPECT_EQ(ZQ_DrawBitmapW(ZQ_GetExtBitmap(PACKED), 700, 460), 1u);
    expectScreen(painted(packed, {700, 460}), "waiting");
}

// ---------------------------------------------------------------- keys

TEST_F(BitmapDrawingTest, KeyedCommandUsesItsOwnKey) {
    struct Case {
        const char* line;
        int n;
        uint16_t key;
    };
    // The third case's key is a pixel of the bitmap.
    ASSERT_EQ(keyed[1][0], 0x5123);
    for (const Case& c : {Case{"xit 1 10 20 0", PLAIN, BLACK},       // black dots leave the ground
                          Case{"xit 3 10 20 0", KEYED, BLACK},       // its own key is drawn now
                          Case{"xit 3 10 20 AB5123", KEYED, 0x5123}, // low 16 bits only
                          Case{"xit 3 10 20 F81F", KEYED, MAGENTA}}) {
        test_screen::fill(GROUND);
        EXPECT_EQ(command(c.line), RESULT_OK) << c.line;
        expectScreen(painted(imageOf(c.n), {10, 20, 0, 0, INT64_MAX, INT64_MAX, {0, 0, 799, 479}, c.key}),
                     c.line);
    }
    test_screen::fill(GROUND);
    EXPECT_EQ(command("xit 2 10 20 0"), RESULT_ERROR);
    expectScreen(ground(), "compressed");
}

// ---------------------------------------------------------------- clipped drawing

TEST_F(BitmapDrawingTest, ClippedCommand) {
    const GUI_RECT before{5, 5, 700, 400};
    struct Case {
        int n, x, y;
        GUI_RECT rect;
        GUI_RECT expectClip; // what the drawing is limited to; x0 > x1 draws nothing
    };
    const Case cases[] = {
        // a 10 x 10 window inside each bitmap
        {PLAIN, 100, 100, {103, 110, 112, 119}, {103, 110, 112, 119}},
        {PACKED, 100, 100, {105, 110, 114, 119}, {105, 110, 114, 119}}, // a 255-run goes on below it
        {KEYED, 100, 100, {101, 102, 110, 111}, {101, 102, 110, 111}},
        // the lent rectangle replaces the library's, which would hide this corner
        {PLAIN, 0, 0, {0, 0, 9, 9}, {0, 0, 9, 9}},
        {PACKED, 790, 470, {790, 470, 2000, 3000}, {790, 470, 799, 479}},
        // corners off the screen are limited to it for the library types
        {PLAIN, -3, -4, {-100, -100, 5, 5}, {0, 0, 5, 5}},
        // a transparent bitmap whose window starts above or left of it draws nothing
        {KEYED, 100, 100, {99, 100, 110, 111}, {1, 1, 0, 0}},
        {KEYED, 100, 100, {100, 99, 110, 111}, {1, 1, 0, 0}},
        {KEYED, 100, 100, {100, 100, 99, 111}, {1, 1, 0, 0}},
        // the corners in the wrong order hide everything
        {PACKED, 100, 100, {110, 110, 105, 120}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        test_screen::fill(GROUND);
        GUI_SetClipRect(&before);
        char line[128];
        std::snprintf(line, sizeof line, "xic %d %d %d %d %d %d %d", c.n, c.x, c.y, c.rect.x0, c.rect.y0,
                      c.rect.x1, c.rect.y1);
        EXPECT_EQ(command(line), RESULT_OK) << line;
        Placement p{c.x, c.y, 0, 0, INT64_MAX, INT64_MAX, c.expectClip};
        if (c.n == KEYED) p.key = MAGENTA;
        expectScreen(painted(imageOf(c.n), p), line);
        const GUI_RECT after = GUI_GetClipRect();
        EXPECT_TRUE(after.x0 == before.x0 && after.y0 == before.y0 && after.x1 == before.x1 &&
                    after.y1 == before.y1)
            << line;
    }
}

TEST_F(BitmapDrawingTest, ClippedCommandOffsetsTheCornersByTheOrigin) {
    Origin_X = 50;
    Origin_Y = 60;
    for (int n : {PLAIN, KEYED}) {
        test_screen::fill(GROUND);
        const std::string line = "xic " + std::to_string(n) + " 0 0 2 3 6 7";
        EXPECT_EQ(command(line), RESULT_OK);
        Placement p{50, 60, 0, 0, INT64_MAX, INT64_MAX, {52, 63, 56, 67}};
        if (n == KEYED) p.key = MAGENTA;
        expectScreen(painted(imageOf(n), p), line);
    }
}

// ---------------------------------------------------------------- windows

TEST_F(BitmapDrawingTest, WindowCommand) {
    struct Case {
        const char* line;
        int64_t x, y;           // where bitmap column c0, row r0 goes
        int64_t c0, r0, c1, r1; // the bitmap part that may show
        unsigned result;
    };
    const Case cases[] = {
        {"xio 1 30 100 0 10 0", 30, 100, 0, 0, 16, 10, RESULT_OK},
        {"xio 1 30 100 0 10 60", 30, 100, 0, 60, 16, 64, RESULT_ERROR},
        {"xio 1 30 100 0 4 60", 30, 100, 0, 60, 16, 64, RESULT_OK},
        {"xio 1 30 100 0 0 5", 30, 100, 0, 0, 0, 0, RESULT_OK},
        {"xio 1 30 100 1 5 3", 30, 100, 3, 0, 8, 64, RESULT_OK},
        {"xio 1 30 100 7 5 14", 30, 100, 14, 0, 16, 64, RESULT_ERROR},
        {"xio 1 30 100 1 5 16", 30, 100, 0, 0, 0, 0, RESULT_ERROR},
        // a band reaching the screen's far edge is cut one short of it
        {"xio 1 30 450 0 40 0", 30, 450, 0, 0, 16, 29, RESULT_OK},
        {"xio 1 790 100 1 12 0", 790, 100, 0, 0, 9, 64, RESULT_OK},
        // the window clipped by the other edges of the screen
        {"xio 1 795 -10 0 30 2", 795, -10, 0, 2, 5, 32, RESULT_OK},
        {"xio 1 -5 440 1 8 2", -5, 440, 2, 0, 10, 40, RESULT_OK},
        // every pixel of a transparent bitmap, its key too
        {"xio 3 0 0 0 9 0", 0, 0, 0, 0, 12, 9, RESULT_OK},
        // negative starts and counts draw nothing
        {"xio 1 30 100 0 10 -1", 0, 0, 0, 0, 0, 0, RESULT_ERROR},
        {"xio 1 30 100 0 -10 0", 0, 0, 0, 0, 0, 0, RESULT_ERROR},
        {"xio 1 30 100 1 -2147483648 -2147483648", 0, 0, 0, 0, 0, 0, RESULT_ERROR},
        // huge counts are cut by the screen, then by the bitmap
        {"xio 1 30 100 0 2147483647 2147483647", 0, 0, 0, 0, 0, 0, RESULT_ERROR},
        {"xio 1 30 100 1 2147483647 0", 30, 100, 0, 0, 16, 64, RESULT_ERROR},
    };
    for (const Case& c : cases) {
        test_screen::fill(GROUND);
        EXPECT_EQ(command(c.line), c.result) << c.line;
        const Image& image = c.line[4] == '3' ? keyed : plain;
        expectScreen(painted(image, {c.x - c.c0, c.y - c.r0, c.c0, c.r0, c.c1, c.r1}), c.line);
        EXPECT_EQ(received(), "") << c.line;
    }
}

TEST_F(BitmapDrawingTest, WindowCommandOffsetsThePositionOnly) {
    Origin_X = 100;
    Origin_Y = 200;
    EXPECT_EQ(command("xio 1 5 6 0 3 20"), RESULT_OK);
    expectScreen(painted(plain, {105, 206 - 20, 0, 20, 16, 23}), "rows 20-22");
}

TEST_F(BitmapDrawingTest, WindowCommandRefusesCompressedAndMissingBitmaps) {
    EXPECT_EQ(command("xio 2 0 0 0 10 0"), RESULT_ERROR);
    EXPECT_EQ(received(), ":bitmap must be uncompressed\r:invalid bitmap\r");
    for (const char* line :
         {"xio 4 0 0 0 10 0", "xio 0 0 0 0 10 0", "xio 5 0 0 0 10 0", "xio -1 0 0 0 10 0"}) {
        EXPECT_EQ(command(line), RESULT_ERROR) << line;
        EXPECT_EQ(received(), ":invalid bitmap\r") << line;
    }
    expectScreen(ground(), "nothing drawn");
}

// ---------------------------------------------------------------- what names nothing or does not fit

TEST_F(BitmapDrawingTest, NumbersThatNameNoBitmapFail) {
    for (int n : {0, BLANK, IMAGE_COUNT, 65536 + PLAIN, -1, INT_MIN}) {
        const std::string args = std::to_string(n) + " 0 0";
        for (const std::string& line : {"xi " + args, "xit " + args + " 0", "xic " + args + " 0 0 799 479"})
            EXPECT_EQ(command(line), RESULT_ERROR) << line;
    }
    writeLe16(ExtMemBuffer, 0xFEEA); // no magic: no bitmap at all
    EXPECT_EQ(command("xi 1 0 0"), RESULT_ERROR);
    EXPECT_EQ(command("xio 1 0 0 0 1 0"), RESULT_ERROR);
    EXPECT_EQ(received(), ":invalid bitmap\r");
    expectScreen(ground(), "nothing drawn");
}

// Records that claim more than the image holds draw nothing, whichever command asks; bytes that
// lie past the image's end are never taken (here they would make a complete bitmap). Records at
// the very end of the buffer would make the address sanitizer report any read beyond it.
TEST_F(BitmapDrawingTest, RecordsThatDoNotFitDrawNothing) {
    const Image small = pattern(4, 3, 0x7000);
    const Rle stream = Rle{}.run(5, 0x1234).literal({1, 2, 3, 4, 5, 6, 7}); // 12 pixels: 4 x 3
    const uint32_t plainBytes = BITMAP_RECORD_SIZE + 24;
    const uint32_t streamBytes = BITMAP_RECORD_SIZE + uint32_t(stream.bytes.size());
    auto with = [](StoredBitmap stored, auto change) {
        change(stored);
        return stored;
    };
    struct Case {
        const char* what;
        StoredBitmap bitmap;
        Layout layout;
        unsigned drawResult; // of "xi": 1 while the record itself fits
    };
    const uint32_t endOfImage = DIRECTORY_AT + 2 * ENTRY_SIZE;
    const Case cases[] = {
        {"last row past the image", uncompressed(small), {endOfImage + plainBytes - 1}, RESULT_ERROR},
        {"last row past the buffer",
         uncompressed(small),
         {ExtMemSize, ExtMemSize - plainBytes + 1},
         RESULT_ERROR},
        {"rows padded",
         with(uncompressed(small), [](StoredBitmap& s) { s.bytesPerLine = 10; }),
         {},
         RESULT_ERROR},
        {"8 bits per pixel",
         with(transparent(small, 0), [](StoredBitmap& s) { s.bitsPerPixel = 8; }),
         {},
         RESULT_ERROR},
        {"65535 x 65535",
         with(uncompressed(small), [](StoredBitmap& s) { s.xSize = s.ySize = 65535; }),
         {},
         RESULT_ERROR},
        {"pixels beyond the capacity",
         with(uncompressed(small), [](StoredBitmap& s) { s.pixelsAt = ExtMemSize; }),
         {},
         RESULT_ERROR},
        {"record past the image",
         with(uncompressed(small), [](StoredBitmap& s) { s.recordAt = 0x10000; }),
         {},
         RESULT_ERROR},
        {"stream cut by the image", compressed(stream, 4), {endOfImage + streamBytes - 1}, RESULT_OK},
        {"stream cut by the buffer",
         compressed(stream, 4),
         {ExtMemSize, ExtMemSize - streamBytes + 1},
         RESULT_OK},
        {"stream with one pixel too few",
         compressed(Rle{}.run(5, 0x1234).literal({1, 2, 3, 4, 5, 6}), 4, 3),
         {},
         RESULT_OK},
    };
    for (const Case& c : cases) {
        StoredBitmap bitmap = c.bitmap;
        if (c.layout.recordsAt) {
            // Only what fits before the buffer's end is written.
            bitmap.pixels.resize(bitmap.pixels.size() - 1);
        }
        writeImage({bitmap}, c.layout);
        test_screen::fill(GROUND);
        EXPECT_EQ(command("xi 1 10 10"), c.drawResult) << c.what;
        command("xit 1 10 10 0");
        command("xic 1 10 10 0 0 799 479");
        command("xio 1 10 10 0 3 0");
        command("xio 1 10 10 1 3 0");
        received();
        expectScreen(ground(), c.what);
    }
}

// A record that fits still draws when written at the buffer's very end.
TEST_F(BitmapDrawingTest, RecordAtTheBufferEndDraws) {
    const Image small = pattern(4, 3, 0x7000);
    writeImage({uncompressed(small)}, {ExtMemSize, ExtMemSize - (BITMAP_RECORD_SIZE + 24)});
    EXPECT_EQ(command("xi 1 10 10"), RESULT_OK);
    expectScreen(painted(small, {10, 10}), "at the end");
}

// ---------------------------------------------------------------- anywhere on or off the screen

TEST_F(BitmapDrawingTest, PositionsAnywhereInTheIntRange) {
    const int positions[][2] = {{-5, -3},       {795, 475},      {-11, 470},         {799, 479},
                                {800, 0},       {0, 480},        {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
                                {INT_MIN, 100}, {-2147483600, 0}};
    for (const auto& pos : positions) {
        const int64_t x = pos[0], y = pos[1];
        for (int n : {PLAIN, PACKED, KEYED}) {
            test_screen::fill(GROUND);
            const std::string at = std::to_string(x) + " " + std::to_string(y);
            EXPECT_EQ(command("xi " + std::to_string(n) + " " + at), RESULT_OK) << n << " at " << at;
            Placement p{x, y};
            if (n == KEYED) p.key = MAGENTA;
            expectScreen(painted(imageOf(n), p), "xi at " + at);
        }
        test_screen::fill(GROUND);
        EXPECT_EQ(command("xit 1 " + std::to_string(x) + " " + std::to_string(y) + " 0"), RESULT_OK);
        expectScreen(painted(plain, {x, y, 0, 0, INT64_MAX, INT64_MAX, {0, 0, 799, 479}, BLACK}), "xit");
        test_screen::fill(GROUND);
        command("xio 1 " + std::to_string(x) + " " + std::to_string(y) + " 1 4 2");
        const bool cutAtRight = x + 4 > LCD_WIDTH;
        const int64_t c1 = cutAtRight ? 2 + (LCD_WIDTH - 1 - x) : 6;
        expectScreen(painted(plain, {x - 2, y, 2, 0, c1, LCD_HEIGHT - y}), "xio");
    }
}

// The origin is added without overflow: a position pushed past the int range lies off the screen.
TEST_F(BitmapDrawingTest, OriginPushesPastTheIntRange) {
    Origin_X = INT_MAX;
    Origin_Y = INT_MIN;
    for (const char* line : {"xi 1 100 100", "xi 2 100 100", "xi 3 100 100", "xit 1 100 100 0",
                             "xic 3 2147483647 100 0 0 5 5", "xio 1 100 100 0 5 0"})
        command(line);
    expectScreen(ground(), "nothing on screen");
    Origin_X = -INT_MAX;
    Origin_Y = 0;
    EXPECT_EQ(command("xi 3 2147483647 0"), RESULT_OK);
    expectScreen(painted(keyed, {0, 0, 0, 0, INT64_MAX, INT64_MAX, {0, 0, 799, 479}, MAGENTA}), "back at 0");
}

} // namespace
