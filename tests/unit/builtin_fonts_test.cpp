// The built-in font data against the font list (names, kinds, heights), the record format's own
// rules, and the lookups of font.h on stored-font data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "firmware/graphics/fonts/builtin_fonts.h"

namespace {

struct Expected {
    const GUI_FONT* font;
    const char* name;
    FontKind kind;
    int height;
};

constexpr FontKind P1 = FontKind::Proportional1;
constexpr FontKind PAA = FontKind::ProportionalAA4;
constexpr FontKind M1 = FontKind::Monospaced1;
constexpr FontKind MAA = FontKind::MonospacedAA4;

// Every built-in font of the font table with its line height.
const Expected FONTS[] = {
    {&GUI_FontArial8, "Arial8", P1, 14},          {&GUI_FontArial8B, "Arial8B", P1, 14},
    {&GUI_FontArial10, "Arial10", P1, 16},        {&GUI_FontArial10B, "Arial10B", P1, 16},
    {&GUI_FontArial10AA4, "Arial10AA4", PAA, 16}, {&GUI_FontArial10BAA4, "Arial10BAA4", PAA, 16},
    {&GUI_FontArial12AA4, "Arial12AA4", PAA, 18}, {&GUI_FontArial12BAA4, "Arial12BAA4", PAA, 19},
    {&GUI_FontArial14AA4, "Arial14AA4", PAA, 22}, {&GUI_FontArial14BAA4, "Arial14BAA4", PAA, 22},
    {&GUI_FontArial16AA4, "Arial16AA4", PAA, 25}, {&GUI_FontArial16BAA4, "Arial16BAA4", PAA, 26},
    {&GUI_FontArial20AA4, "Arial20AA4", PAA, 32}, {&GUI_FontArial20BAA4, "Arial20BAA4", PAA, 32},
    {&GUI_FontArial24AA4, "Arial24AA4", PAA, 38}, {&GUI_FontArial24BAA4, "Arial24BAA4", PAA, 38},
    {&GUI_FontArial32AA4, "Arial32AA4", PAA, 50}, {&GUI_FontArial32BAA4, "Arial32BAA4", PAA, 51},
    {&GUI_FontMono48, "Mono48", M1, 83},          {&GUI_FontMono64, "Mono64", M1, 110},
    {&GUI_FontMono8AA4, "Mono8AA4", MAA, 14},     {&GUI_FontMono8BAA4, "Mono8BAA4", MAA, 14},
    {&GUI_FontMono10AA4, "Mono10AA4", MAA, 17},   {&GUI_FontMono10BAA4, "Mono10BAA4", MAA, 17},
    {&GUI_FontMono12AA4, "Mono12AA4", MAA, 20},   {&GUI_FontMono12BAA4, "Mono12BAA4", MAA, 20},
    {&GUI_FontMono14AA4, "Mono14AA4", MAA, 24},   {&GUI_FontMono14BAA4, "Mono14BAA4", MAA, 24},
    {&GUI_FontMono16AA4, "Mono16AA4", MAA, 28},   {&GUI_FontMono16BAA4, "Mono16BAA4", MAA, 28},
    {&GUI_FontMono20AA4, "Mono20AA4", MAA, 35},   {&GUI_FontMono20BAA4, "Mono20BAA4", MAA, 35},
    {&GUI_FontMono24AA4, "Mono24AA4", MAA, 42},   {&GUI_FontMono24BAA4, "Mono24BAA4", MAA, 42},
    {&GUI_FontMono32AA4, "Mono32AA4", MAA, 54},   {&GUI_FontMono32BAA4, "Mono32BAA4", MAA, 54},
    {&GUI_Font16_1, "Font16_1", P1, 16},          {&GUI_Font16B_1, "Font16B_1", P1, 16},
};

void PrintTo(const Expected& expected, std::ostream* out) {
    *out << expected.name;
}

bool inRanges(unsigned code) {
    return (code >= 0x20 && code <= 0x7F) || (code >= 0xA0 && code <= 0xFF);
}

// Codes that show nothing: the two spaces, DEL and the soft hyphen may be blank.
bool mayBeBlank(unsigned code) {
    return code == 0x20 || code == 0xA0 || code == 0x7F || code == 0xAD;
}

unsigned pixelLevel(const GUI_FONT& font, const GUI_FONT_GLYPH& glyph, const uint8_t* bits, unsigned row,
                    unsigned column) {
    const uint8_t* line = bits + row * glyph.bytesPerLine;
    if (fontBitsPerPixel(font) == 1) return (line[column / 8] >> (7 - column % 8)) & 1;
    return (line[column / 2] >> (column % 2 ? 0 : 4)) & 0xF;
}

int advanceOf(const GUI_FONT& font, const char* text) {
    int width = 0;
    for (; *text; ++text)
        width += fontGlyph(font, static_cast<uint8_t>(*text))->xDist;
    return width;
}

class BuiltinFont : public testing::TestWithParam<Expected> {};

TEST_P(BuiltinFont, HasTheListedHeightKindAndMetrics) {
    const Expected& expected = GetParam();
    const GUI_FONT& font = *expected.font;
    EXPECT_EQ(font.kind, expected.kind);
    EXPECT_EQ(font.ySize, expected.height);
    EXPECT_EQ(font.yDist, expected.height);
    EXPECT_EQ(font.flags, FONT_ROWS_CROPPED);
    // The baseline leaves room for descenders; capitals stand taller than small letters.
    EXPECT_GT(font.baseline, expected.height / 2);
    EXPECT_LT(font.baseline, expected.height);
    EXPECT_GT(font.lHeight, 0);
    EXPECT_LT(font.lHeight, font.cHeight);
    EXPECT_LE(font.cHeight, font.baseline);
    // Letters without descenders stand on the baseline, capitals cHeight tall, small letters lHeight.
    for (const char* text = "HEMZxz"; *text; ++text) {
        const GUI_FONT_GLYPH& glyph = *fontGlyph(font, static_cast<uint8_t>(*text));
        EXPECT_EQ(glyph.firstRow + glyph.rowCount, font.baseline) << *text;
        EXPECT_EQ(glyph.rowCount, *text >= 'a' ? font.lHeight : font.cHeight) << *text;
    }
}

TEST_P(BuiltinFont, CoversExactlyTheTwoLatin1Ranges) {
    const GUI_FONT& font = *GetParam().font;
    ASSERT_EQ(font.rangeCount, 2);
    EXPECT_EQ(font.glyphCount, 192);
    for (unsigned code = 0; code <= 0x1FF; ++code)
        EXPECT_EQ(fontGlyph(font, static_cast<uint16_t>(code)) != nullptr, inRanges(code))
            << std::hex << code;
    EXPECT_EQ(fontGlyph(font, 0xFFFF), nullptr);
    // Ranges in order: 0xA0 follows 0x7F in the glyph table.
    EXPECT_EQ(fontGlyph(font, 0x7F) + 1, fontGlyph(font, 0xA0));
}

TEST_P(BuiltinFont, GlyphsArePackedTightlyInsideTheCell) {
    const GUI_FONT& font = *GetParam().font;
    const unsigned bitsPerPixel = fontBitsPerPixel(font);
    uint32_t nextOffset = 0;
    for (unsigned code = 0; code <= 0xFF; ++code) {
        if (!inRanges(code)) continue;
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << code);
        const GUI_FONT_GLYPH& glyph = *fontGlyph(font, static_cast<uint16_t>(code));
        EXPECT_GT(glyph.xDist, 0);
        EXPECT_LE(glyph.xDist, font.yDist); // no Latin-1 character is wider than the line is tall
        EXPECT_LE(glyph.xSize, glyph.xDist + font.yDist / 4); // overhang stays small
        const uint8_t* bits = fontGlyphBits(font, glyph);
        if (glyph.xSize == 0) {
            EXPECT_TRUE(mayBeBlank(code));
            EXPECT_EQ(glyph.rowCount, 0);
            EXPECT_EQ(glyph.bytesPerLine, 0);
            continue;
        }
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(glyph.bytesPerLine, (glyph.xSize * bitsPerPixel + 7) / 8);
        EXPECT_LE(glyph.firstRow + glyph.rowCount, font.ySize);
        // One bitmap after another, in code order, nothing between them.
        EXPECT_EQ(glyph.offset, nextOffset);
        nextOffset = glyph.offset + glyph.rowCount * glyph.bytesPerLine;
        // Ink in the first and last row and in the last column; nothing in the padding bits.
        bool inkFirst = false, inkLast = false, inkRight = false;
        for (unsigned row = 0; row < glyph.rowCount; ++row) {
            for (unsigned column = 0; column < glyph.bytesPerLine * 8 / bitsPerPixel; ++column) {
                const unsigned level = pixelLevel(font, glyph, bits, row, column);
                if (column >= glyph.xSize) {
                    EXPECT_EQ(level, 0u) << "padding in row " << row;
                    continue;
                }
                inkFirst |= level && row == 0;
                inkLast |= level && row + 1 == glyph.rowCount;
                inkRight |= level && column + 1 == glyph.xSize;
            }
        }
        EXPECT_TRUE(inkFirst && inkLast && inkRight);
    }
    EXPECT_EQ(nextOffset, font.dataSize);
    // Every visible character has ink.
    for (const char* text = "AWgjqy09~!"; *text; ++text)
        EXPECT_GT(fontGlyph(font, static_cast<uint8_t>(*text))->xSize, 0) << *text;
    EXPECT_GT(fontGlyph(font, 0xC5)->xSize, 0);
    EXPECT_GT(fontGlyph(font, 0xFF)->xSize, 0);
}

TEST_P(BuiltinFont, AntiAliasedFontsUseTheirLevels) {
    const GUI_FONT& font = *GetParam().font;
    if (fontBitsPerPixel(font) != 4) GTEST_SKIP() << "1-bit font";
    bool seen[16] = {};
    for (uint32_t i = 0; i < font.dataSize; ++i) {
        seen[font.data[i] >> 4] = true;
        seen[font.data[i] & 0xF] = true;
    }
    int levels = 0;
    for (bool level : seen)
        levels += level;
    EXPECT_TRUE(seen[15]) << "no full-intensity pixel";
    EXPECT_GE(levels, 14) << "hardly any intermediate levels";
}

TEST_P(BuiltinFont, MonospacedFontsHaveOneAdvanceOthersDoNot) {
    const GUI_FONT& font = *GetParam().font;
    const uint16_t advance = fontGlyph(font, 'M')->xDist;
    bool allSame = true;
    for (unsigned code = 0x20; code <= 0xFF; ++code)
        if (const GUI_FONT_GLYPH* glyph = fontGlyph(font, static_cast<uint16_t>(code)))
            allSame &= glyph->xDist == advance;
    EXPECT_EQ(allSame, fontIsMonospaced(font));
    EXPECT_EQ(fontGlyph(font, ' ')->xDist, fontGlyph(font, 0xA0)->xDist);
}

INSTANTIATE_TEST_SUITE_P(All, BuiltinFont, testing::ValuesIn(FONTS),
                         [](const testing::TestParamInfo<Expected>& info) { return info.param.name; });

TEST(BuiltinFonts, BoldIsWiderAndLargerSizesAreTaller) {
    const GUI_FONT* const regular[] = {&GUI_FontArial8,     &GUI_FontArial10,    &GUI_FontArial10AA4,
                                       &GUI_FontArial14AA4, &GUI_FontArial24AA4, &GUI_FontArial32AA4,
                                       &GUI_Font16_1};
    const GUI_FONT* const bold[] = {&GUI_FontArial8B,     &GUI_FontArial10B,    &GUI_FontArial10BAA4,
                                    &GUI_FontArial14BAA4, &GUI_FontArial24BAA4, &GUI_FontArial32BAA4,
                                    &GUI_Font16B_1};
    for (size_t i = 0; i < std::size(regular); ++i)
        EXPECT_GT(advanceOf(*bold[i], "Hello, World"), advanceOf(*regular[i], "Hello, World")) << i;

    const GUI_FONT* const growing[] = {&GUI_FontArial10AA4, &GUI_FontArial12AA4, &GUI_FontArial14AA4,
                                       &GUI_FontArial16AA4, &GUI_FontArial20AA4, &GUI_FontArial24AA4,
                                       &GUI_FontArial32AA4, &GUI_FontMono8AA4,   &GUI_FontMono10AA4,
                                       &GUI_FontMono12AA4,  &GUI_FontMono14AA4,  &GUI_FontMono16AA4,
                                       &GUI_FontMono20AA4,  &GUI_FontMono24AA4,  &GUI_FontMono32AA4,
                                       &GUI_FontMono48,     &GUI_FontMono64};
    for (size_t i = 1; i < std::size(growing); ++i) {
        if (growing[i] == &GUI_FontMono8AA4) continue; // a new series starts
        EXPECT_GT(growing[i]->cHeight, growing[i - 1]->cHeight) << i;
        EXPECT_GE(advanceOf(*growing[i], "Hello"), advanceOf(*growing[i - 1], "Hello")) << i;
    }
}

// Stored-font data as the resource image holds it: "GUIP", metrics, ranges, character records,
// bitmaps. font.h's records read it in place.
struct StoredFont {
    alignas(4) uint8_t bytes[128] = {};
    GUI_FONT font{};

    void put16(size_t at, uint16_t value) {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    }
    void put32(size_t at, uint32_t value) {
        put16(at, static_cast<uint16_t>(value));
        put16(at + 2, static_cast<uint16_t>(value >> 16));
    }
    // Character record i: xSize, xDist, bytesPerLine, unused, offset.
    void character(size_t i, uint16_t xSize, uint16_t xDist, uint16_t bytesPerLine, uint32_t offset) {
        const size_t at = 24 + 12 * i;
        put16(at, xSize);
        put16(at + 2, xDist);
        put16(at + 4, bytesPerLine);
        put16(at + 6, 0xBEEF); // unused: must not be read as cropped rows
        put32(at + 8, offset);
    }

    // Two ranges, 'A'-'B' and 0xE9 alone; 3 rows a glyph; bitmaps at 60.
    StoredFont() {
        std::memcpy(bytes, "GUIP", 4);
        put16(4, 3);  // YSize
        put16(6, 4);  // YDist
        put16(8, 2);  // Baseline
        put16(14, 2); // ranges
        put16(16, 'A');
        put16(18, 'B');
        put16(20, 0xE9);
        put16(22, 0xE9);
        character(0, 5, 6, 1, 60);
        character(1, 9, 10, 2, 63);
        character(2, 4, 5, 1, 126); // its rows would run past the data
        // As a stored-font loader would build it: whole-cell glyphs, records read in place.
        font.kind = FontKind::Proportional1;
        font.ySize = 3;
        font.yDist = 4;
        font.baseline = 2;
        font.rangeCount = 2;
        font.glyphCount = 3;
        font.ranges = reinterpret_cast<const GUI_FONT_RANGE*>(bytes + 16);
        font.glyphs = reinterpret_cast<const GUI_FONT_GLYPH*>(bytes + 24);
        font.data = bytes;
        font.dataSize = sizeof bytes;
    }
};

TEST(FontRecords, ReadStoredFontDataInPlace) {
    StoredFont stored;
    const GUI_FONT& font = stored.font;
    const GUI_FONT_GLYPH* b = fontGlyph(font, 'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->xSize, 9);
    EXPECT_EQ(b->xDist, 10);
    EXPECT_EQ(b->offset, 63u);
    EXPECT_EQ(fontGlyphFirstRow(font, *b), 0u);
    EXPECT_EQ(fontGlyphRowCount(font, *b), 3u); // whole cell, whatever the unused field holds
    EXPECT_EQ(fontGlyphBits(font, *b), stored.bytes + 63);
    EXPECT_EQ(fontGlyph(font, 0xE9), fontGlyph(font, 'A') + 2);
    for (uint16_t code : {uint16_t{'@'}, uint16_t{'C'}, uint16_t{0xE8}, uint16_t{0xEA}, uint16_t{0}})
        EXPECT_EQ(fontGlyph(font, code), nullptr) << code;
}

TEST(FontRecords, RefuseGlyphsThatReachOutsideTheirData) {
    StoredFont stored;
    GUI_FONT& font = stored.font;
    EXPECT_EQ(fontGlyphBits(font, *fontGlyph(font, 0xE9)), nullptr); // rows past the end

    stored.character(0, 9, 6, 1, 60); // 9 pixels do not fit in one byte
    EXPECT_EQ(fontGlyphBits(font, *fontGlyph(font, 'A')), nullptr);
    stored.character(0, 5, 6, 1, 0xFFFFFFFF); // offset beyond the data, not wrapping round
    EXPECT_EQ(fontGlyphBits(font, *fontGlyph(font, 'A')), nullptr);
    stored.character(0, 5, 6, 1, 125); // the last 3 bytes exactly
    EXPECT_EQ(fontGlyphBits(font, *fontGlyph(font, 'A')), stored.bytes + 125);

    font.glyphCount = 2; // fewer records than the ranges name
    EXPECT_EQ(fontGlyph(font, 0xE9), nullptr);
    stored.put16(20, 0xF0); // a range ending before it starts
    EXPECT_EQ(fontGlyph(font, 0xE9), nullptr);
    EXPECT_NE(fontGlyph(font, 'A'), nullptr);
}

} // namespace
