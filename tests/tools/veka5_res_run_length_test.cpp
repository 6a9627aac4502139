// The run-length encoder and decoder of compressed bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "firmware/resources/image_format.h"
#include "tests/tools/veka5_res_support.h"
#include "tools/veka5-res/bitmap_convert.h"
#include "tools/veka5-res/run_length.h"

namespace veka5res::testing {
namespace {

std::vector<uint16_t> distinct(size_t count, uint16_t from = 0x1000) {
    std::vector<uint16_t> pixels;
    for (size_t i = 0; i < count; ++i)
        pixels.push_back(static_cast<uint16_t>(from + i));
    return pixels;
}

std::vector<uint8_t> literal(const std::vector<uint16_t>& pixels) {
    std::vector<uint8_t> bytes{0x00, static_cast<uint8_t>(pixels.size())};
    for (uint16_t p : pixels) {
        bytes.push_back(static_cast<uint8_t>(p));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
    }
    return bytes;
}

TEST(RunLength, ARunCrossesTheEndOfARow) {
    // 3 x 2: A B B / B B C; the four Bs are one run over the row end.
    const RgbaPicture picture = veka5res::testing::picture(
        3, 2, {0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000});
    const BitmapRecord record = convertPicture(picture, Store::Compressed, {0xFF, 0x00, 0xFF});
    EXPECT_EQ(record.type, image_format::RECORD_COMPRESSED_BITMAP);
    EXPECT_EQ(record.pixels, (std::vector<uint8_t>{0x01, 0x00, 0x00, 0x04, 0xFF, 0xFF, 0x01, 0x00, 0xF8}));
}

TEST(RunLength, PacketsAtTheirLimits) {
    struct Case {
        const char* what;
        std::vector<uint16_t> pixels;
        std::vector<uint8_t> expected;
    };
    std::vector<Case> cases;
    {
        const std::vector<uint16_t> block = distinct(256);
        std::vector<uint8_t> expected = literal(block);
        expected[1] = 0x00; // 256 is written as 0
        cases.push_back({"a literal block of exactly 256", block, expected});
    }
    {
        std::vector<uint16_t> pixels = distinct(257);
        std::vector<uint8_t> expected = literal(distinct(256));
        expected[1] = 0x00;
        expected.insert(expected.end(), {0x01, 0x00, 0x11}); // the 257th alone, as a run of 1
        cases.push_back({"257 distinct pixels", pixels, expected});
    }
    cases.push_back({"a run of 255 and one more",
                     std::vector<uint16_t>(256, 0x1234),
                     {0xFF, 0x34, 0x12, 0x01, 0x34, 0x12}});
    {
        // 5 distinct, a pair inside the literal stays literal, then a run of 3, a pair on its own.
        std::vector<uint16_t> pixels{1, 2, 3, 3, 4, 7, 7, 7, 9, 9};
        std::vector<uint8_t> expected = literal({1, 2, 3, 3, 4});
        expected.insert(expected.end(), {0x03, 0x07, 0x00, 0x02, 0x09, 0x00});
        cases.push_back({"mixed", pixels, expected});
    }
    cases.push_back({"a single pixel", {0xABCD}, {0x01, 0xCD, 0xAB}});
    cases.push_back({"nothing", {}, {}});
    for (const Case& c : cases) {
        EXPECT_EQ(encodeRunLength(c.pixels), c.expected) << c.what;
        std::vector<uint16_t> decoded;
        std::string error;
        EXPECT_TRUE(decodeRunLength(c.expected, c.pixels.size(), decoded, error)) << c.what << ": " << error;
        EXPECT_EQ(decoded, c.pixels) << c.what;
    }
}

TEST(RunLength, DecodesWhatItEncodesOverVariedRows) {
    // Runs of every length up to 600, pairs, noise and long literal stretches, deterministic.
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int round = 0; round < 40; ++round) {
        std::vector<uint16_t> pixels;
        while (pixels.size() < 5000) {
            const uint32_t kind = next() % 4;
            const size_t length = kind == 0 ? next() % 600 + 1 : kind == 1 ? 2 : next() % 300 + 1;
            const uint16_t value = static_cast<uint16_t>(next());
            for (size_t i = 0; i < length; ++i)
                pixels.push_back(kind >= 2 ? static_cast<uint16_t>(next()) : value);
        }
        const std::vector<uint8_t> encoded = encodeRunLength(pixels);
        std::vector<uint16_t> decoded;
        std::string error;
        ASSERT_TRUE(decodeRunLength(encoded, pixels.size(), decoded, error)) << error;
        ASSERT_EQ(decoded, pixels) << "round " << round;
        // Never more than plain pixels and one block header per 256.
        EXPECT_LE(encoded.size(), 2 * pixels.size() + 2 * (pixels.size() / 256 + 1));
    }
}

TEST(RunLength, AFlatPictureIsSmallerThanPlain) {
    const std::vector<uint16_t> flat(800 * 480, 0x07E0);
    const std::vector<uint8_t> encoded = encodeRunLength(flat);
    EXPECT_LT(encoded.size(), 2 * flat.size());
    EXPECT_EQ(encoded.size(), 3 * ((flat.size() + 254) / 255));
}

TEST(RunLength, DecodingStopsAtThePixelCountAndRefusesDataThatEndEarly) {
    std::vector<uint16_t> pixels;
    std::string error;
    // A run reaching past the picture is cut, as the controller cuts it.
    ASSERT_TRUE(decodeRunLength(std::vector<uint8_t>{0x05, 0x01, 0x00}, 3, pixels, error));
    EXPECT_EQ(pixels, (std::vector<uint16_t>(3, 1)));
    const std::vector<std::vector<uint8_t>> broken = {
        {},                             // nothing at all
        {0x02, 0x01},                   // a run without its whole index
        {0x00, 0x03, 0x01, 0x00, 0x02}, // a literal block cut short
        {0x00},                         // a literal block without its count
    };
    for (const auto& data : broken) {
        EXPECT_FALSE(decodeRunLength(data, 3, pixels, error));
        EXPECT_NE(error.find("of 3 pixels"), std::string::npos) << error;
    }
    // A count no data of that size can make is refused before anything is decoded.
    EXPECT_FALSE(decodeRunLength(std::vector<uint8_t>{0xFF, 0x01, 0x00}, 65535u * 65535u, pixels, error));
    EXPECT_EQ(error, "run-length data of 3 bytes cannot make 4294836225 pixels");
}

} // namespace
} // namespace veka5res::testing
