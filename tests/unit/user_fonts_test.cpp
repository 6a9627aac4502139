// User fonts as any writer of the resource image may lay them out: the layout puts a font's data
// right after its name, so they start at whatever byte the name ends on. The images here are
// written by hand from the layout, with no padding anywhere, and the fonts are used through the
// commands: selected, reported, listed and drawn. A font that cannot be used is never reported
// as the current one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/graphics/fonts/builtin_fonts.h"
#include "firmware/graphics/text_commands.h"
#include "firmware/gui/gui.h"
#include "firmware/resources/ext_mem.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/screen_compare.h"

namespace {

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Stored-font data for the one code 'A': cell 2 rows high, a glyph 2 pixels wide whose top row
// lights its left pixel and whose bottom row its right one. `magic` lets a test spoil it.
std::vector<uint8_t> fontData(const char* magic = "GUIP") {
    std::vector<uint8_t> f(magic, magic + 4);
    for (unsigned v : {2, 2, 2, 1, 2}) // YSize, YDist, Baseline, LHeight, CHeight
        put16(f, v);
    put16(f, 1); // one range: 'A' to 'A'
    put16(f, 'A');
    put16(f, 'A');
    for (unsigned v : {2, 3, 1, 0}) // XSize, XDist, BytesPerLine, unused
        put16(f, v);
    put32(f, 16 + 4 + 12); // the glyph's bits follow this record
    f.push_back(0x80);
    f.push_back(0x40);
    return f;
}

struct Font {
    std::string name;
    std::vector<uint8_t> data;
};

// Header, directory, an empty macro table as record 0 and the fonts as records 1 on, each
// record straight after the one before. `lead` bytes of nothing come before the first font, to
// move its data onto another byte. `dataAt` gets where each font's data start.
std::vector<uint8_t> imageOf(const std::vector<Font>& fonts, unsigned lead, std::vector<uint32_t>& dataAt) {
    const unsigned records = 1 + static_cast<unsigned>(fonts.size());
    std::vector<uint8_t> image;
    put16(image, 0xFEEB);
    put16(image, records);
    put32(image, 0); // the size, once known
    const uint32_t tableAt = 8 + 12 * records;
    image.resize(tableAt + lead, 0);
    image[8] = 3; // record 0: the macro table, 0 items, at the end of the directory
    set32(image, 8 + 4, tableAt);
    dataAt.clear();
    for (unsigned i = 0; i < fonts.size(); ++i) {
        const uint32_t at = static_cast<uint32_t>(image.size());
        put32(image, at + 8);                                      // the name
        put32(image, at + 8 + uint32_t(fonts[i].name.size()) + 1); // the data, right after it
        image.insert(image.end(), fonts[i].name.begin(), fonts[i].name.end());
        image.push_back(0);
        dataAt.push_back(static_cast<uint32_t>(image.size()));
        image.insert(image.end(), fonts[i].data.begin(), fonts[i].data.end());
        const size_t entry = 8 + 12 * (i + 1);
        image[entry] = 4;
        set32(image, entry + 4, at);
        set32(image, entry + 8, static_cast<uint32_t>(image.size()) - at);
    }
    set32(image, 4, static_cast<uint32_t>(image.size()));
    return image;
}

constexpr uint16_t UNTOUCHED = 0x1234;

using test_screen::at;

// The controller after start-up in font "16", white on black, on a screen of one other colour.
class UserFonts : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig{{.settings = test_rig::bannerOff}};

    void SetUp() override {
        GUI_SetColor(0xFFFFFF);
        GUI_SetBkColor(0x000000);
        ASSERT_STREQ(ZQ_GetCurrentFontName(), "16");
        test_screen::fill(UNTOUCHED);
    }

    void load(const std::vector<uint8_t>& image) {
        std::memset(ExtMemBuffer, 0, ExtMemSize);
        std::memcpy(ExtMemBuffer, image.data(), image.size());
        ZQ_Fixup_ExtMem();
    }
    unsigned run(unsigned (*handler)(char*), const std::string& text) { return rig.run(handler, text); }
    std::string reply(unsigned (*handler)(char*), const char* text) { return rig.reply(handler, text); }
};

TEST_F(UserFonts, DataAtAnyByteOfTheImageAreSelectedReportedAndDrawn) {
    for (unsigned lead = 0; lead < 4; ++lead) {
        std::vector<uint32_t> dataAt;
        load(imageOf({{"tiny", fontData()}}, lead, dataAt));
        SCOPED_TRACE("font data at offset " + std::to_string(dataAt[0]));
        EXPECT_EQ(dataAt[0] % 4, (lead + 1) % 4); // "tiny" and its NUL end one byte past a word
        ASSERT_EQ(run(CmdFontSelect, "f tiny"), 1u);
        EXPECT_EQ(reply(CmdFontName, "f"), "tiny\r");
        EXPECT_EQ(GUI_GetFont(), &CmdFont);

        test_screen::fill(UNTOUCHED);
        ASSERT_EQ(run(CmdText, "t \"A\" 10 20"), 1u);
        EXPECT_EQ(at(10, 20), 0xFFFF);
        EXPECT_EQ(at(11, 20), 0x0000);
        EXPECT_EQ(at(10, 21), 0x0000);
        EXPECT_EQ(at(11, 21), 0xFFFF);
        EXPECT_EQ(at(12, 20), 0x0000); // the advance of 3 is background too
        EXPECT_EQ(at(13, 20), UNTOUCHED);
        EXPECT_EQ(GUI_GetDispPosX(), 13);
        ASSERT_TRUE(GUIDEMO_SetFont("16"));
    }
}

TEST_F(UserFonts, NamesOfEveryLengthFollowEachOtherUnpadded) {
    std::vector<uint32_t> dataAt;
    load(imageOf({{"tiny", fontData()}, {"ab", fontData()}, {"odd", fontData()}, {"wide", fontData()}}, 0,
                 dataAt));
    std::vector<bool> seen(4, false);
    for (uint32_t offset : dataAt)
        seen[offset % 4] = true;
    EXPECT_EQ(seen, std::vector<bool>(4, true)) << "each byte of a word starts one font's data";

    const std::string list = reply(CmdFontList, "f?"), stored = "m64\rtiny\rab\rodd\rwide\r";
    EXPECT_EQ(list.substr(list.size() - stored.size()), stored);
    for (const char* name : {"tiny", "ab", "odd", "wide"}) {
        ASSERT_EQ(run(CmdFontSelect, std::string("f ") + name), 1u) << name;
        EXPECT_EQ(reply(CmdFontName, "f"), std::string(name) + "\r");
        EXPECT_EQ(GUI_GetFont()->ySize, 2) << name;
    }
}

// A font found by name whose data cannot be built is refused, and the font before it stays,
// both drawing and reported.
TEST_F(UserFonts, AFontThatCannotBeUsedIsNeverReportedAsCurrent) {
    std::vector<uint8_t> cut = fontData();
    cut.resize(20); // last in the image: its character record lies past the end
    std::vector<uint32_t> dataAt;
    load(imageOf({{"nomagic", fontData("GUIX")}, {"good", fontData()}, {"cut", cut}}, 0, dataAt));

    for (const char* line : {"f nomagic", "f cut"}) {
        EXPECT_EQ(run(CmdFontSelect, line), 0u) << line;
        EXPECT_EQ(reply(CmdFontName, "f"), "16\r") << line;
        EXPECT_EQ(GUI_GetFont(), &GUI_FontArial16AA4) << line;
    }
    ASSERT_EQ(run(CmdFontSelect, "f good"), 1u);
    EXPECT_EQ(run(CmdFontSelect, "f cut"), 0u);
    EXPECT_EQ(reply(CmdFontName, "f"), "good\r");
    EXPECT_EQ(GUI_GetFont(), &CmdFont);
    EXPECT_EQ(CmdFont.ySize, 2);
}

// A stored name is stored text: XON and XOFF in it go to the host written out, never raw.
TEST_F(UserFonts, NamesWithFlowControlBytesAreWrittenOut) {
    std::vector<uint32_t> dataAt;
    load(imageOf({{"x\x11\x13", fontData()}}, 0, dataAt));
    ASSERT_TRUE(GUIDEMO_SetFont("x\x11\x13"));
    EXPECT_EQ(reply(CmdFontName, "f"), "x\\x11\\x13\r");
    const std::string list = reply(CmdFontList, "f?");
    EXPECT_EQ(list.substr(list.size() - 14), "m64\rx\\x11\\x13\r");
}

} // namespace
