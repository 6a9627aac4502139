// User fonts from TrueType and BDF: the stored-font data hold to the rules the firmware checks
// before it uses them in place, and glyphs sit in the cell as drawn.
#include <gtest/gtest.h>

#include "firmware/resources/image_format.h"
#include "tests/tools/veka5_res_support.h"
#include "tools/veka5-res/bdf_font.h"
#include "tools/veka5-res/input_error.h"
#include "tools/veka5-res/stored_font.h"
#include "tools/veka5-res/truetype_font.h"

using namespace image_format;

namespace veka5res::testing {
namespace {

// The number of bytes a font may take, passed to both font builders. It equals the limit for a
// whole image, 11534336 bytes, far more than the fonts here need.
constexpr uint64_t ROOM = 0xB00000;

// One decoded character record. The code is not stored in the record but follows from its place,
// and offset counts from the start of the font data, not from the end of the records.
struct ReadGlyph {
    uint16_t code, xSize, xDist, bytesPerLine;
    uint32_t offset;
};

// The stored-font data read the way the firmware reads them, failing the test on any record that
// would send the firmware outside the data.
struct ReadFont {
    // In the order of the header, from byte 4 on. The baseline is a row number counted from the
    // top of the cell, and the row just above it is the lowest one a letter such as "X" touches.
    // lHeight and cHeight are the heights of "x" and "X" above it.
    uint16_t ySize, yDist, baseline, lHeight, cHeight;
    std::vector<ReadGlyph> glyphs;
    std::vector<uint8_t> data;

    // Rows are packed with the leftmost pixel in the highest bit: x = 10 is in byte 1 of the row
    // under mask 0x80 >> 2 = 0x20. Nothing is checked here, so x must lie within the row's bytes
    // and y below ySize.
    bool pixel(const ReadGlyph& g, unsigned x, unsigned y) const {
        return data[g.offset + y * g.bytesPerLine + x / 8] & (0x80 >> (x % 8));
    }
    // Throws for a code without a record, which fails the test at once. The reference points into
    // glyphs and lasts only as long as that vector is left alone.
    const ReadGlyph& glyph(uint16_t code) const {
        for (const ReadGlyph& g : glyphs)
            if (g.code == code) return g;
        throw std::runtime_error("no record for the code");
    }
};

// Decodes the bytes in their stored order: the header, the table of ranges, then one record for
// every code of every range. The checks on the way cover what the firmware relies on, so each test
// that reads a font back runs them too.
ReadFont readBack(const StoredFont& font) {
    ReadFont read{};
    read.data = storedFontBytes(font);
    const std::vector<uint8_t>& d = read.data;
    EXPECT_EQ(readLe32(&d[0]), STORED_FONT_MAGIC);
    read.ySize = readLe16(&d[4]);
    read.yDist = readLe16(&d[6]);
    read.baseline = readLe16(&d[8]);
    read.lHeight = readLe16(&d[10]);
    read.cHeight = readLe16(&d[12]);
    const unsigned ranges = readLe16(&d[14]);
    // The first character record comes after the whole range table, so its place depends on the
    // number of ranges.
    size_t at = STORED_FONT_HEADER_SIZE + STORED_FONT_RANGE_SIZE * ranges;
    for (unsigned r = 0; r < ranges; ++r) {
        // A range is two 16-bit codes and the table starts at byte 16, so range 1 has its codes at
        // bytes 20 and 22.
        const uint16_t first = readLe16(&d[16 + 4 * r]), last = readLe16(&d[18 + 4 * r]);
        EXPECT_LE(first, last);
        // The counter is 32 bits wide so that a range ending at 0xFFFF can end; a 16-bit one would
        // wrap to 0 and go on. The position runs on from one range to the next and is not reset.
        for (uint32_t code = first; code <= last; ++code, at += STORED_FONT_CHAR_SIZE) {
            EXPECT_LE(at + STORED_FONT_CHAR_SIZE, d.size());
            const ReadGlyph g{static_cast<uint16_t>(code), readLe16(&d[at]), readLe16(&d[at + 2]),
                              readLe16(&d[at + 4]), readLe32(&d[at + 8])};
            // A row must have a bit for every pixel of the width. An empty record passes with 0
            // for both.
            EXPECT_GE(g.bytesPerLine * 8u, g.xSize) << code;
            // Every glyph stores all rows of the cell, however small its ink is. The sum is made
            // in 64 bits, so a huge offset cannot wrap round and seem to fit.
            EXPECT_LE(g.offset + uint64_t{read.ySize} * g.bytesPerLine, d.size()) << code;
            read.glyphs.push_back(g);
        }
    }
    return read;
}

// The cell rows that some glyph has ink in.
std::vector<bool> inkedRows(const ReadFont& font) {
    std::vector<bool> rows(font.ySize, false);
    for (const ReadGlyph& g : font.glyphs)
        for (unsigned y = 0; y < font.ySize; ++y)
            for (unsigned x = 0; x < g.xSize; ++x)
                if (font.pixel(g, x, y)) rows[y] = true;
    return rows;
}

// The uppermost row with ink, counted from the top of the cell, or -1 for a glyph that has none.
int topInkRow(const ReadFont& font, const ReadGlyph& g) {
    for (unsigned y = 0; y < font.ySize; ++y)
        for (unsigned x = 0; x < g.xSize; ++x)
            if (font.pixel(g, x, y)) return static_cast<int>(y);
    return -1;
}

TEST(TrueTypeFont, DejaVuSansFollowsTheStoredFontRules) {
    const StoredFont font =
        buildTrueTypeFont(DEJAVU_SANS, 20, std::vector<CodeRange>{{0x20, 0x7F}, {0xA0, 0xFF}}, ROOM);
    const ReadFont read = readBack(font);
    // Both ranges span 0x60 codes. Codes the face lacks count too, since each still gets a record.
    ASSERT_EQ(read.glyphs.size(), 0x60u + 0x60u);

    // The cell is as tall as the ink needs: its first and last rows are inked by some glyph.
    const std::vector<bool> rows = inkedRows(read);
    // Has to come before front() and back(), which need a vector that is not empty.
    ASSERT_GT(read.ySize, 15);
    EXPECT_TRUE(rows.front());
    EXPECT_TRUE(rows.back());
    // A smaller line distance would make the cells of neighbouring lines overlap.
    EXPECT_GE(read.yDist, read.ySize);
    EXPECT_GE(read.yDist, 23); // the face's line distance at 20 pixels
    // Row number baseline is read further down, so it has to be a row of the cell.
    ASSERT_LT(read.baseline, read.ySize);

    // "X" stands on the baseline and is CHeight tall, "x" LHeight.
    const ReadGlyph& bigX = read.glyph('X');
    const ReadGlyph& smallX = read.glyph('x');
    EXPECT_EQ(topInkRow(read, bigX), read.baseline - read.cHeight);
    EXPECT_EQ(topInkRow(read, smallX), read.baseline - read.lHeight);
    EXPECT_LT(read.lHeight, read.cHeight);
    bool standsOnBaseline = false;
    for (unsigned x = 0; x < bigX.xSize; ++x)
        standsOnBaseline |= read.pixel(bigX, x, read.baseline - 1u) && !read.pixel(bigX, x, read.baseline);
    EXPECT_TRUE(standsOnBaseline);

    // The face lacks 0x7F: an empty record. The space has an advance and nothing to draw.
    EXPECT_EQ(read.glyph(0x7F).xSize, 0);
    EXPECT_EQ(read.glyph(0x7F).xDist, 0);
    EXPECT_EQ(read.glyph(' ').xSize, 0);
    EXPECT_GT(read.glyph(' ').xDist, 0);

    // "J" starts one pixel left of the pen: shifted right, not cut, so column 0 holds ink.
    const ReadGlyph& j = read.glyph('J');
    bool leftColumnInked = false;
    for (unsigned y = 0; y < read.ySize; ++y)
        leftColumnInked |= read.pixel(j, 0, y);
    EXPECT_TRUE(leftColumnInked);
    // The width counts the column that lay left of the pen, so nothing was cut off at the right to
    // make room for it.
    EXPECT_EQ(j.xSize, 5);
}

TEST(TrueTypeFont, RefusesAFileThatIsNoFontAndRangesWithoutGlyphs) {
    ScratchFolder folder;
    writeText(folder / "fake.ttf", "not a font at all");
    EXPECT_THROW(buildTrueTypeFont(folder / "fake.ttf", 20, std::vector<CodeRange>{{0x20, 0x7E}}, ROOM),
                 InputError);
    // Written out instead of EXPECT_THROW because the message matters too. The face itself is
    // readable here; it just has no glyph for these codes.
    try {
        buildTrueTypeFont(DEJAVU_SANS, 20, std::vector<CodeRange>{{0xE000, 0xE010}}, ROOM);
        ADD_FAILURE() << "a font without glyphs in its ranges was accepted";
    } catch (const InputError& e) {
        EXPECT_EQ(std::string(e.what()),
                  DEJAVU_SANS.string() + ": the font has no glyph for any code of the ranges");
    }
}

// The box is 5 rows high and starts 2 below the baseline, which leaves 3 above. "j" has no DWIDTH
// and must take the font's, the rows of "x" carry a byte more than its width needs, and the glyph
// with ENCODING -1 has no code to be stored under.
constexpr const char* SHIFTED_BDF = R"(STARTFONT 2.1
FONTBOUNDINGBOX 4 5 -1 -2
STARTPROPERTIES 1
COMMENT no FONT_ASCENT: it comes from the bounding box (3), the descent is given
FONT_DESCENT 2
ENDPROPERTIES
DWIDTH 3 0
CHARS 3
STARTCHAR j
ENCODING 106
BBX 3 5 -1 -2
BITMAP
20
00
20
A0
40
ENDCHAR
STARTCHAR x
ENCODING 120
DWIDTH 4 0
BBX 3 2 0 0
BITMAP
A0FF
40FF
ENDCHAR
STARTCHAR unencoded
ENCODING -1
DWIDTH 4 0
BBX 0 0 0 0
BITMAP
ENDCHAR
ENDFONT
)";

TEST(BdfFont, PlacesGlyphsInTheCellAndShiftsInkLeftOfThePen) {
    // The range starts at "i", which the font lacks, so an empty record must come before the one
    // for "j".
    const StoredFont font =
        parseBdfFont(SHIFTED_BDF, "shifted.bdf", std::vector<CodeRange>{{'i', 'j'}, {'x', 'x'}}, ROOM);
    const ReadFont read = readBack(font);
    // The ascent 3 from the bounding box plus the given descent 2.
    EXPECT_EQ(read.ySize, 5);
    EXPECT_EQ(read.baseline, 3);
    EXPECT_EQ(read.yDist, 5);
    EXPECT_EQ(read.lHeight, 2);
    EXPECT_EQ(read.cHeight, 0); // no "X"
    EXPECT_EQ(read.glyph('i').xSize, 0);
    EXPECT_EQ(read.glyph('i').xDist, 0);

    const ReadGlyph& j = read.glyph('j');
    EXPECT_EQ(j.xSize, 3);
    EXPECT_EQ(j.xDist, 3); // the font's DWIDTH
    const std::vector<uint8_t> jRows(read.data.begin() + j.offset, read.data.begin() + j.offset + 5);
    // The box of "j" fills all 5 rows, so no blank rows are added. The bytes are those of the file
    // although the box starts at x = -1: the glyph moves right as a whole, and column 0 of the
    // cell holds what was column -1.
    EXPECT_EQ(jRows, (std::vector<uint8_t>{0x20, 0x00, 0x20, 0xA0, 0x40}));

    const ReadGlyph& x = read.glyph('x');
    EXPECT_EQ(x.xDist, 4);
    const std::vector<uint8_t> xRows(read.data.begin() + x.offset, read.data.begin() + x.offset + 5);
    // The box is 2 rows high and stands on the baseline at row 3, so it fills rows 1 and 2 and the
    // others stay blank.
    EXPECT_EQ(xRows, (std::vector<uint8_t>{0x00, 0xA0, 0x40, 0x00, 0x00})); // bits past BBX width dropped
}

TEST(BdfFont, PositionsOfErrors) {
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::string head = "STARTFONT 2.1\nFONTBOUNDINGBOX 4 4 0 -1\nSTARTPROPERTIES 2\nFONT_ASCENT 3\n"
                             "FONT_DESCENT 1\nENDPROPERTIES\n"; // lines 1-6
    // Something missing from a glyph is noticed only where the glyph ends, so too few rows and a
    // missing DWIDTH are reported at the ENDCHAR line, as is a repeated code. A glyph that leaves
    // the cell is reported at its BBX: height 3 at offset 1 reaches 3 + 1 = 4 rows up, and offset
    // -2 reaches 2 rows down.
    const std::vector<Case> cases = {
        {"no STARTFONT", "FONT x\n", "f.bdf:1: not a BDF file: expected STARTFONT"},
        {"a short BBX", head + "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 3 3 0\n",
         "f.bdf:10: BBX needs 4 whole numbers"},
        {"too few rows",
         head + "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 3 3 0 0\nBITMAP\n40\nENDCHAR\nENDFONT\n",
         "f.bdf:13: glyph \"A\" has 1 bitmap rows; BBX (line 10) says 3"},
        {"too many rows", head + "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 3 1 0 0\nBITMAP\n40\n40\n",
         "f.bdf:13: expected ENDCHAR after the 1 bitmap rows of BBX (line 10)"},
        {"a bad row", head + "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 9 1 0 0\nBITMAP\n4G\n",
         "f.bdf:12: bitmap row \"4G\": a glyph 9 pixels wide needs 4 hexadecimal digits a row"},
        {"no DWIDTH", head + "STARTCHAR A\nENCODING 65\nBBX 3 1 0 0\nBITMAP\n40\nENDCHAR\n",
         "f.bdf:12: glyph \"A\" has no DWIDTH"},
        {"no ENDCHAR", head + "STARTCHAR A\nENCODING 65\nSTARTCHAR B\n",
         "f.bdf:9: STARTCHAR inside glyph \"A\" (line 7), which has no ENDCHAR"},
        {"no ENDFONT", head + "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n",
         "f.bdf:13: the file ends without ENDFONT"},
        {"a code twice",
         head + "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
                "STARTCHAR A2\nENCODING 65\nDWIDTH 4 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\nENDFONT\n",
         "f.bdf:20: code 65 again; glyph \"A\" at line 7 has it"},
        {"a glyph above the cell",
         head + "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 1 3 0 1\nBITMAP\n80\n80\n80\nENDCHAR\nENDFONT\n",
         "f.bdf:10: glyph \"A\" (0x41) does not fit: its BBX reaches 4 rows above the baseline; the cell "
         "holds 3"},
        {"a glyph below the cell",
         head + "STARTCHAR A\nENCODING 65\nDWIDTH 4 0\nBBX 1 2 0 -2\nBITMAP\n80\n80\nENDCHAR\nENDFONT\n",
         "f.bdf:10: glyph \"A\" (0x41) does not fit: its BBX reaches 2 rows below the baseline; the cell "
         "holds 1"},
    };
    for (const Case& c : cases) {
        try {
            parseBdfFont(c.text, "f.bdf", std::vector<CodeRange>{{0x20, 0x7E}}, ROOM);
            // Reached only if the parser takes the bad text. The loop then goes on, so each case
            // is reported by its name.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const InputError& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
            EXPECT_TRUE(e.located()) << c.what;
        }
    }
}

// The second glyph is 5 rows high in a cell with 3 above the baseline, which would be an error for
// a chosen code. Its code 300 is not in the ranges, so the font must be accepted.
TEST(BdfFont, AGlyphOutsideTheRangesNeedNotFit) {
    const std::string text =
        "STARTFONT 2.1\nSTARTPROPERTIES 2\nFONT_ASCENT 3\nFONT_DESCENT 1\nENDPROPERTIES\n"
        "STARTCHAR A\nENCODING 65\nDWIDTH 2 0\nBBX 1 1 0 0\nBITMAP\n80\nENDCHAR\n"
        "STARTCHAR tall\nENCODING 300\nDWIDTH 2 0\nBBX 1 5 0 0\nBITMAP\n80\n80\n80\n80\n80\n"
        "ENDCHAR\nENDFONT\n";
    const ReadFont read = readBack(parseBdfFont(text, "f.bdf", std::vector<CodeRange>{{0x41, 0x41}}, ROOM));
    EXPECT_EQ(read.glyph('A').xSize, 1);
    // The one-pixel glyph stands on the baseline at row 3, so its ink is in row 2.
    EXPECT_TRUE(read.pixel(read.glyph('A'), 0, 2));
}

} // namespace
} // namespace veka5res::testing
