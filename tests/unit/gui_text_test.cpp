// Text of the graphics library on the frame buffer: glyphs, text modes, alignment, lines, rectangles
// with wrapping and turns, UTF-8, anti-aliasing, clipping and fonts from stored-font data.
#include <gtest/gtest.h>

#include <algorithm>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/graphics/fonts/builtin_fonts.h"
#include "firmware/gui/font.h"
#include "firmware/gui/gui.h"
#include "tests/unit/screen_compare.h"

namespace {

// The display size in pixels. Snapshots are flat arrays, so pixel (x, y) is element y * W + x
// throughout, and the box {W, H, -1, -1} is how changed() reports a screen with no differing
// pixel.
constexpr int W = LCD_WIDTH;
constexpr int H = LCD_HEIGHT;

using Screen = test_screen::Picture;
using test_screen::at;
using Box = test_screen::Rect;

// Takes a display index, not a GUI_COLOR: red is 0xF800 here but 0x0000FF for GUI_SetColor().
void fillScreen(uint16_t index) {
    test_screen::fill(index);
}
// A background where neighbouring pixels differ.
void pattern() {
    test_screen::pattern(9);
}
Screen screen() {
    return test_screen::snapshot();
}

// The bounding box of the pixels that differ from `background`; x0 > x1 when there are none.
Box changed(uint16_t background = 0) {
    // Paper drawn in a colour other than `background` counts as a difference too, which is why
    // many tests set a blue background colour before they measure: the box then covers whole cells
    // and not just the ink.
    return test_screen::inkBox(background);
}

// ---------------------------------------------------------------- stored-font data made here

struct TestGlyph {
    // Codes must be given in ascending order, because storedFont() only extends its last range and
    // writes the records in the order of the list.
    uint16_t code;
    // The width of the bitmap and the advance of the cursor are independent: a blank has xSize 0
    // with an advance of 4, and a glyph may be wider than its advance.
    uint16_t xSize, xDist;
    // Asked only for columns below xSize, so it may be null when xSize is 0.
    std::function<bool(int column, int row)> ink;
};

// Owns the bytes that a created font goes on reading in place, so it has to outlive each GUI_FONT
// made from it. The words round the length up, while `size` keeps the exact byte count that
// GUI_SIF_CreateFont() checks against.
struct StoredFont {
    std::vector<uint32_t> words; // 4-byte aligned, as the data must be
    uint32_t size;
    const void* data() const { return words.data(); }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words.data()); }
};

// Writes the low byte first whatever the host's byte order, and drops bits above 16. The two bytes
// must already exist in `b`, as nothing is appended.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
// The low half goes first, so the four bytes end up little-endian: 0x12345678 is stored as 78 56
// 34 12.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Stored-font data: header, ranges of consecutive codes (glyphs come sorted), character
// records, then the bitmaps in glyph order.
StoredFont storedFont(uint16_t ySize, uint16_t yDist, uint16_t baseline,
                      const std::vector<TestGlyph>& glyphs) {
    // A code that follows the last one directly extends the open range, any other starts a new
    // one. The blank and 'a' to 'h' thus give two ranges, 32-32 and 97-104. The sum is computed as
    // int, so a last code of 0xFFFF does not wrap to 0.
    std::vector<std::pair<uint16_t, uint16_t>> ranges;
    for (const TestGlyph& g : glyphs)
        if (!ranges.empty() && ranges.back().second + 1 == g.code)
            ranges.back().second = g.code;
        else
            ranges.push_back({g.code, g.code});
    // A 16-byte header, 4 bytes a range and 12 bytes a record fix where the bitmaps begin. For 'a'
    // and 'b' alone the records start at 20 and the bitmaps at 20 + 2 * 12 = 44.
    const size_t recordsAt = 16 + 4 * ranges.size();
    // Header, ranges and records are allocated up front, zero-filled, and written by index; only
    // bitmaps are appended later. Indexes stay valid when the vector grows, where pointers would
    // not.
    std::vector<uint8_t> b(recordsAt + 12 * glyphs.size());
    std::memcpy(b.data(), "GUIP", 4);
    put16(b, 4, ySize);
    put16(b, 6, yDist);
    put16(b, 8, baseline);
    put16(b, 10, baseline / 2);
    put16(b, 12, baseline);
    put16(b, 14, static_cast<uint32_t>(ranges.size()));
    for (size_t r = 0; r < ranges.size(); ++r) {
        put16(b, 16 + 4 * r, ranges[r].first);
        put16(b, 18 + 4 * r, ranges[r].second);
    }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const TestGlyph& g = glyphs[i];
        // Rows are padded to whole bytes: widths 1 to 8 take one byte, 9 takes two and 0 takes
        // none.
        const uint32_t bytesPerLine = (g.xSize + 7) / 8;
        const size_t record = recordsAt + 12 * i;
        put16(b, record, g.xSize);
        put16(b, record + 2, g.xDist);
        put16(b, record + 4, bytesPerLine);
        // The present end of the data is where this glyph's bitmap will begin, so the offset must
        // be taken before its rows are appended. It counts from the start of the data, not from
        // the first bitmap.
        put32(b, record + 8, static_cast<uint32_t>(b.size()));
        // A width of 0 ends the loop at once: no bitmap bytes are written and a null `ink` is
        // never called.
        for (int row = 0; row < ySize && g.xSize; ++row) {
            // One bit a pixel with the leftmost in the top bit: column 0 sets 0x80 and column 5
            // sets 0x04 of the first byte. The unused bits at the end of the row stay 0.
            std::vector<uint8_t> line(bytesPerLine);
            for (int column = 0; column < g.xSize; ++column)
                if (g.ink(column, row)) line[column / 8] |= 0x80 >> (column % 8);
            b.insert(b.end(), line.begin(), line.end());
        }
    }
    // The length is rounded up to whole words, and the padding is not counted in `size`: 61 bytes
    // would take 16 words but still report 61.
    StoredFont font{std::vector<uint32_t>((b.size() + 3) / 4), static_cast<uint32_t>(b.size())};
    std::memcpy(font.words.data(), b.data(), b.size());
    return font;
}

// The letters font: 'a' to 'h' and the blank, cells 4 wide, glyphs 8 rows high on 10-row lines.
// Each letter has a bar in column 0 and its own two dots, so that a wrong letter shows.
constexpr int CELL = 4, Y_SIZE = 8, Y_DIST = 10, BASELINE = 6;

// The dots move in opposite directions with the letter: 'a' has them at rows 0 and 7, 'c' at rows
// 2 and 5. Only 'a' to 'h' keep both within the 8 glyph rows, so a further letter would need a
// taller font.
bool letterInk(char letter, int column, int row) {
    const int k = letter - 'a';
    return (column == 0 && row >= 1 && row <= 6) || (column == 1 && row == k) ||
           (column == 2 && row == 7 - k);
}

// The blank comes first because its code is lower than the letters'. Each lambda copies its
// letter, since the glyph list outlives the loop variable.
std::vector<TestGlyph> letterGlyphs() {
    std::vector<TestGlyph> glyphs{{' ', 0, CELL, nullptr}};
    for (char letter = 'a'; letter <= 'h'; ++letter)
        glyphs.push_back({static_cast<uint16_t>(letter), 3, CELL,
                          [letter](int column, int row) { return letterInk(letter, column, row); }});
    return glyphs;
}

// The font and the data it reads are static, so the pointer stays good for the whole process. They
// are built once, on the first call, which also makes the font current; later calls only return
// the pointer and leave the current font alone.
const GUI_FONT* letters() {
    static StoredFont data = storedFont(Y_SIZE, Y_DIST, BASELINE, letterGlyphs());
    static GUI_FONT font;
    static bool built = GUI_SIF_CreateFont(data.data(), data.size, &font);
    EXPECT_TRUE(built);
    return &font;
}

enum class Part { Outside, Paper, Ink };

// What the letters text `s` drawn with its top left at (x0, y0) makes of pixel (x, y).
Part partOf(const std::string& s, int x0, int y0, int x, int y) {
    // Serves one line of the letters font, with no line feeds. For "cb" at (100, 50), pixel (105,
    // 51) is column 5, row 1: the second cell, its column 1, and 'b' has a dot there, so it is
    // ink.
    const int column = x - x0, row = y - y0;
    // Negative columns must be turned away before the division below, because -1 / CELL is 0 and
    // would count as the first letter.
    if (row < 0 || row >= Y_DIST || column < 0 || column >= CELL * static_cast<int>(s.size()))
        return Part::Outside;
    const char letter = s[column / CELL];
    // Column 3 of a cell and rows 8 and 9 lie outside the bitmap yet inside the cell, so they fall
    // through to paper.
    if (letter != ' ' && row < Y_SIZE && column % CELL < 3 && letterInk(letter, column % CELL, row))
        return Part::Ink;
    return Part::Paper;
}

// Coverage (0-15) of a built-in glyph's pixel in its cell, 0 where the bitmap does not reach.
unsigned coverage(const GUI_FONT& font, uint16_t code, int column, int row) {
    // A code the font lacks, or a glyph with no bitmap, counts as coverage 0 everywhere, so
    // callers can compare whole areas without treating blanks apart.
    const GUI_FONT_GLYPH* glyph = fontGlyph(font, code);
    const uint8_t* bits = glyph ? fontGlyphBits(font, *glyph) : nullptr;
    if (!bits) return 0;
    // The bitmap holds only the rows from `first` on, so a row of the cell has to be shifted by
    // `first` before it indexes the bytes.
    const int first = static_cast<int>(fontGlyphFirstRow(font, *glyph));
    const int rows = static_cast<int>(fontGlyphRowCount(font, *glyph));
    if (column < 0 || column >= glyph->xSize || row < first || row >= first + rows) return 0;
    // Two pixels share a byte with the left one in the high half: column 4 is the high half of
    // byte 2 and column 5 its low half. This fits only fonts of four bits a pixel, not the letters
    // font.
    const uint8_t byte = bits[(row - first) * glyph->bytesPerLine + column / 2];
    return column % 2 ? byte & 0x0F : byte >> 4;
}

// The library at its power-on context (each test runs in a process of its own) on a black
// screen, in the test font.
class GuiText : public ::testing::Test {
  protected:
    void SetUp() override { GUI_SetFont(letters()); }

    // The screen after draw() on a blank screen, the context as it was.
    static Screen render(const std::function<void()>& draw) {
        // draw() runs with the font, colours and modes in force at the call, so a test must set
        // those first. What draw() itself changes, the cursor included, is undone afterwards, and
        // the screen is left black for the real drawing that is compared with the result.
        GUI_CONTEXT saved;
        GUI_SaveContext_(&saved);
        fillScreen(0);
        draw();
        Screen result = screen();
        GUI_RestoreContext(&saved);
        fillScreen(0);
        return result;
    }
};

// A GUI_COLOR holds red in its lowest byte and blue in its third, while the display index has red
// in the top five bits and blue in the bottom five. Swapped channels would therefore show at once.
constexpr GUI_COLOR RED = 0x0000FF, BLUE = 0xFF0000;
constexpr uint16_t RED_INDEX = 0xF800, BLUE_INDEX = 0x001F;

// ---------------------------------------------------------------- glyphs and modes

TEST_F(GuiText, GlyphAndItsCellLandAtThePosition) {
    // A background that is neither text colour lets the test tell untouched pixels from painted
    // paper.
    fillScreen(0x1234);
    GUI_SetColor(RED);
    GUI_SetBkColor(BLUE);
    GUI_DispStringAt("cb", 100, 50);
    EXPECT_TRUE(test_screen::matches([](int x, int y) -> uint16_t {
        switch (partOf("cb", 100, 50, x, y)) {
        case Part::Ink: return RED_INDEX;
        case Part::Paper: return BLUE_INDEX; // rows 8 and 9 too: the line is 10 rows
        default: return 0x1234;
        }
    }));
    // Two advances of 4 move the cursor from 100 to 108, and it stays on the top row of the line.
    EXPECT_EQ(GUI_GetDispPosX(), 108);
    EXPECT_EQ(GUI_GetDispPosY(), 50);
}

TEST_F(GuiText, InkPastTheAdvanceShowsButItsBlankPixelsKeepTheScreen) {
    // 'a' is 6 wide with an advance of 4; its top row is inked across all 6.
    StoredFont data =
        storedFont(Y_SIZE, Y_DIST, BASELINE, {{'a', 6, 4, [](int, int row) { return row == 0; }}});
    GUI_FONT font;
    // Creating the font also selects it, so no GUI_SetFont() is needed before the drawing.
    ASSERT_TRUE(GUI_SIF_CreateFont(data.data(), data.size, &font));
    fillScreen(0x1234);
    GUI_SetColor(RED);
    GUI_SetBkColor(BLUE);
    GUI_DispStringAt("a", 10, 10);
    EXPECT_TRUE(test_screen::matches([](int x, int y) -> uint16_t {
        // Ink is tested first because it reaches columns 14 and 15, past the cell that ends at 13.
        // Below row 10 those two columns are blank bitmap pixels and must still show 0x1234.
        if (y == 10 && x >= 10 && x <= 15) return RED_INDEX;
        if (y >= 10 && y <= 19 && x >= 10 && x <= 13) return BLUE_INDEX;
        return 0x1234;
    }));
    EXPECT_EQ(GUI_GetDispPosX(), 14);
}

TEST_F(GuiText, BuiltInAntiAliasedGlyphShowsItsCoverageAsGrey) {
    const GUI_FONT& font = GUI_FontArial16AA4;
    GUI_SetFont(&font);
    GUI_DispStringAt("g", 200, 100);
    const GUI_FONT_GLYPH* glyph = fontGlyph(font, 'g');
    ASSERT_NE(glyph, nullptr);
    int partial = 0;
    EXPECT_TRUE(test_screen::matches([&](int x, int y) -> uint16_t {
        const unsigned v = coverage(font, 'g', x - 200, y - 100);
        // Counted while the comparison visits the pixels. Without the check on the count below, a
        // glyph of only full and empty pixels would pass and prove nothing about the greys.
        partial += v > 0 && v < 15;
        // The 16 levels spread evenly over 0 to 255: a coverage of 8 gives 136, so the colour is
        // 0x888888 before it is reduced to a display index.
        const unsigned grey = 17 * v; // white on black: coverage 15 is 255
        return LCD_L0_Color2Index(grey | grey << 8 | grey << 16);
    }));
    EXPECT_GT(partial, 10);
    EXPECT_EQ(GUI_GetDispPosX(), 200 + glyph->xDist);
}

TEST_F(GuiText, EachTextModeTreatsGlyphAndCellItsWay) {
    struct Case {
        int mode;
        std::function<uint16_t(Part, uint16_t)> expected; // of the part and the pixel before
    };
    const Case cases[] = {
        {GUI_TM_NORMAL,
         [](Part p, uint16_t b) { return p == Part::Ink     ? RED_INDEX
                                         : p == Part::Paper ? BLUE_INDEX
                                                            : b; }},
        {GUI_TM_REV,
         [](Part p, uint16_t b) { return p == Part::Ink     ? BLUE_INDEX
                                         : p == Part::Paper ? RED_INDEX
                                                            : b; }},
        {GUI_TM_TRANS, [](Part p, uint16_t b) { return p == Part::Ink ? RED_INDEX : b; }},
        {GUI_TM_TRANS | GUI_TM_REV, [](Part p, uint16_t b) { return p == Part::Ink ? BLUE_INDEX : b; }},
        {GUI_TM_XOR,
         [](Part p, uint16_t b) { return p == Part::Ink ? static_cast<uint16_t>(b ^ 0xFFFF) : b; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each mode starts on a fresh pattern with the snapshot taken before any text. On a plain
        // background, a transparent mode that painted a constant colour could pass for one that
        // keeps the screen.
        pattern();
        const Screen before = screen();
        GUI_SetColor(RED);
        GUI_SetBkColor(BLUE);
        GUI_SetTextMode(c.mode);
        GUI_DispStringAt("ab hc", 30, 40);
        EXPECT_TRUE(test_screen::matches(
            [&](int x, int y) { return c.expected(partOf("ab hc", 30, 40, x, y), before[y * W + x]); }));
    }
}

TEST_F(GuiText, XorTwiceRestoresTheScreenAlsoForAntiAliasedText) {
    for (const GUI_FONT* font : {letters(), &GUI_FontArial32AA4}) {
        pattern();
        const Screen before = screen();
        GUI_SetFont(font);
        GUI_SetTextMode(GUI_TM_XOR);
        GUI_DispStringAt("abcdef gh", 100, 100);
        int inverted = 0;
        for (int i = 0; i < LCD_PIXELS; ++i)
            if (vram[i] != before[i]) {
                // XOR inverts all 16 bits of the index whatever the text colour is, so a second
                // drawing at the same place gives the first value back.
                ASSERT_EQ(vram[i], before[i] ^ 0xFFFF) << i;
                ++inverted;
            }
        // Guards against a pass with nothing drawn, where the second comparison would hold
        // trivially.
        EXPECT_GT(inverted, 50);
        GUI_DispStringAt("abcdef gh", 100, 100);
        EXPECT_TRUE(test_screen::matches(before));
    }
}

// Channel `shift` of a display index widened to 8 bits.
int channel(uint16_t index, int shift) {
    // Shift 0 gives red, 8 green and 16 blue, as in a GUI_COLOR.
    return static_cast<int>((LCD_L0_Index2Color(index) >> shift) & 0xFF);
}

TEST_F(GuiText, AntiAliasedPixelsFollowTheirCoverageInEachMode) {
    const GUI_FONT& font = GUI_FontArial32AA4;
    // The three colours differ in each channel, so a blend from the wrong source or with swapped
    // channels misses the expected value.
    const GUI_COLOR fg = 0x20C0F0, bg = 0x803010, under = 0x10F040;
    struct Case {
        int mode;
        GUI_COLOR ink, paper; // paper: what coverage 0 shows
    };
    // The XOR branch below reads only `paper`, so the ink of that case has no effect.
    const Case cases[] = {
        {GUI_TM_NORMAL, fg, bg},
        {GUI_TM_REV, bg, fg},
        {GUI_TM_TRANS, fg, under}, // blended onto what the screen holds
        {GUI_TM_XOR, 0, under},    // inverted where the coverage is at least half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fillScreen(LCD_L0_Color2Index(under));
        GUI_SetFont(&font);
        GUI_SetColor(fg);
        GUI_SetBkColor(bg);
        GUI_SetTextMode(c.mode);
        GUI_DispStringAt("&", 300, 200);
        const GUI_FONT_GLYPH* glyph = fontGlyph(font, '&');
        int partial = 0;
        for (int row = 0; row < font.ySize; ++row)
            for (int column = 0; column < glyph->xDist; ++column) {
                const unsigned v = coverage(font, '&', column, row);
                const uint16_t pixel = at(300 + column, 200 + row);
                if (c.mode == GUI_TM_XOR) {
                    const uint16_t paper = LCD_L0_Color2Index(c.paper);
                    // With 16 levels, half coverage is reached at 8: 7 leaves the pixel as it was,
                    // 8 inverts it, and nothing is blended.
                    ASSERT_EQ(pixel, v >= 8 ? paper ^ 0xFFFF : paper) << column << "," << row << " v " << v;
                    partial += v > 0 && v < 15;
                } else if (v == 0) {
                    ASSERT_EQ(pixel, LCD_L0_Color2Index(c.paper)) << column << "," << row;
                } else if (v == 15) {
                    ASSERT_EQ(pixel, LCD_L0_Color2Index(c.ink)) << column << "," << row;
                } else {
                    ++partial;
                    for (int shift : {0, 8, 16}) {
                        const int ink = (c.ink >> shift) & 0xFF, paper = (c.paper >> shift) & 0xFF;
                        // For red in the normal mode, ink 240 on paper 16 at coverage 5 gives 16 +
                        // 224 / 3, about 90.7. The tolerance of 9 is needed because red and blue
                        // keep 5 bits, so that neighbouring values are about 8 apart once widened.
                        const double ideal = paper + (ink - paper) * (v / 15.0);
                        ASSERT_NEAR(channel(pixel, shift), ideal, 9) << column << "," << row << " v " << v;
                    }
                }
            }
        EXPECT_GT(partial, 30);
    }
}

// Transparent blends are remembered per ink: each pixel must still be the exact rounded blend of
// the ink onto what it covers, for every kind of pixel under it and after the ink changes.
TEST_F(GuiText, TransparentBlendsAreExactOverAnyPixelAndAfterTheInkChanges) {
    const GUI_FONT& font = GUI_FontArial32AA4;
    // Adding 7 before dividing by 15 rounds to the nearest value, and an odd divisor leaves no
    // exact halves. Ink 240 over 66 at coverage 4 is (960 + 726 + 7) / 15 = 112, where the exact
    // value is 112.4.
    const auto mixChannel = [](unsigned ink, unsigned under, unsigned v) {
        return (ink * v + under * (15 - v) + 7) / 15;
    };
    const auto expected = [&](GUI_COLOR ink, uint16_t under, unsigned v) -> uint16_t {
        // Zero coverage returns the index as it stands, with no trip through the colour
        // conversions.
        if (v == 0) return under;
        const GUI_COLOR paper = LCD_L0_Index2Color(under);
        GUI_COLOR mixed = 0;
        for (int shift : {0, 8, 16})
            mixed |= mixChannel((ink >> shift) & 0xFF, (paper >> shift) & 0xFF, v) << shift;
        return LCD_L0_Color2Index(mixed);
    };
    GUI_SetFont(&font);
    GUI_SetTextMode(GUI_TM_TRANS);
    const GUI_FONT_GLYPH* glyph = fontGlyph(font, 'W');
    // The first ink comes back in fourth place after black and white, so blends remembered for an
    // earlier ink would show if they were reused wrongly.
    for (GUI_COLOR ink : {0x20C0F0u, 0x000000u, 0xFFFFFFu, 0x20C0F0u, 0x0F1E2Du}) {
        SCOPED_TRACE(ink);
        // The product is unsigned and wraps; after the shift, the cast keeps its bits 9 to 24 as
        // the pixel.
        for (int i = 0; i < LCD_PIXELS; ++i) // neighbours differ: every field value turns up
            vram[i] = static_cast<uint16_t>(i * 2654435761u >> 9);
        const Screen under = screen();
        GUI_SetColor(ink);
        // expected() blends once onto the old pixel, so a pixel covered by two glyphs would not
        // match. The added column has no coverage and checks that nothing is painted beside the
        // glyph.
        const int cell = std::max<int>(glyph->xSize, glyph->xDist) + 1; // glyphs apart, not overlapping
        for (int x = 0; x + cell <= W; x += cell)
            GUI_DispStringAt("W", x, 100);
        for (int x = 0; x + cell <= W; x += cell)
            for (int row = 0; row < font.ySize; ++row)
                for (int column = 0; column < cell; ++column) {
                    const int px = x + column, py = 100 + row;
                    ASSERT_EQ(at(px, py), expected(ink, under[py * W + px], coverage(font, 'W', column, row)))
                        << px << "," << py;
                }
    }
}

// ---------------------------------------------------------------- position, alignment, lines

TEST_F(GuiText, AlignmentPlacesTheCellAboutThePoint) {
    // Worked from the point (400, 200): right is 400 - 12 = 388 and centre 400 - 6 = 394. Bottom
    // puts the last of the 8 glyph rows on row 200, so the top is 193; baseline gives 200 - 6 =
    // 194 and vertical centre 200 - 4 = 196. The two padding rows take no part in this.
    struct Case {
        int align;
        int left, top;
    };
    // "abc" is 12 wide; the cell 10 tall, 8 of them glyph rows, 6 above the baseline.
    const Case cases[] = {
        {GUI_TA_LEFT | GUI_TA_TOP, 400, 200},       {GUI_TA_RIGHT | GUI_TA_TOP, 388, 200},
        {GUI_TA_HCENTER | GUI_TA_TOP, 394, 200},    {GUI_TA_LEFT | GUI_TA_BOTTOM, 400, 193},
        {GUI_TA_RIGHT | GUI_TA_BASELINE, 388, 194}, {GUI_TA_HCENTER | GUI_TA_VCENTER, 394, 196},
        {GUI_TA_LEFT | GUI_TA_VCENTER, 400, 196},   {GUI_TA_HCENTER | GUI_TA_BOTTOM, 394, 193},
    };
    GUI_SetBkColor(BLUE); // makes the whole cell show
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        fillScreen(0);
        GUI_SetTextAlign(c.align);
        GUI_DispStringAt("abc", 400, 200);
        EXPECT_EQ(changed(), (Box{c.left, c.top, c.left + 11, c.top + 9}));
        EXPECT_EQ(GUI_GetDispPosX(), c.left + 12);
        // The cursor keeps the row of the point that was passed, not the top of the cell, so text
        // that continues from it is aligned about the same row.
        EXPECT_EQ(GUI_GetDispPosY(), 200);
    }
}

TEST_F(GuiText, BaselineAlignmentStandsCapitalsOnTheRowAboveThePoint) {
    GUI_SetFont(&GUI_FontArial16AA4);
    GUI_SetTextMode(GUI_TM_TRANS);
    GUI_SetTextAlign(GUI_TA_LEFT | GUI_TA_BASELINE);
    GUI_DispStringAt("HE", 100, 300);
    const Box ink = changed();
    // The point marks the first row below the baseline, so capitals aligned to row 300 end on row
    // 299.
    EXPECT_EQ(ink.y1, 299);
    EXPECT_EQ(ink.y1 - ink.y0 + 1, GUI_FontArial16AA4.cHeight);
}

TEST_F(GuiText, LineFeedsStartAtTheLeftBorderOneLineDown) {
    GUI_SetBkColor(BLUE);
    // Rendered before the left border is set, with each line given its own place. The empty line
    // shows as the step from row 60 to row 80.
    const Screen expected = render([] {
        GUI_DispStringAt("ab", 100, 50);
        GUI_DispStringAt("c", 20, 60);
        GUI_DispStringAt("def", 20, 80);
    });
    GUI_SetLBorder(20);
    GUI_DispStringAt("ab\nc\n\ndef", 100, 50);
    EXPECT_TRUE(test_screen::matches(expected));
    EXPECT_EQ(GUI_GetDispPosX(), 32);
    EXPECT_EQ(GUI_GetDispPosY(), 80);

    // Moves down from the row where the text ended, 80 to 90, and back to the border at 20; the
    // line feed given to GUI_DispChar() below does the same again.
    GUI_DispNextLine();
    EXPECT_EQ(GUI_GetDispPosX(), 20);
    EXPECT_EQ(GUI_GetDispPosY(), 90);
    GUI_DispChar('h');
    GUI_DispChar('\n');
    EXPECT_EQ(GUI_GetDispPosX(), 20);
    EXPECT_EQ(GUI_GetDispPosY(), 100);
    EXPECT_EQ(GUI_GetFontDistY(), Y_DIST);
}

TEST_F(GuiText, CursorTextContinuesWhereTheLastEnded) {
    GUI_SetBkColor(BLUE);
    const Screen expected = render([] { GUI_DispStringAt("abcde", 7, 9); });
    // Five pieces of four columns each must meet without a gap, so every call has to leave the
    // cursor exactly at the end of what it drew.
    GUI_GotoXY(7, 9);
    GUI_DispString("ab");
    GUI_DispChar('c');
    GUI_DispString("de");
    EXPECT_TRUE(test_screen::matches(expected));
    EXPECT_EQ(GUI_GetStringDistX("abcde"), 20);
    EXPECT_EQ(GUI_GetStringDistX("ab\nabcd\nc"), 16); // the widest line
    EXPECT_EQ(GUI_GetStringDistX(""), 0);
}

TEST_F(GuiText, DecimalsHaveLeadingZerosAndASign) {
    // `digits` is a least number of digits that leaves out the sign: -7 with 3 gives "-007", and
    // 1234 with 2 is not cut. INT32_MIN is here because its positive value does not fit an
    // int32_t, and 255 is the largest count the parameter holds.
    struct Case {
        int32_t value;
        uint8_t digits;
        std::string text;
    };
    const Case cases[] = {
        {0, 0, "0"},
        {7, 3, "007"},
        {-7, 3, "-007"},
        {1234, 2, "1234"},
        {INT32_MIN, 0, "-2147483648"},
        {INT32_MAX, 12, "002147483647"},
        {5, 255, std::string(254, '0') + "5"},
    };
    GUI_SetFont(&GUI_FontArial10AA4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Read inside the lambda, because render() puts the old cursor back before it returns.
        int endX = 0;
        const Screen expected = render([&] {
            GUI_DispStringAt(c.text.c_str(), 10, 20);
            endX = GUI_GetDispPosX();
        });
        GUI_GotoXY(10, 20);
        GUI_DispDec(c.value, c.digits);
        EXPECT_TRUE(test_screen::matches(expected));
        EXPECT_EQ(GUI_GetDispPosX(), endX);
        EXPECT_EQ(endX, 10 + GUI_GetStringDistX(c.text.c_str()));
    }
}

// ---------------------------------------------------------------- rectangles

// What the rectangle text should show: the lines drawn at their places, cut to the rectangle.
struct PlacedLine {
    std::string text;
    int x, y;
};
// Draws with plain positioned text under a clip rectangle, so the left and top alignment must be
// in force. Unlike render() it saves no context: the cursor ends after the last line, and a test
// that checks the cursor must set it afterwards.
Screen placed(const GUI_RECT& rect, const std::vector<PlacedLine>& lines) {
    fillScreen(0);
    const GUI_RECT previous = GUI_SetClipRect(&rect);
    for (const PlacedLine& line : lines)
        GUI_DispStringAt(line.text.c_str(), line.x, line.y);
    GUI_SetClipRect(&previous);
    Screen result = screen();
    fillScreen(0);
    return result;
}

TEST_F(GuiText, RectangleTextIsAlignedInsideAndCutToIt) {
    GUI_RECT rect{100, 100, 199, 149}; // 100 x 50; "ab\nc" is a block 18 rows tall
    // The last line counts only its 8 glyph rows, hence 10 + 8 = 18. Bottom starts at 150 - 18 =
    // 132 and the centre at 100 + (50 - 18) / 2 = 116. Each line is aligned by its own width: at
    // the right "ab" begins at 192 and "c" at 196. Baseline acts like top here.
    struct Case {
        int align;
        std::vector<PlacedLine> lines;
    };
    const Case cases[] = {
        {GUI_TA_LEFT | GUI_TA_TOP, {{"ab", 100, 100}, {"c", 100, 110}}},
        {GUI_TA_RIGHT | GUI_TA_BOTTOM, {{"ab", 192, 132}, {"c", 196, 142}}}, // padding rows cut
        {GUI_TA_HCENTER | GUI_TA_VCENTER, {{"ab", 146, 116}, {"c", 148, 126}}},
        {GUI_TA_LEFT | GUI_TA_BASELINE, {{"ab", 100, 100}, {"c", 100, 110}}},
    };
    GUI_SetBkColor(BLUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        const Screen expected = placed(rect, c.lines);
        GUI_GotoXY(3, 4);
        GUI_DispStringInRect("ab\nc", &rect, c.align);
        EXPECT_TRUE(test_screen::matches(expected));
        EXPECT_EQ(GUI_GetDispPosX(), 3); // the cursor stays
        EXPECT_EQ(GUI_GetDispPosY(), 4);
        fillScreen(0);
    }
    // Too long for the rectangle: cut at its edges, nothing outside.
    GUI_RECT narrow{300, 300, 309, 304};
    // The first line alone is 32 columns by 10 rows, so with blue paper it has to fill the whole
    // 10 by 5 rectangle; a smaller box would mean lost pixels, a larger one a leak.
    GUI_DispStringInRect("abcdefgh\nabc", &narrow, GUI_TA_LEFT);
    EXPECT_EQ(changed(), (Box{300, 300, 309, 304}));
}

TEST_F(GuiText, WrappingBreaksAtWordsOrCharacters) {
    GUI_RECT rect{100, 100, 123, 179}; // six cells wide
    struct Case {
        std::string text;
        int wrap, align;
        std::vector<std::string> lines;
    };
    const int word = GUI_WRAPMODE_WORD, chars = GUI_WRAPMODE_CHAR, left = GUI_TA_LEFT, right = GUI_TA_RIGHT;
    // Word mode drops the whole run of blanks at a break but keeps blanks at the start of the
    // text, so "  abcdefgh" becomes "  abcd" and "efgh". Character mode keeps them all: after a
    // full "abcdef" the blank gets a line, even just before a line feed.
    const Case cases[] = {
        {"abc defg", word, left, {"abc", "defg"}},
        {"abc defg", chars, left, {"abc de", "fg"}},
        {"abc defg", word, right, {"abc", "defg"}}, // the blank at the break is dropped
        {"abc de fgh", word, left, {"abc de", "fgh"}},
        {"abcdefgh", word, left, {"abcdef", "gh"}},  // a word wider than the line
        {"abcdef gh", word, left, {"abcdef", "gh"}}, // full before the blank
        {"abcdef gh", chars, left, {"abcdef", " gh"}},
        {"abcdef \ngh", word, left, {"abcdef", "gh"}}, // no empty line after the break
        {"abcdef \ngh", chars, left, {"abcdef", " ", "gh"}},
        {"ab   cdefgh", word, left, {"ab", "cdefgh"}},
        {"ab\ncd ef gh", word, left, {"ab", "cd ef", "gh"}},
        {"  abcdefgh", word, left, {"  abcd", "efgh"}},
        {"abcdefgh", GUI_WRAPMODE_NONE, left, {"abcdefgh"}},
    };
    GUI_SetBkColor(BLUE);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " mode " + std::to_string(c.wrap) + " align " + std::to_string(c.align));
        std::vector<PlacedLine> lines;
        for (size_t i = 0; i < c.lines.size(); ++i) {
            // At the right edge "abc" begins at 124 - 12 = 112. Had the dropped blank been counted
            // in its width, it would begin at 108, which is what the right-aligned case detects.
            const int width = CELL * static_cast<int>(c.lines[i].size());
            lines.push_back(
                {c.lines[i], c.align == right ? 124 - width : 100, 100 + Y_DIST * static_cast<int>(i)});
        }
        const Screen expected = placed(rect, lines);
        GUI_DispStringInRectWrap(c.text.c_str(), &rect, c.align, c.wrap);
        EXPECT_TRUE(test_screen::matches(expected));
        fillScreen(0);
    }
}

TEST_F(GuiText, TurnedTextIsTheUnturnedTextMapped) {
    const GUI_RECT flat{100, 100, 159, 119};    // 60 x 20
    const GUI_RECT upright{300, 100, 319, 159}; // the same turned a quarter
    const GUI_RECT flipped{500, 300, 559, 319};
    // `map` takes a place relative to the corner of the flat rectangle. Its origin lands at the
    // top right (319, 100) for a clockwise turn, at the bottom left (300, 159) for the other
    // quarter and at the bottom right (559, 319) for a half turn.
    struct Turn {
        int rotation;
        GUI_RECT rect;
        std::function<std::pair<int, int>(int lx, int ly)> map; // layout to screen
    };
    const Turn turns[] = {
        {GUI_ROTATE_CW, upright,
         [](int lx, int ly) {
             return std::pair{319 - ly, 100 + lx};
         }},
        {GUI_ROTATE_CCW, upright,
         [](int lx, int ly) {
             return std::pair{300 + ly, 159 - lx};
         }},
        {GUI_ROTATE_180, flipped,
         [](int lx, int ly) {
             return std::pair{559 - lx, 319 - ly};
         }},
    };
    GUI_SetColor(RED);
    GUI_SetBkColor(BLUE);
    for (int align :
         {GUI_TA_LEFT | GUI_TA_TOP, GUI_TA_RIGHT | GUI_TA_BOTTOM, GUI_TA_HCENTER | GUI_TA_VCENTER}) {
        fillScreen(0);
        GUI_RECT r = flat;
        GUI_DispStringInRectEx("abc\nd", &r, align, -1, GUI_ROTATE_0);
        const Screen unturned = screen();
        for (const Turn& t : turns) {
            SCOPED_TRACE(testing::Message() << "align " << align << " rotation " << t.rotation);
            // The expectation comes from the library's own unturned drawing, so this test checks
            // only the turning; the layout itself is checked by the rectangle tests. Pixels
            // outside the mapped rectangle must stay 0.
            Screen expected(LCD_PIXELS, 0);
            for (int y = flat.y0; y <= flat.y1; ++y)
                for (int x = flat.x0; x <= flat.x1; ++x) {
                    auto [sx, sy] = t.map(x - flat.x0, y - flat.y0);
                    expected[sy * W + sx] = unturned[y * W + x];
                }
            fillScreen(0);
            GUI_RECT rect = t.rect;
            GUI_DispStringInRectEx("abc\nd", &rect, align, -1, t.rotation);
            EXPECT_TRUE(test_screen::matches(expected));
        }
    }
    // The extent swaps: "abc" read downwards is 10 columns by 12 rows.
    fillScreen(0);
    GUI_RECT rect = upright;
    GUI_DispStringInRectEx("abc", &rect, GUI_TA_LEFT | GUI_TA_TOP, -1, GUI_ROTATE_CW);
    EXPECT_EQ(changed(), (Box{310, 100, 319, 111}));
}

TEST_F(GuiText, LengthLimitCountsCharacters) {
    GUI_RECT rect{100, 100, 199, 149};
    GUI_SetBkColor(BLUE);
    struct Case {
        const char* text;
        int maxLen;
        const char* shown;
        bool utf8;
    };
    // A line feed counts as a character: 3 of "a\nbc" are 'a', the feed and 'b'. A limit of -1
    // means no limit, 0 shows nothing, and one beyond the end is harmless.
    const Case cases[] = {
        {"abcd", 2, "ab", false},    {"abcd", -1, "abcd", false},
        {"abcd", 0, "", false},      {"abcd", 99, "abcd", false},
        {"a\nbc", 3, "a\nb", false}, {"\xC3\xA9\x62", 1, "\xC3\xA9", true}, // one character of two bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Set before the expected picture is drawn, because that text is decoded as well, and
        // switched off after each case so that the next one starts with single bytes.
        if (c.utf8) GUI_UC_SetEncodeUTF8();
        // The letters font has no code above 'h', so the accented character needs a built-in font.
        GUI_SetFont(&GUI_FontArial16AA4);
        const Screen expected = render([&] { GUI_DispStringInRect(c.shown, &rect, GUI_TA_LEFT); });
        GUI_DispStringInRectEx(c.text, &rect, GUI_TA_LEFT, c.maxLen, GUI_ROTATE_0);
        EXPECT_TRUE(test_screen::matches(expected));
        GUI_UC_SetEncodeNone();
        fillScreen(0);
    }
}

// ---------------------------------------------------------------- characters and encodings

TEST_F(GuiText, Utf8DecodesShortestFormsAndReplacesTheRest) {
    // Widths tell which characters were read: each code has its own decimal place.
    auto width = [](uint16_t code, uint16_t xDist) { return TestGlyph{code, 0, xDist, nullptr}; };
    StoredFont data = storedFont(8, 8, 6,
                                 {width('a', 1), width('b', 10), width(0xC3, 20000), width(0xE9, 100),
                                  width(0x20AC, 10000), width(0xFFFD, 1000)});
    GUI_FONT font;
    ASSERT_TRUE(GUI_SIF_CreateFont(data.data(), data.size, &font));
    // The sum can be read back digit by digit: 1011 is one 'a', one 'b' and one replacement. With
    // UTF-8 off each byte is a code of its own, so 0xC3 adds 20000 and bytes missing from the font
    // add nothing.
    struct Case {
        const char* text;
        int on, off; // widths with UTF-8 on and off
    };
    // 'b' is written as an escape because a hexadecimal escape takes in all hex digits that follow
    // it. A form invalid from its second byte on gives one replacement a byte (0xE0 0x80 0x80
    // gives 3000), while a valid beginning cut short, or a whole character above 0xFFFF, gives a
    // single one.
    const Case cases[] = {
        // \x62 is 'b'
        {"ab", 11, 11},
        {"\xC3\xA9", 100, 20000},
        {"\xC3\xA9\xC3\xA9", 200, 40000},
        {"\xE2\x82\xAC", 10000, 0},
        {"a\x80\x62", 1011, 11},       // a stray continuation byte
        {"a\xC3", 1001, 20001},        // cut short by the end
        {"\xC3\x62", 1010, 20010},     // cut short by a character
        {"\xE2\x82\x62", 1010, 10},    // the valid beginning goes as one
        {"\xC0\xAF", 2000, 0},         // a longer form of '/'
        {"\xE0\x80\x80", 3000, 0},     // a longer form of 0
        {"\xED\xA0\x80", 3000, 0},     // a surrogate
        {"\xF0\x9F\x98\x80", 1000, 0}, // above 0xFFFF
        {"\xF4\x90\x80\x80", 4000, 0}, // above 0x10FFFF
        {"\xFF", 1000, 0},
        {"\xEF\xBF\xBD", 1000, 0}, // the replacement character itself
        {"a\x01\x62", 11, 11},     // not in the font: no advance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GUI_UC_SetEncodeUTF8();
        EXPECT_EQ(GUI_GetStringDistX(c.text), c.on);
        GUI_UC_SetEncodeNone();
        EXPECT_EQ(GUI_GetStringDistX(c.text), c.off);
    }
}

TEST_F(GuiText, Utf8SwitchDecidesWhatTwoBytesDraw) {
    GUI_SetFont(&GUI_FontArial16AA4);
    // Made with GUI_DispChar(), which is given codes and not bytes, so both expected pictures are
    // independent of the string decoding that is under test.
    const Screen oneCharacter = render([] {
        GUI_GotoXY(50, 60);
        GUI_DispChar(0xE9);
        GUI_DispChar('b');
    });
    const Screen twoCharacters = render([] {
        GUI_GotoXY(50, 60);
        GUI_DispChar(0xC3);
        GUI_DispChar(0xA9);
        GUI_DispChar('b');
    });
    // If the two pictures were equal, the comparisons below could not tell the encodings apart.
    ASSERT_NE(oneCharacter, twoCharacters);
    GUI_UC_SetEncodeUTF8();
    EXPECT_TRUE(GUI_UC_IsEncodeUTF8());
    GUI_DispStringAt("\xC3\xA9\x62", 50, 60);
    EXPECT_TRUE(test_screen::matches(oneCharacter));
    fillScreen(0);
    GUI_UC_SetEncodeNone();
    GUI_DispStringAt("\xC3\xA9\x62", 50, 60);
    EXPECT_TRUE(test_screen::matches(twoCharacters));

    // Broken sequences draw nothing in a font without the replacement character.
    const Screen plain = render([] { GUI_DispStringAt("ab", 50, 60); });
    GUI_UC_SetEncodeUTF8();
    fillScreen(0);
    // The broken parts stand before, between and after valid letters. Since the picture must equal
    // "ab", a missing replacement character neither paints nor moves the cursor.
    GUI_DispStringAt("a\x80\xFF\xC3\xED\xA0\x80\x62\xE2", 50, 60);
    EXPECT_TRUE(test_screen::matches(plain));
}

// ---------------------------------------------------------------- clipping and hostile input

TEST_F(GuiText, TextAtTheScreenEdgesIsTheWholeTextCut) {
    GUI_SetFont(&GUI_FontArial32AA4);
    GUI_SetBkColor(BLUE);
    const Screen whole = render([] { GUI_DispStringAt("Hg&", 300, 200); });
    const Box extent = [&] {
        fillScreen(0);
        GUI_DispStringAt("Hg&", 300, 200);
        Box b = changed();
        fillScreen(0);
        return b;
    }();
    // Measured from the drawing position and not from the leftmost changed pixel, so that the
    // places below can be computed from the point passed to the call.
    const int w = extent.x1 - 300 + 1, h = extent.y1 - 200 + 1;
    // The places leave just a sliver or nothing: at -w + 1 only the last column shows, at H - 1
    // only the top row, while -w and (W, H) are the first places fully outside.
    const std::pair<int, int> places[] = {
        {-7, -9}, {W - w + 5, H - h + 3}, {-w + 1, 100}, {W - 1, -h + 1}, {200, H - 1}, {-w, 0}, {W, H}};
    for (auto [px, py] : places) {
        SCOPED_TRACE(testing::Message() << px << "," << py);
        GUI_DispStringAt("Hg&", px, py);
        EXPECT_TRUE(test_screen::matches([&](int x, int y) -> uint16_t {
            // Maps a screen pixel back to the uncut drawing at (300, 200). The range check comes
            // before the lookup, because the mapped place may lie outside the snapshot.
            const int rx = x - px + 300, ry = y - py + 200;
            return rx >= 300 && rx <= extent.x1 && ry >= 200 && ry <= extent.y1 ? whole[ry * W + rx] : 0;
        }));
        fillScreen(0);
    }
}

TEST_F(GuiText, ClipRectangleCutsEveryKindOfText) {
    const GUI_RECT clip{50, 60, 90, 75};
    const GUI_RECT big{0, 0, 799, 479};
    const std::function<void()> draws[] = {
        [] { GUI_DispStringAt("abcdefgh\nabcdefgh", 40, 55); },
        [] {
            GUI_GotoXY(40, 55);
            GUI_DispChar('h');
        },
        [] {
            GUI_GotoXY(40, 55);
            GUI_DispDec(-1234567, 9);
        },
        [&] {
            GUI_RECT r = big;
            GUI_DispStringInRectWrap("abc defgh abc defgh abc", &r, GUI_TA_HCENTER | GUI_TA_VCENTER, 1);
        },
        [&] {
            GUI_RECT r{45, 50, 70, 100};
            GUI_DispStringInRectEx("abcdefghabcdefgh\nab", &r, GUI_TA_LEFT, -1, GUI_ROTATE_CW);
        },
        [&] {
            GUI_RECT r{45, 50, 95, 100};
            GUI_DispStringInRectEx("abcdefghabcdefgh\nab", &r, GUI_TA_RIGHT, -1, GUI_ROTATE_180);
        },
        [&] {
            GUI_RECT r{45, 50, 70, 100};
            GUI_DispStringInRectEx("abcdefghabcdefgh\nab", &r, GUI_TA_BOTTOM, -1, GUI_ROTATE_CCW);
        },
    };
    GUI_SetBkColor(BLUE);
    for (const GUI_FONT* font : {letters(), &GUI_FontArial12AA4}) {
        GUI_SetFont(font);
        int index = 0;
        for (const auto& draw : draws) {
            SCOPED_TRACE(index++);
            // Drawn before the clip rectangle is set, so this is the full text that the clipped
            // drawing is compared with.
            const Screen whole = render(draw);
            pattern();
            const Screen before = screen();
            GUI_SetClipRect(&clip);
            draw();
            // Opens the whole screen again; otherwise the next render() would give a picture that
            // is already cut, and the test would compare clipped with clipped.
            GUI_SetClipRect(nullptr);
            EXPECT_TRUE(test_screen::matches([&](int x, int y) {
                const bool inside = x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1;
                const uint16_t drawn = whole[y * W + x];
                // A 0 in the full drawing means that nothing was drawn there. This works because
                // the ink, the blue paper and their blends are never index 0; black paper would be
                // mistaken for untouched screen.
                return inside && drawn ? drawn : before[y * W + x];
            }));
        }
    }
}

TEST_F(GuiText, ExtremePlacesAndNoFontDrawSafely) {
    GUI_SetBkColor(BLUE);
    // The last value has every alignment bit set and matches no proper combination, so the code
    // has to cope with bits that contradict each other.
    const int aligns[] = {GUI_TA_LEFT, GUI_TA_RIGHT | GUI_TA_BOTTOM, GUI_TA_HCENTER | GUI_TA_VCENTER,
                          GUI_TA_BASELINE, 0x7FFFFFFF};
    for (int align : aligns) {
        GUI_SetTextAlign(align);
        for (auto [x, y] : {std::pair{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MIN, 10}, {10, INT_MAX}}) {
            GUI_SetLBorder(x);
            GUI_DispStringAt("abc\nabc\n", x, y);
            GUI_DispChar('a');
            GUI_DispDec(INT32_MIN, 200);
            GUI_DispNextLine();
        }
    }
    EXPECT_EQ(changed(), (Box{W, H, -1, -1}));
    // The last place is (10, INT_MAX): two line feeds and GUI_DispNextLine() each try to add a
    // line height there, and the row must stick at the maximum.
    EXPECT_EQ(GUI_GetDispPosY(), INT_MAX); // saturated, not wrapped round

    // A rectangle as large as the coordinates go, every turn and alignment.
    for (int rotation = -1; rotation <= 4; ++rotation)
        for (int align : aligns) {
            // Its width, INT_MAX - INT_MIN + 1, does not fit an int, so the layout cannot work it
            // out in plain int arithmetic. These calls only have to return; the screen is cleared
            // before the next check.
            GUI_RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
            GUI_DispStringInRectEx("abc\nd", &huge, align, -1, rotation);
            GUI_DispStringInRectWrap("abc defg", &huge, align, GUI_WRAPMODE_WORD);
            GUI_RECT inverted{10, 10, 5, 5};
            GUI_DispStringInRectWrap("abc", &inverted, align, GUI_WRAPMODE_CHAR);
        }
    GUI_DispStringInRect("abc", nullptr, 0);
    GUI_DispStringAt(nullptr, 0, 0);

    // Without a font nothing is drawn or measured.
    fillScreen(0);
    GUI_SetFont(nullptr);
    GUI_RECT rect{0, 0, 799, 479};
    GUI_DispStringAt("abc", 10, 10);
    GUI_DispChar('a');
    GUI_DispDec(12, 3);
    GUI_DispStringInRectWrap("abc", &rect, 0, GUI_WRAPMODE_WORD);
    GUI_DispStringInRectEx("abc", &rect, 0, -1, GUI_ROTATE_CW);
    EXPECT_EQ(changed(), (Box{W, H, -1, -1}));
    EXPECT_EQ(GUI_GetStringDistX("abc"), 0);
    EXPECT_EQ(GUI_GetFontDistY(), 0);
    // The position is still stored without a font, but no character advances it.
    EXPECT_EQ(GUI_GetDispPosX(), 10);
}

TEST_F(GuiText, LongTextsFinish) {
    const std::string longText(200000, 'a');
    GUI_DispStringAt(longText.c_str(), 0, 0);
    EXPECT_EQ(GUI_GetDispPosX(), 800000);
    // On a black background only the ink counts. The last cell on the screen begins at 796, so its
    // ink ends at 798 and column 799 stays blank.
    EXPECT_EQ(changed(), (Box{0, 0, 798, 7})); // 'a' inks rows 0-7 of columns 0-2 of each cell
    std::string words;
    for (int i = 0; i < 50000; ++i)
        words += "ab cde ";
    // The text is 350000 characters, roughly 1750 lines of 200 cells, so with bottom alignment
    // most of it lies above the screen and has to be laid out but not shown.
    GUI_RECT screenRect{0, 0, 799, 479};
    GUI_RECT sliver{400, 0, 400, 479}; // narrower than any glyph: a character a line
    for (int wrap : {GUI_WRAPMODE_WORD, GUI_WRAPMODE_CHAR}) {
        fillScreen(0);
        GUI_DispStringInRectWrap(words.c_str(), &screenRect, GUI_TA_HCENTER | GUI_TA_BOTTOM, wrap);
        GUI_DispStringInRectWrap(words.c_str(), &sliver, GUI_TA_LEFT, wrap);
        EXPECT_NE(changed(), (Box{W, H, -1, -1}));
    }
}

// ---------------------------------------------------------------- stored fonts

TEST_F(GuiText, StoredFontBecomesCurrentAndKeepsItsMetrics) {
    StoredFont data = storedFont(Y_SIZE, Y_DIST, BASELINE, letterGlyphs());
    GUI_FONT font;
    // Another font is made current first, so that the check on GUI_GetFont() proves that the
    // creation changed it.
    GUI_SetFont(&GUI_FontArial8);
    ASSERT_TRUE(GUI_SIF_CreateFont(data.data(), data.size, &font));
    EXPECT_EQ(GUI_GetFont(), &font);
    EXPECT_EQ(font.ySize, Y_SIZE);
    EXPECT_EQ(font.yDist, Y_DIST);
    EXPECT_EQ(font.baseline, BASELINE);
    // One range for the blank and one for 'a' to 'h', with 1 + 8 glyphs in all.
    EXPECT_EQ(font.rangeCount, 2);
    EXPECT_EQ(font.glyphCount, 9);
    EXPECT_EQ(fontBitsPerPixel(font), 1u);
    EXPECT_EQ(GUI_GetStringDistX("ab c"), 16);
}

TEST_F(GuiText, StoredFontDataThatDoNotFitAreRefused) {
    // 'a' and 'b' in one range: header 16, range 4, records at 20 and 32, bitmaps at 44 and 52.
    const std::vector<TestGlyph> all = letterGlyphs();
    // Skips the blank at the front and takes 'a' and 'b', whose codes are adjacent and so share a
    // range.
    const std::vector<TestGlyph> two(all.begin() + 1, all.begin() + 3);
    // The cases below patch fixed byte positions. If the layout made by storedFont() changed, they
    // would hit other fields, so the test stops here instead.
    ASSERT_EQ(storedFont(Y_SIZE, Y_DIST, BASELINE, two).size, 60u);
    // The patches are copied in the host's byte order, which agrees with the stored data on a
    // little-endian host.
    auto set16 = [](size_t at, uint16_t v) {
        return [=](StoredFont& f) { std::memcpy(f.bytes() + at, &v, 2); };
    };
    auto set32 = [](size_t at, uint32_t v) {
        return [=](StoredFont& f) { std::memcpy(f.bytes() + at, &v, 4); };
    };
    struct Case {
        const char* what;
        std::function<void(StoredFont&)> change;
        int64_t sizeChange;
        bool accepted;
    };
    // Each refusal passes a limit of the 60 bytes: 'a' to 'f' would need 20 + 6 * 12 = 92, a
    // bitmap at 53 would end at 61, and offset 0xFFFFFFFF plus 8 wraps to 7 in 32 bits. A width of
    // 9 needs two bytes a row where the record says one. Offsets do not matter when the bitmap has
    // no rows or no columns.
    const Case cases[] = {
        {"as built", [](StoredFont&) {}, 0, true},
        {"last bitmap cut by one byte", [](StoredFont&) {}, -1, false},
        {"shorter than the header", [](StoredFont&) {}, -45, false},
        {"empty", [](StoredFont&) {}, -60, false},
        {"magic", [](StoredFont& f) { f.bytes()[3] = 'Q'; }, 0, false},
        {"ranges past the end", set16(14, 0xFFFF), 0, false},
        {"range backwards", set16(18, 'a' - 1), 0, false},
        {"more codes than records fit", set16(18, 'f'), 0, false},
        {"more codes than a font holds",
         [](StoredFont& f) { std::memcpy(f.bytes() + 16, "\x00\x00\xFF\xFF", 4); }, 0, false},
        {"bitmap one byte later", set32(32 + 8, 53), 0, false},
        {"bitmap offset wraps round", set32(32 + 8, 0xFFFFFFFF), 0, false},
        {"rows too short for the width", set16(20 + 4, 0), 0, false},
        {"width beyond the row", set16(20, 9), 0, false},
        {"no rows, so no bitmap to check",
         [](StoredFont& f) {
             std::memcpy(f.bytes() + 4, "\x00\x00", 2);
             std::memcpy(f.bytes() + 32 + 8, "\xFF\xFF\xFF\xFF", 4);
         },
         0, true},
        {"blank glyph points anywhere",
         [](StoredFont& f) {
             std::memcpy(f.bytes() + 20, "\x00\x00", 2);
             std::memcpy(f.bytes() + 20 + 8, "\xFF\xFF\xFF\xFF", 4);
         },
         0, true},
        {"extra bytes after", [](StoredFont&) {}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoredFont data = storedFont(Y_SIZE, Y_DIST, BASELINE, two);
        // Adds memory only and leaves data.size alone, so a size given as four bytes too long
        // still describes bytes that exist.
        data.words.resize(data.words.size() + 1); // room for "extra bytes after"
        c.change(data);
        // The sum is done in 64 bits, so the negative changes work: 60 - 45 is 15, one byte short
        // of the header.
        const uint32_t size = static_cast<uint32_t>(data.size + c.sizeChange);
        GUI_FONT font;
        // A known filling lets the test see that a refused call writes nothing to the font, not
        // even part of it.
        std::memset(&font, 0xAB, sizeof font);
        GUI_FONT untouched = font;
        // Set afresh for each case, since an accepted one leaves its own font current, and a
        // refusal must leave the former font in place.
        GUI_SetFont(&GUI_FontArial8);
        EXPECT_EQ(GUI_SIF_CreateFont(data.data(), size, &font), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(GUI_GetFont(), &font);
            GUI_DispStringAt("abab", 10, 10); // whatever the records say, it stays on the screen
        } else {
            EXPECT_EQ(std::memcmp(&font, &untouched, sizeof font), 0);
            EXPECT_EQ(GUI_GetFont(), &GUI_FontArial8);
        }
    }

    // Data off a 4-byte boundary are used in place as well (the image puts them right after a
    // name of any length); no data is no font.
    StoredFont data = storedFont(Y_SIZE, Y_DIST, BASELINE, two);
    // One word more than the data, so that the copy that begins at byte 1 still fits: 1 + 60 bytes
    // in 64.
    std::vector<uint32_t> shifted(data.words.size() + 1);
    uint8_t* odd = reinterpret_cast<uint8_t*>(shifted.data()) + 1;
    std::memcpy(odd, data.data(), data.size);
    GUI_FONT font;
    GUI_FONT aligned;
    ASSERT_TRUE(GUI_SIF_CreateFont(data.data(), data.size, &aligned));
    ASSERT_TRUE(GUI_SIF_CreateFont(odd, data.size, &font));
    EXPECT_EQ(GUI_GetFont(), &font);
    for (uint16_t code : {uint16_t{'a'}, uint16_t{'b'}}) {
        const GUI_FONT_GLYPH *shiftedGlyph = fontGlyph(font, code), *alignedGlyph = fontGlyph(aligned, code);
        ASSERT_NE(shiftedGlyph, nullptr) << code;
        EXPECT_EQ(shiftedGlyph->xDist, alignedGlyph->xDist) << code;
        EXPECT_EQ(shiftedGlyph->offset, alignedGlyph->offset) << code;
        // The bits must point into the shifted buffer itself, which shows that the data are not
        // copied and must stay alive as long as the font.
        EXPECT_EQ(fontGlyphBits(font, *shiftedGlyph), odd + alignedGlyph->offset) << code;
    }
    EXPECT_FALSE(GUI_SIF_CreateFont(nullptr, data.size, &font));
    EXPECT_FALSE(GUI_SIF_CreateFont(data.data(), data.size, nullptr));
}

} // namespace
