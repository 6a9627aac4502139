// The bytes of a tiny image, field by field, and what "list" shows of it.
#include <gtest/gtest.h>

#include "tests/tools/veka5_res_support.h"
#include "tools/veka5-res/image_builder.h"

namespace veka5res::testing {
namespace {

class TinyImage : public ::testing::Test {
  protected:
    void SetUp() override {
        writePicture(folder / "two.png", 2, 1, {0xFFFF0000, 0xFF0000FF}); // red, blue
        writeText(folder / "hi.txt", "xi 1 0 0\nw 100\n");
        std::filesystem::copy_file(FIXTURES / "tiny.bdf", folder / "tiny.bdf");
        writeText(folder / "tiny.toml", R"(
[[bitmap]]
file = "two.png"

[[macro]]
file = "hi.txt"
name = "hi"

[[font]]
name = "tiny"
file = "tiny.bdf"
ranges = ["0x41-0x42"]
)");
    }
    ScratchFolder folder;
};

TEST_F(TinyImage, HasTheLayoutOfTheImageFormat) {
    // clang-format off
    const std::vector<uint8_t> expected = {
        // header: magic, 3 records, 168 bytes
        0xEB, 0xFE, 0x03, 0x00, 0xA8, 0x00, 0x00, 0x00,
        // directory: macro table at 44 with 1 macro; bitmap at 80, 24 bytes; font at 104, 64 bytes
        0x03, 0, 0, 0, 0x2C, 0, 0, 0, 0x01, 0, 0, 0,
        0x01, 0, 0, 0, 0x50, 0, 0, 0, 0x18, 0, 0, 0,
        0x04, 0, 0, 0, 0x68, 0, 0, 0, 0x40, 0, 0, 0,
        // 44: macro item: text at 62, 2 lines, number 1
        0x3E, 0, 0, 0, 0x02, 0x00, 0x01, 0x00,
        // 52: name list marker, 4 unused, names "" and "hi"
        0xA5, 0xA5, 0, 0, 0, 0, 0x00, 'h', 'i', 0x00,
        // 62: the macro's lines
        'x', 'i', ' ', '1', ' ', '0', ' ', '0', 0x00, 'w', ' ', '1', '0', '0', 0x00,
        // 77: padding to the bitmap record at 80: 2 x 1, 4 bytes a line, 16 bits, pixels at 100
        0, 0, 0,
        0x02, 0x00, 0x01, 0x00, 0x04, 0x00, 0x10, 0x00, 0x64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // 100: red 0xF800, blue 0x001F
        0x00, 0xF8, 0x1F, 0x00,
        // 104: user font: name at 112, data at 120, "tiny", padding
        0x70, 0, 0, 0, 0x78, 0, 0, 0, 't', 'i', 'n', 'y', 0x00, 0, 0, 0,
        // 120: stored font: "GUIP", YSize 4, YDist 4, Baseline 3, LHeight 0, CHeight 0, 1 range 0x41-0x42
        'G', 'U', 'I', 'P', 0x04, 0, 0x04, 0, 0x03, 0, 0x00, 0, 0x00, 0, 0x01, 0, 0x41, 0, 0x42, 0,
        // "A": 3 wide, advance 4, 1 byte a line, bits at 44; "B" lacking: nothing, bits at 48
        0x03, 0, 0x04, 0, 0x01, 0, 0, 0, 0x2C, 0, 0, 0,
        0x00, 0, 0x00, 0, 0x00, 0, 0, 0, 0x30, 0, 0, 0,
        // the four cell rows of "A"
        0x40, 0xA0, 0xE0, 0x00,
    };
    // clang-format on
    const std::vector<uint8_t> image = buildImage(folder / "tiny.toml");
    EXPECT_EQ(image, expected);
}

TEST_F(TinyImage, ListsAsTheController) {
    const CliResult built =
        runTool({"build", (folder / "tiny.toml").string(), "-o", (folder / "tiny.bin").string()});
    ASSERT_EQ(built.code, 0) << built.err;
    EXPECT_EQ(built.out, (folder / "tiny.bin").string() + ": 1 bitmap, 1 macro, 1 font, 168 bytes\n");
    const CliResult listed = runTool({"list", (folder / "tiny.bin").string()});
    ASSERT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out, "0KB of 11264Kb Bitmap/Macro storage used\n"
                          "# of Bitmaps: 2\n"
                          "  1: 24 bytes Uncompressed Bitmap: 2x1\n"
                          "  2: 64 bytes     User Font\n"
                          "Macro Definitions\n"
                          "  #1: hi\n"
                          "    'xi 1 0 0'\n"
                          "    'w 100'\n"
                          "User fonts:\n"
                          "tiny\n");
    EXPECT_EQ(listed.err, "");
}

TEST(EmptyManifest, GivesTheMacroTableAloneWithItsNameList) {
    ScratchFolder folder;
    writeText(folder / "empty.toml", "# nothing yet\n");
    // clang-format off
    const std::vector<uint8_t> expected = {
        0xEB, 0xFE, 0x01, 0x00, 0x1B, 0x00, 0x00, 0x00, // 1 record, 27 bytes
        0x03, 0, 0, 0, 0x14, 0, 0, 0, 0x00, 0, 0, 0,     // macro table at 20, 0 macros
        0xA5, 0xA5, 0, 0, 0, 0, 0x00,                    // marker, unused, name 0
    };
    // clang-format on
    EXPECT_EQ(buildImage(folder / "empty.toml"), expected);
}

} // namespace
} // namespace veka5res::testing
