// Build, extract and compare: pictures in colours the 16-bit indexes show exactly, macro lines and
// names; and the extracted manifest rebuilds the same image.
#include <gtest/gtest.h>

#include "tests/tools/veka5_res_support.h"
#include "tools/veka5-res/colour.h"
#include "tools/veka5-res/png_io.h"

namespace veka5res::testing {
namespace {

// A colour that widens back to itself: each channel an exact 5- or 6-bit level.
uint32_t exactColour(unsigned seed) {
    // The product wraps at 32 bits and its upper half is the index: seed 1 gives 0x9E3779B1, so
    // index 0x9E37.
    const Rgb c = indexToRgb(static_cast<uint16_t>(seed * 2654435761u >> 16));
    return 0xFF000000 | valueOf(c);
}

TEST(Colour, EveryIndexComesBackFromItsWidenedColour) {
    for (uint32_t index = 0; index <= 0xFFFF; ++index)
        ASSERT_EQ(rgbToIndex(indexToRgb(static_cast<uint16_t>(index))), index);
    EXPECT_EQ(rgbToIndex({0xFF, 0x00, 0xFF}), 0xF81F);
    EXPECT_EQ(rgbToIndex({0x80, 0x80, 0x80}), 0x8410); // rounded to nearest: 16, 32, 16
    // Widening cuts the fraction: level 16 of 31 is 16 * 255 / 31 = 131.6, so 0x83, and 32 of 63
    // is 129.5, so 0x81. Repeating the upper bits instead would give 0x84 and 0x82.
    EXPECT_EQ(indexToRgb(0x8410), (Rgb{0x83, 0x81, 0x83}));
}

const uint32_t SPRITE = 0xFF000000 | valueOf(indexToRgb(0x1234));

class RoundTrip : public ::testing::Test {
  protected:
    // Runs before each test, so each has its own freshly built image and extracted folder. A
    // failed ASSERT here skips the test body, which would otherwise compare half-made output.
    void SetUp() override {
        // A picture with runs and noise, the same stored three ways.
        for (unsigned y = 0; y < 37; ++y)
            for (unsigned x = 0; x < 53; ++x)
                pixels.push_back(y % 5 == 0 ? 0xFF00FF00 : x < 20 ? exactColour(y) : exactColour(x * 37 + y));
        // Every fifth row is one green run of 53; the others start with 20 equal pixels and end in
        // 33 that change from pixel to pixel, so the compressed copy needs both kinds of packet.
        writePicture(folder / "art/picture.png", 53, 37, pixels);
        // Transparent: alpha 0 and alpha 100 become the key, alpha 128 and 255 stay.
        std::vector<uint32_t> sprite(16, SPRITE);
        sprite[0] = 0x00000000;
        sprite[5] = 0x64FFFFFF;
        sprite[6] = 0x80FFFFFF;
        writePicture(folder / "art/sprite.png", 4, 4, sprite, true);
        // Covers CR LF and LF line ends, an empty line, a line of blanks only, and blanks around a
        // command.
        writeText(folder / "macros/hello.txt", "t \"Hello\" 10 20\r\n\r\n   \n  xi 1 0 0  \nm bye\n");
        writeText(folder / "macros/bye.txt", "w 100");
        writeText(folder / "demo.toml", R"(
[[bitmap]]
file = "art/picture.png"

[[bitmap]]
file = "art/picture.png"
store = "compressed"

[[bitmap]]
file = "art/sprite.png"
store = "transparent"
key = "00FFFF"

[[bitmap]]
file = "art/picture.png"
store = "transparent"

[[macro]]
file = "macros/hello.txt"
name = "hello"

[[macro]]
file = "macros/bye.txt"
)");
        const CliResult built = runTool({"build", (folder / "demo.toml").string(), "-o", image().string()});
        ASSERT_EQ(built.code, 0) << built.err;
        const CliResult extracted = runTool({"extract", image().string(), (folder / "out").string()});
        ASSERT_EQ(extracted.code, 0) << extracted.err;
        EXPECT_EQ(extracted.out, image().string() + ": 4 bitmaps, 2 macros, 0 fonts written to " +
                                     (folder / "out").string() + "\n");
    }

    std::filesystem::path image() const { return folder / "demo.bin"; }
    std::vector<uint32_t> readArgb(const std::string& name) const {
        const RgbaPicture read = readPng(folder / "out" / name, UINT64_MAX);
        std::vector<uint32_t> argb;
        // Inverse of picture(): rgba holds R, G, B, A in turn, the result 0xAARRGGBB. Alpha needs
        // the uint32_t, as 0xFF << 24 does not fit a signed int.
        for (size_t i = 0; i < read.rgba.size(); i += 4)
            argb.push_back(uint32_t{read.rgba[i + 3]} << 24 | uint32_t{read.rgba[i]} << 16 |
                           uint32_t{read.rgba[i + 1]} << 8 | read.rgba[i + 2]);
        return argb;
    }

    ScratchFolder folder;
    std::vector<uint32_t> pixels;
};

TEST_F(RoundTrip, BitmapsComeBackPixelForPixel) {
    EXPECT_EQ(readArgb("bitmap001.png"), pixels);
    EXPECT_EQ(readArgb("bitmap002.png"), pixels);
    EXPECT_EQ(readArgb("bitmap004.png"), pixels); // transparent, but no pixel has the key

    std::vector<uint32_t> sprite(16, SPRITE);
    sprite[0] = sprite[5] = 0x0000FFFF; // the key's colour at alpha 0
    sprite[6] = 0xFFFFFFFF;
    EXPECT_EQ(readArgb("bitmap003.png"), sprite);
}

TEST_F(RoundTrip, MacrosComeBackLineForLineWithTheirNames) {
    // The CR and both blank lines are gone, while the blanks around xi stay. The second macro had
    // no final line end and gains one.
    EXPECT_EQ(readText(folder / "out/macro001.txt"), "t \"Hello\" 10 20\n  xi 1 0 0  \nm bye\n");
    EXPECT_EQ(readText(folder / "out/macro002.txt"), "w 100\n");
    const std::string manifest = readText(folder / "out/manifest.toml");
    EXPECT_NE(manifest.find("[[macro]]\nfile = \"macro001.txt\"\nname = \"hello\"\n"), std::string::npos)
        << manifest;
    // Comparing the very end of the manifest also rules out a name line after the file line, which
    // a plain find would miss.
    const std::string last = "[[macro]]\nfile = \"macro002.txt\"\n"; // no name
    EXPECT_EQ(manifest.substr(manifest.size() - last.size()), last) << manifest;
}

TEST_F(RoundTrip, TheExtractedManifestRebuildsTheSameImage) {
    const std::filesystem::path again = folder / "again.bin";
    const CliResult rebuilt =
        runTool({"build", (folder / "out/manifest.toml").string(), "-o", again.string()});
    ASSERT_EQ(rebuilt.code, 0) << rebuilt.err;
    // Holds because each stored index survives widening and rounding, and key pixels come back at
    // alpha 0 and so become the key again.
    EXPECT_EQ(readBytes(again), readBytes(image()));
}

TEST(RoundTripFonts, AFontIsDescribed) {
    ScratchFolder folder;
    std::filesystem::copy_file(FIXTURES / "tiny.bdf", folder / "tiny.bdf");
    writeText(folder / "f.toml", R"(
[[font]]
name = "tiny"
file = "tiny.bdf"
ranges = ["0x41-0x42", "0x20"]

[[font]]
name = "sans20"
file = ")" + DEJAVU_SANS.string() + R"("
height = 20
ranges = ["0x20-0x7E"]
)");
    ASSERT_EQ(runTool({"build", (folder / "f.toml").string(), "-o", (folder / "f.bin").string()}).code, 0);
    const CliResult extracted = runTool({"extract", (folder / "f.bin").string(), (folder / "out").string()});
    ASSERT_EQ(extracted.code, 0) << extracted.err;
    // Record 0 is the macro table, so the first font is record 1. The ranges keep the manifest's
    // order, and of the three codes asked for only 0x41 has a glyph.
    EXPECT_EQ(readText(folder / "out/font001.txt"), "name = \"tiny\"\nrecord = 1\nysize = 4\nydist = 4\n"
                                                    "baseline = 3\nlheight = 0\ncheight = 0\n"
                                                    "ranges = [\"0x41-0x42\", \"0x20\"]\n"
                                                    "glyphs = 1 # codes the font has a glyph for\n");
    const std::string sans = readText(folder / "out/font002.txt");
    // The measures depend on the installed font, so just the lines around them are compared.
    // Without a ysize line, substr returns the whole text and the comparison fails.
    EXPECT_EQ(sans.substr(0, sans.find("ysize")), "name = \"sans20\"\nrecord = 2\n");
    // 0x20 to 0x7E is 95 codes, each with a glyph; the space after 95 keeps a longer number from
    // matching.
    EXPECT_NE(sans.find("ranges = [\"0x20-0x7E\"]\nglyphs = 95 "), std::string::npos) << sans;
}

} // namespace
} // namespace veka5res::testing
