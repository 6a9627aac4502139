// The font table: every row in its place with a font of its height, lookup by exact name with
// the first row winning, the name iterator, and making built-in and stored fonts current.
#include "firmware/graphics/font_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/fonts/builtin_fonts.h"
#include "firmware/gui/gui.h"
#include "tests/unit/firmware_rig.h"

namespace {

// An expected row, written out apart from fontTable so that a change to the table shows up as a
// mismatch.
struct Row {
    // Not unique: "24", "24B", "32" and "32B" each occur twice in ROWS, so a name alone does not
    // identify a row.
    const char* name;
    const GUI_FONT* font;
    // Compared with the font's ySize, not with its line distance yDist.
    int height;
};

// Every row in table order, as the controller's font list gives them.
const Row ROWS[] = {
    {"8s", &GUI_FontArial8, 14},        {"8Bs", &GUI_FontArial8B, 14},     {"8", &GUI_FontArial8, 14},
    {"8B", &GUI_FontArial8B, 14},       {"10s", &GUI_FontArial10, 16},     {"10Bs", &GUI_FontArial10B, 16},
    {"10", &GUI_FontArial10AA4, 16},    {"10B", &GUI_FontArial10BAA4, 16}, {"12", &GUI_FontArial12AA4, 18},
    {"12B", &GUI_FontArial12BAA4, 19},  {"14", &GUI_FontArial14AA4, 22},   {"14B", &GUI_FontArial14BAA4, 22},
    {"16", &GUI_FontArial16AA4, 25},    {"16B", &GUI_FontArial16BAA4, 26}, {"20", &GUI_FontArial20AA4, 32},
    {"20B", &GUI_FontArial20BAA4, 32},  {"24", &GUI_FontArial24AA4, 38},   {"24B", &GUI_FontArial24BAA4, 38},
    {"32", &GUI_FontArial32AA4, 50},    {"32B", &GUI_FontArial32BAA4, 51}, {"48", &GUI_FontMono48, 83},
    {"64", &GUI_FontMono64, 110},       {"m8", &GUI_FontMono8AA4, 14},     {"m8B", &GUI_FontMono8BAA4, 14},
    {"m10", &GUI_FontMono10AA4, 17},    {"m10B", &GUI_FontMono10BAA4, 17}, {"m12", &GUI_FontMono12AA4, 20},
    {"m12B", &GUI_FontMono12BAA4, 20},  {"m14", &GUI_FontMono14AA4, 24},   {"m14B", &GUI_FontMono14BAA4, 24},
    {"m16", &GUI_FontMono16AA4, 28},    {"m16B", &GUI_FontMono16BAA4, 28}, {"m20", &GUI_FontMono20AA4, 35},
    {"m20B", &GUI_FontMono20BAA4, 35},  {"m24", &GUI_FontMono24AA4, 42},   {"m24B", &GUI_FontMono24BAA4, 42},
    {"m32", &GUI_FontMono32AA4, 54},    {"m32B", &GUI_FontMono32BAA4, 54}, {"m48", &GUI_FontMono48, 83},
    {"m64", &GUI_FontMono64, 110},      {"dummy", &GUI_FontArial8, 14},    {"10S", &GUI_FontArial8, 14},
    {"13", &GUI_FontArial10, 16},       {"13B", &GUI_FontArial10B, 16},    {"x16", &GUI_Font16_1, 16},
    {"x16B", &GUI_Font16B_1, 16},       {"18BC", &GUI_FontArial24AA4, 38}, {"24", &GUI_FontArial24AA4, 38},
    {"24B", &GUI_FontArial24AA4, 38},   {"24BC", &GUI_FontArial24AA4, 38}, {"32", &GUI_FontArial32AA4, 50},
    {"32B", &GUI_FontArial32AA4, 50},   {"4x6", &GUI_FontMono8AA4, 14},    {"6x8", &GUI_FontMono8AA4, 14},
    {"6x9", &GUI_FontMono8AA4, 14},     {"8x8", &GUI_FontMono8AA4, 14},    {"8x9", &GUI_FontMono8AA4, 14},
    {"8x10", &GUI_FontMono10AA4, 17},   {"8x12", &GUI_FontMono12AA4, 20},  {"8x13", &GUI_FontMono12AA4, 20},
    {"8x15B", &GUI_FontMono14AA4, 24},  {"8x16", &GUI_FontMono16AA4, 28},  {"8x16L", &GUI_FontMono16AA4, 28},
    {"12x24", &GUI_FontMono24AA4, 42},  {"14x24", &GUI_FontMono24AA4, 42}, {"16x32", &GUI_FontMono32AA4, 54},
    {"16x32i", &GUI_FontMono32AA4, 54}, {"24x48", &GUI_FontMono48, 83},    {"32x64", &GUI_FontMono64, 110},
    {"40x80", &GUI_FontMono64, 110},    {"60x120", &GUI_FontMono64, 110},
};
// The tests index ROWS with FONT_TABLE_ROWS as the bound, so a row added on one side only must
// stop the build, not read past the array.
static_assert(sizeof ROWS / sizeof ROWS[0] == FONT_TABLE_ROWS);

// The first row of that name: the one a lookup must find.
const Row& firstRowNamed(const char* name) {
    // Scanning from the top makes the earlier duplicate win: "24B" gives row 17 and never reaches
    // row 48.
    for (const Row& row : ROWS)
        if (std::strcmp(row.name, name) == 0) return row;
    // Only there to return a reference on every path; callers pass names taken from ROWS, so the
    // loop finds a match.
    return ROWS[0];
}

// The controller brought up to its graphics library: no font chosen by name yet.
class FontTable : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test. NoCurrentFontHasAnEmptyName and
    // BuiltInFontNeedsNoRecord depend on no name having been selected by this point.
    test_rig::FirmwareRig rig{{.through = StartupStep::Library}};
};

TEST_F(FontTable, RowsHoldTheirNamesAndFontsInOrderAndEndWithoutAName) {
    for (size_t i = 0; i < FONT_TABLE_ROWS; ++i) {
        // An assertion, not an expectation: a null name means the table ended early, and going on
        // would read beyond its end.
        ASSERT_NE(fontTable[i].name, nullptr) << "row " << i;
        EXPECT_STREQ(fontTable[i].name, ROWS[i].name) << "row " << i;
        // Compares addresses, so another font of the same height does not pass.
        EXPECT_EQ(fontTable[i].data, ROWS[i].font) << "row " << i << " " << ROWS[i].name;
        // Checks the library's font against the expected height; fontTable plays no part here.
        EXPECT_EQ(ROWS[i].font->ySize, ROWS[i].height) << "row " << i << " " << ROWS[i].name;
    }
    // The array holds one entry more than FONT_TABLE_ROWS, and its null name marks the end.
    EXPECT_EQ(fontTable[FONT_TABLE_ROWS].name, nullptr);
}

TEST_F(FontTable, EveryNameSelectsTheFontOfItsFirstRow) {
    for (const Row& row : ROWS) {
        // For a repeated name this differs from the row itself: the second "24B" lists
        // GUI_FontArial24AA4 but must select GUI_FontArial24BAA4.
        const Row& expected = firstRowNamed(row.name);
        ASSERT_TRUE(GUIDEMO_SetFont(row.name)) << row.name;
        EXPECT_EQ(GUI_GetFont(), expected.font) << row.name;
        EXPECT_EQ(GUI_GetFont()->ySize, expected.height) << row.name;
        EXPECT_EQ(GUI_GetFontDistY(), GUI_GetFont()->yDist) << row.name;
        EXPECT_STREQ(ZQ_GetCurrentFontName(), row.name);
        EXPECT_EQ(ZQ_GetFontPtr(), currFontPtr);
        // Selection and plain lookup must agree on the very entry, not merely on an equal name or
        // font.
        EXPECT_EQ(currFontPtr, ZQ_FindFont(row.name));
    }
}

TEST_F(FontTable, ShadowedNamesGiveTheEarlierRow) {
    // "32B" shows it by height: row 19 is 51 pixels, its alias row 51 only 50.
    struct Case {
        const char* name;
        // Index into fontTable, counted from 0.
        size_t row;
        const GUI_FONT* font;
    } cases[] = {
        {"24", 16, &GUI_FontArial24AA4},
        {"24B", 17, &GUI_FontArial24BAA4},
        {"32", 18, &GUI_FontArial32AA4},
        {"32B", 19, &GUI_FontArial32BAA4},
    };
    for (const Case& c : cases) {
        // The entry's address is the only proof for "24" and "32": rows 16 and 47 share one font,
        // as do rows 18 and 50, so the font check below would pass for either.
        EXPECT_EQ(ZQ_FindFont(c.name), &fontTable[c.row]) << c.name;
        ASSERT_TRUE(GUIDEMO_SetFont(c.name));
        EXPECT_EQ(GUI_GetFont(), c.font) << c.name;
    }
    // Reads the font left by the last case, "32B"; a case added after it changes this result.
    EXPECT_EQ(GUI_GetFont()->ySize, 51);
}

TEST_F(FontTable, DummyIsTheSmallestFontAndNamesMatchExactly) {
    ASSERT_TRUE(GUIDEMO_SetFont("dummy"));
    EXPECT_EQ(GUI_GetFont(), &GUI_FontArial8);
    EXPECT_EQ(ZQ_FindFont("10S"), &fontTable[41]); // upper case: the size-8 alias
    EXPECT_EQ(ZQ_FindFont("10s"), &fontTable[4]);
    // Near misses of real names: a prefix, extra characters, spaces at either end, the wrong case
    // and a trailing newline. The caller must therefore strip its text before a lookup.
    for (const char* name : {"", "1", "160", "16 ", " 16", "M8", "8b", "DUMMY", "m8bB", "60x1200", "16\n"})
        EXPECT_EQ(ZQ_FindFont(name), nullptr) << '"' << name << '"';
    EXPECT_EQ(ZQ_FindFont(nullptr), nullptr);
}

TEST_F(FontTable, AnUnknownNameKeepsTheCurrentFont) {
    ASSERT_TRUE(GUIDEMO_SetFont("m12B"));
    // Taken after a successful selection, so the two refused names have a current entry to
    // disturb.
    const FontEntry* before = currFontPtr;
    EXPECT_FALSE(GUIDEMO_SetFont("m13"));
    EXPECT_FALSE(GUIDEMO_SetFont(""));
    EXPECT_EQ(currFontPtr, before);
    EXPECT_EQ(GUI_GetFont(), &GUI_FontMono12BAA4);
    EXPECT_STREQ(ZQ_GetCurrentFontName(), "m12B");
}

TEST_F(FontTable, NoCurrentFontHasAnEmptyName) {
    // The result is an empty string, not null, while currFontPtr is null.
    EXPECT_STREQ(ZQ_GetCurrentFontName(), "");
    EXPECT_EQ(ZQ_GetFontPtr(), nullptr);
}

TEST_F(FontTable, NameIteratorWalksTheTableAndStartsAgain) {
    // The iterator keeps its position between calls, so the second round proves that reaching the
    // end rewinds it to row 0.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < FONT_TABLE_ROWS; ++i) {
            const char* name = ZQ_FontName();
            ASSERT_NE(name, nullptr) << "round " << round << " row " << i;
            EXPECT_STREQ(name, ROWS[i].name);
        }
        // This extra call consumes the end marker; a walk that stops before it leaves the iterator
        // partway for the next user.
        EXPECT_EQ(ZQ_FontName(), nullptr) << "round " << round;
    }
}

TEST_F(FontTable, NoStoredFontsWithoutAResourceImage) {
    // The rig was given no flash contents, so the Data Flash is erased and even index 0 has no
    // font.
    EXPECT_EQ(storedFontAt(0), nullptr);
}

// Stored-font data: header, one range ('A' only), one glyph with no pixels.
struct alignas(4) StoredFont {
    // Two-byte numbers have the low byte first, so 20, 0 is 20. The header takes bytes 0-15, the
    // range 16-19 and the glyph record 20-31, filling all 32.
    uint8_t bytes[32] = {
        'G', 'U', 'I', 'P', 20, 0, 22, 0, 16, 0, 9, 0, 13, 0, 1, 0, // ySize 20, yDist 22
        'A', 0,   'A', 0,                                           // range
        0,   0,   7,   0,   1,  0, 0,  0, 0,  0, 0, 0,              // xSize 0, xDist 7
    };
};

TEST_F(FontTable, StoredFontIsBuiltIntoTheRecordGiven) {
    StoredFont stored;
    FontEntry entry = {"mine", stored.bytes, sizeof stored.bytes};
    GUI_FONT record{};
    // Gives a known current font, so that a refused call can be seen to leave it alone.
    GUI_SetFont(&GUI_FontArial8);

    EXPECT_EQ(ZQ_SetFont(&entry, nullptr), 0) << "no record to build into";
    EXPECT_EQ(GUI_GetFont(), &GUI_FontArial8);

    EXPECT_EQ(ZQ_SetFont(&entry, &record), 1);
    // The library keeps the address of the caller's record, so the record must outlive its use as
    // the current font.
    EXPECT_EQ(GUI_GetFont(), &record);
    EXPECT_EQ(record.ySize, 20);
    EXPECT_EQ(record.yDist, 22);

    // 20 bytes are the 16-byte header and the 4-byte range, which leaves nothing of the glyph
    // record.
    FontEntry cut = {"cut", stored.bytes, 20}; // its glyph record lies past the end
    GUI_SetFont(&GUI_FontArial8);
    EXPECT_EQ(ZQ_SetFont(&cut, &record), 0);
    EXPECT_EQ(GUI_GetFont(), &GUI_FontArial8);
}

TEST_F(FontTable, BuiltInFontNeedsNoRecord) {
    // Row 12 is "16"; its font already exists as a GUI_FONT, so nothing has to be built.
    EXPECT_EQ(ZQ_SetFont(&fontTable[12], nullptr), 1);
    EXPECT_EQ(GUI_GetFont(), &GUI_FontArial16AA4);
    EXPECT_EQ(currFontPtr, nullptr) << "only GUIDEMO_SetFont makes an entry current";
    // A null entry is refused even when a record is supplied.
    EXPECT_EQ(ZQ_SetFont(nullptr, &CmdFont), 0);
}

} // namespace
