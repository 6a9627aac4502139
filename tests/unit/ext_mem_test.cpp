// The resource image in RAM: the relocation pass, the lookups of bitmaps, macros and user fonts,
// the listings, and images that lie about their own layout.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/resources/listing.h"
#include "firmware/resources/resource_commands.h"
#include "firmware/touch/touch_macro_listing.h"
#include "tests/unit/firmware_rig.h"
#include "tests/unit/image_builder.h"

namespace {

using namespace test_image;

// The controller after start-up on a blank Data Flash: no image until a test puts one in RAM.
class ExtMemTest : public ::testing::Test {
  protected:
    test_rig::FirmwareRig rig;

    unsigned run(unsigned (*handler)(char*), const char* text) { return rig.run(handler, text); }
    std::string received() { return rig.received(); }
};

// Macro table, a plain bitmap, a user font, a compressed bitmap, a transparent bitmap.
ImageBuilder mixedImage() {
    ImageBuilder image(5);
    image.macros({{"c F00", "z"}, {"t \"x\""}}, {"red", ""});
    image.bitmap(1, RECORD_BITMAP, 2, 1, pixels({0xF800, 0x07E0}));
    image.font(2, "tiny", storedFont('A', 2, 2, {0x80, 0x40}));
    image.bitmap(3, RECORD_COMPRESSED_BITMAP, 3, 1, {3, 0x1F, 0x00});
    image.bitmap(4, RECORD_TRANSPARENT_BITMAP, 1, 2, pixels({0x1234, 0x0000}), 0x1234);
    return image;
}

TEST_F(ExtMemTest, LookupsOnAWholeImage) {
    mixedImage().load();
    EXPECT_EQ(extRelocatedRecords(), 5u);
    for (int n : {1, 3, 4})
        EXPECT_NE(ZQ_GetExtBitmap(n), nullptr) << n;
    for (int n : {-1, 0, 2, 5, 70000})
        EXPECT_EQ(ZQ_GetExtBitmap(n), nullptr) << n;
    // The same entry both times; nothing about it changes by being looked up.
    EXPECT_EQ(ZQ_GetExtBitmap(4), ZQ_GetExtBitmap(4));
    EXPECT_EQ(ZQ_BitmapWidth(ZQ_GetExtBitmap(1)), 2);
    EXPECT_EQ(ZQ_BitmapHeight(ZQ_GetExtBitmap(4)), 2);
    EXPECT_EQ(ZQ_BitmapWidth(nullptr), 0);

    ExtBitmapView view{};
    ASSERT_TRUE(extBitmapView(ZQ_GetExtBitmap(4), view));
    EXPECT_EQ(view.key, 0x1234);
    EXPECT_EQ(view.pixelBytes, 4u);

    EXPECT_EQ(extMacroCount(), 2u);
    const ExtMacroItem* first = ZQ_GetMacro(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(extMacroLineCount(first), 2u);
    EXPECT_STREQ(extMacroLine(first, 1), "z");
    EXPECT_EQ(extMacroLine(first, 2), nullptr);
    EXPECT_EQ(ZQ_GetMacro(3), nullptr);
    EXPECT_EQ(ZQ_GetMacro(0), nullptr);
    EXPECT_STREQ(extMacroName(1), "red");
    EXPECT_STREQ(extMacroName(2), "");
    EXPECT_EQ(extMacroName(3), nullptr);

    const FontEntry* tiny = ZQ_FindFont("tiny");
    ASSERT_NE(tiny, nullptr);
    EXPECT_EQ(storedFontAt(0), tiny);
    EXPECT_EQ(storedFontAt(1), nullptr);
    EXPECT_EQ(ZQ_FindFont("Tiny"), nullptr); // names are matched exactly
}

TEST_F(ExtMemTest, RelocatingTwiceChangesNothing) {
    ImageBuilder builder = mixedImage();
    const std::vector<uint8_t> bytes = builder.bytes();
    builder.load();
    ZQ_Fixup_ExtMem();
    EXPECT_EQ(std::memcmp(ExtMemBuffer, bytes.data(), bytes.size()), 0); // references stay offsets
    EXPECT_EQ(extRelocatedRecords(), 5u);
    EXPECT_NE(ZQ_FindFont("tiny"), nullptr);
}

TEST_F(ExtMemTest, ListingOfEveryRecordType) {
    ImageBuilder image(8);
    image.macros({});
    image.bitmap(1, RECORD_BITMAP, 2, 1, pixels({1, 2}));
    image.font(2, "f1", storedFont('A', 1, 1, {0x80}));
    image.bitmap(3, RECORD_COMPRESSED_BITMAP, 3, 1, {3, 0, 0});
    image.bitmap(4, RECORD_TRANSPARENT_BITMAP, 1, 1, pixels({7}));
    image.entry(5, RECORD_BLANK, 0, 0);
    image.entry(6, RECORD_MACRO_TABLE, 0, 9);
    image.entry(7, 9, 0, 4);
    image.load();
    EXPECT_EQ(run(CmdListBitmaps, "ls"), 1u);
    EXPECT_EQ(received(), "0KB of 11264Kb Bitmap/Macro storage used\r"
                          "# of Bitmaps: 7\r"
                          "  1: 24 bytes Uncompressed Bitmap: 2x1\r"
                          "  2: 45 bytes     User Font\r"
                          "  3: 23 bytes Compressed Bitmap: 3x1\r"
                          "  4: 22 bytes Uncompressed Transparent Bitmap: 1x1\r"
                          "  5: 0 bytes Blank Record\r"
                          "  6: 9 bytes Unknown record type!\r"
                          "  7: 4 bytes Unknown record type!\r");
    EXPECT_EQ(run(CmdListBitmaps, "lsbmp 4"), 1u);
    EXPECT_EQ(received(), "0KB of 11264Kb Bitmap/Macro storage used\r"
                          "# of Bitmaps: 7\r"
                          "  4: 22 bytes Uncompressed Transparent Bitmap: 1x1\r");
    for (const char* none : {"lsbmp 0", "lsbmp 8", "lsbmp -2"}) {
        EXPECT_EQ(run(CmdListBitmaps, none), 1u);
        EXPECT_EQ(received(), "0KB of 11264Kb Bitmap/Macro storage used\r# of Bitmaps: 7\r") << none;
    }
}

TEST_F(ExtMemTest, MacroTableAloneHasNoBitmaps) {
    ImageBuilder image(1);
    image.macros({{"z"}, {"c 0F0", "o 1 1"}}, {"clear", "green"});
    image.load();
    EXPECT_EQ(run(CmdListBitmaps, "ls"), 1u);
    EXPECT_EQ(received(), "0KB of 11264Kb Bitmap/Macro storage used\r# of Bitmaps: 0\r");
    EXPECT_EQ(run(CmdListMacros, "lsmac"), 1u);
    EXPECT_EQ(received(), "Macro Definitions\r  #1: clear\r    'z'\r  #2: green\r    'c 0F0'\r    'o 1 1'\r");
    EXPECT_EQ(run(CmdListMacros, "lsmac 2"), 1u);
    EXPECT_EQ(received(), "Macro Definition\r  #2: green\r    'c 0F0'\r    'o 1 1'\r");
    EXPECT_EQ(run(CmdListMacros, "lsmac 3"), 0u);
    EXPECT_EQ(received(), ":index outside valid range\r");
}

// XON and XOFF among stored bytes would start or stop a host that honours flow control: the
// listings write them as the animation listing writes control bytes. Each line still fits one
// transmission and ends with its own closing characters.
TEST_F(ExtMemTest, ListingsNeverSendFlowControlBytes) {
    const std::string longLine = "t \"" + std::string(130, '\x13') + "\"";
    ImageBuilder image(2);
    image.macros({{"t \"\x11\" 0 0", longLine}}, {"x\x13y"});
    image.font(1, "f\x11\x13", storedFont('A', 1, 1, {0x80}));
    image.load();
    EXPECT_EQ(run(CmdListMacros, "lsmac 1"), 1u);
    const std::string listing = received();
    EXPECT_EQ(listing.find_first_of("\x11\x13"), std::string::npos);
    std::string expected = "Macro Definition\r  #1: x\\x13y\r    't \"\\x11\" 0 0'\r    't \"";
    while (expected.size() - expected.rfind('\r') - 1 + 4 + 2 <= 128)
        expected += "\\x13";
    EXPECT_EQ(listing, expected + "'\r");

    std::string fonts;
    extListFontNames([](const char* line, void* out) { *static_cast<std::string*>(out) += line; }, &fonts);
    EXPECT_EQ(fonts, "f\\x11\\x13\r");
}

TEST_F(ExtMemTest, WithoutTheMagicNothingIsFound) {
    ImageBuilder builder = mixedImage();
    builder.load();
    ExtMemBuffer[0] = 0x34;
    ExtMemBuffer[1] = 0x12;
    for (auto handler : {CmdListBitmaps, CmdListMacros}) {
        EXPECT_EQ(run(handler, "ls"), 0u);
        EXPECT_EQ(received(), "external memory invalid (found 1234, expected FEEB).\r");
    }
    EXPECT_EQ(ZQ_GetExtBitmap(1), nullptr);
    EXPECT_EQ(ZQ_GetMacro(1), nullptr);
    EXPECT_EQ(ZQ_FindFont("tiny"), nullptr);
    ZQ_Fixup_ExtMem();
    EXPECT_EQ(extRelocatedRecords(), 0u);
}

// Whatever a directory, record or reference claims, a lookup gives only what lies inside the
// image. (The fuzz harness poisons the buffer past the image, so a stray read shows there.)
TEST_F(ExtMemTest, HostileImagesFindNothingOutside) {
    struct Case {
        const char* what;
        void (*spoil)(ImageBuilder&);
        int bitmap; // looked up as ZQ_GetExtBitmap
        bool found, drawable;
        unsigned relocated; // records the pass gets through
        bool macroFound;
    } cases[] = {
        {"record beyond the image", [](ImageBuilder& b) { b.entry(1, RECORD_BITMAP, 0x7FFFF0, 20); }, 1,
         false, false, 1, true},
        {"reference not below the capacity",
         [](ImageBuilder& b) { b.entry(1, RECORD_BITMAP, ExtMemSize, 20); }, 1, false, false, 1, true},
        {"pixel reference not below the capacity",
         [](ImageBuilder& b) {
             writeLe32(b.at(b.bitmap(1, RECORD_BITMAP, 1, 1, pixels({1})) + 8), ExtMemSize);
         },
         1, false, false, 1, true},
        {"pixels past the end", [](ImageBuilder& b) { b.bitmap(1, RECORD_BITMAP, 100, 100, pixels({1})); }, 1,
         true, false, 5, true},
        {"rows of another length",
         [](ImageBuilder& b) {
             writeLe16(b.at(b.bitmap(1, RECORD_BITMAP, 2, 1, pixels({1, 2})) + 4), 2);
         },
         1, true, false, 5, true},
        {"size field above the capacity",
         [](ImageBuilder& b) { b.entry(2, RECORD_BLANK, 0, ExtMemSize + 1); }, 3, true, true, 2, true},
        {"type above 5 ends the pass", [](ImageBuilder& b) { b.entry(2, 6, 0, 0); }, 3, true, true, 2, true},
        {"macro text not below the capacity",
         [](ImageBuilder& b) { writeLe32(b.at(readLe32(b.at(DIRECTORY_AT + ENTRY_DATA))), ExtMemSize); }, 1,
         true, true, 0, false},
        {"macro count past the image",
         [](ImageBuilder& b) { writeLe32(b.at(DIRECTORY_AT + ENTRY_SIZE_FIELD), 200); }, 3, true, true, 0,
         false},
        {"directory longer than the image", [](ImageBuilder& b) { writeLe16(b.at(HEADER_COUNT), 60000); }, 3,
         true, true, 5, true},
    };
    for (const Case& c : cases) {
        ImageBuilder builder = mixedImage();
        c.spoil(builder);
        builder.load();
        EXPECT_EQ(extRelocatedRecords(), c.relocated) << c.what;
        EXPECT_EQ(ZQ_GetExtBitmap(c.bitmap) != nullptr, c.found) << c.what;
        ExtBitmapView view{};
        EXPECT_EQ(extBitmapView(ZQ_GetExtBitmap(c.bitmap), view), c.drawable) << c.what;
        EXPECT_EQ(ZQ_GetMacro(1) != nullptr, c.macroFound) << c.what;
        run(CmdListBitmaps, "ls");
        run(CmdListMacros, "lsmac");
        received();
    }
}

// A font is found only when the pass got through its record; bitmaps after a stop are still
// found on demand.
TEST_F(ExtMemTest, PassStopBeforeAFontHidesIt) {
    ImageBuilder image = mixedImage();
    image.entry(1, RECORD_BITMAP, ExtMemSize + 4, 20);
    image.load();
    EXPECT_EQ(extRelocatedRecords(), 1u);
    EXPECT_EQ(ZQ_FindFont("tiny"), nullptr);
    EXPECT_NE(ZQ_GetExtBitmap(3), nullptr);
    EXPECT_NE(ZQ_GetMacro(1), nullptr);
}

TEST_F(ExtMemTest, TextsThatRunOffTheImageAreNotRead) {
    ImageBuilder builder(1);
    builder.macros({{"abc"}}, {"name"});
    std::vector<uint8_t> bytes = builder.bytes();
    // Cut the image inside the name list and the macro text: no terminating zero remains.
    const uint32_t cut = static_cast<uint32_t>(bytes.size() - 2);
    writeLe32(bytes.data() + HEADER_IMAGE_SIZE, cut);
    std::memset(ExtMemBuffer, 'x', ExtMemSize);
    std::memcpy(ExtMemBuffer, bytes.data(), cut);
    ZQ_Fixup_ExtMem();
    EXPECT_EQ(extMacroLine(ZQ_GetMacro(1), 0), nullptr);
    EXPECT_STREQ(extMacroName(1), "name");
}

TEST_F(ExtMemTest, HeaderSizeAboveTheCapacityIsNotRelocated) {
    ImageBuilder builder = mixedImage();
    builder.load();
    writeLe32(ExtMemBuffer + HEADER_IMAGE_SIZE, ExtMemSize + 1);
    ZQ_Fixup_ExtMem();
    EXPECT_EQ(extRelocatedRecords(), 0u);
    EXPECT_EQ(ZQ_FindFont("tiny"), nullptr);
    EXPECT_EQ(extImageSize(), ExtMemSize); // lookups stay inside the buffer
}

} // namespace

namespace {

// Stored-font data without their magic are bytes of the image, not a library font: choosing
// such a font is refused and leaves the library's font as it was.
TEST_F(ExtMemTest, UserFontWithoutItsMagicIsNeverFollowed) {
    ImageBuilder image(2);
    image.macros({});
    std::vector<uint8_t> notAFont(64, 0xFF);
    image.font(1, "bogus", notAFont);
    image.load();
    GUIDEMO_SetFont("16");
    const GUI_FONT* before = GUI_GetFont();
    EXPECT_FALSE(GUIDEMO_SetFont("bogus"));
    EXPECT_EQ(GUI_GetFont(), before);
    EXPECT_STREQ(ZQ_GetCurrentFontName(), "16");
    EXPECT_EQ(ZQ_SetFont(ZQ_FindFont("bogus"), &CmdFont), 0);
}

} // namespace
