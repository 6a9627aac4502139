/*
 * Checks encoded screen updates by decoding them independently of the encoder and comparing the
 * result with the frame they came from. Each test builds an 800 by 480 frame, encodes some
 * rectangles of it, and passes the message through decode, which walks it with Reader and inflates
 * compressed data with zlib. A malformed message throws, which fails the test, so the expectations
 * deal only with well-formed ones. Pixels are compared with those pixelsOf cuts straight from the
 * frame.
 */
#include "sim/host/web/screen_encoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace sim::web {
namespace {

constexpr unsigned WIDTH = 800, HEIGHT = 480;

// A reader of the screen update message written from its layout alone: u8 kind, u8 flags, u16
// count, then per rectangle u16 x, y, w, h, u8 encoding, u32 length and the data; little-endian.
struct DecodedRect {
    Rect rect;
    uint8_t encoding = 0;
    // Size of the data as carried in the message, so for a deflated rectangle it is the compressed
    // size.
    uint32_t length = 0;
    std::vector<uint16_t> pixels;
};
struct Decoded {
    uint8_t kind = 0, flags = 0;
    std::vector<DecodedRect> rects;
};

class Reader {
  public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    // Assembles the value lowest byte first: 0x20 then 0x03 gives 0x0320, which is 800. The result
    // holds 32 bits, so size may be at most 4.
    uint32_t read(int size) {
        if (at_ + size > bytes_.size()) throw std::runtime_error("message ends early");
        uint32_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= uint32_t{static_cast<uint8_t>(bytes_[at_++])} << (8 * i);
        return value;
    }
    std::string take(size_t size) {
        if (at_ + size > bytes_.size()) throw std::runtime_error("data ends early");
        at_ += size;
        return bytes_.substr(at_ - size, size);
    }
    bool atEnd() const { return at_ == bytes_.size(); }

  private:
    // Held by reference, so the message must outlive the reader.
    const std::string& bytes_;
    size_t at_ = 0;
};

std::string inflateRaw(const std::string& data, size_t expected) {
    z_stream stream{};
    // Negative window bits tell zlib to expect raw deflate data, with no zlib header or checksum,
    // and a window of up to 2^15 bytes.
    if (inflateInit2(&stream, -15) != Z_OK) throw std::runtime_error("inflateInit2");
    std::string out(expected + 1, '\0'); // one spare byte shows a stream that inflates to too much
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&stream, Z_FINISH);
    const size_t produced = out.size() - stream.avail_out;
    const bool consumedAll = stream.avail_in == 0;
    // Released before the checks below, so a throw does not leak zlib's state; that is why the
    // counts are taken first.
    inflateEnd(&stream);
    if (result != Z_STREAM_END || !consumedAll || produced != expected)
        throw std::runtime_error("not one raw deflate stream of the rectangle's bytes");
    out.resize(expected);
    return out;
}

Decoded decode(const std::string& message) {
    Reader reader(message);
    Decoded decoded;
    decoded.kind = static_cast<uint8_t>(reader.read(1));
    decoded.flags = static_cast<uint8_t>(reader.read(1));
    const uint32_t count = reader.read(2);
    for (uint32_t i = 0; i < count; ++i) {
        DecodedRect d;
        d.rect.x = reader.read(2), d.rect.y = reader.read(2), d.rect.w = reader.read(2),
        d.rect.h = reader.read(2);
        d.encoding = static_cast<uint8_t>(reader.read(1));
        d.length = reader.read(4);
        // Widened before multiplying; the full frame gives 800 * 480 * 2 = 768000 bytes.
        const size_t rawSize = size_t{d.rect.w} * d.rect.h * 2;
        std::string data = reader.take(d.length);
        if (d.encoding == 1)
            data = inflateRaw(data, rawSize);
        else if (d.encoding != 0 || data.size() != rawSize)
            throw std::runtime_error("bad raw rectangle");
        // Either encoding has left exactly rawSize bytes here, an even number, so p + 1 stays in
        // range. The casts to uint8_t prevent sign extension: without them a low byte of 0x80 or
        // more could set the whole high byte.
        for (size_t p = 0; p < rawSize; p += 2)
            d.pixels.push_back(static_cast<uint16_t>(static_cast<uint8_t>(data[p]) |
                                                     static_cast<uint8_t>(data[p + 1]) << 8));
        decoded.rects.push_back(std::move(d));
    }
    if (!reader.atEnd()) throw std::runtime_error("bytes after the last rectangle");
    return decoded;
}

// Does no clipping, so the rectangle must lie inside the frame; zero width or height gives no
// pixels.
std::vector<uint16_t> pixelsOf(const std::vector<uint16_t>& frame, const Rect& r) {
    std::vector<uint16_t> pixels;
    for (unsigned y = r.y; y < r.y + r.h; ++y)
        for (unsigned x = r.x; x < r.x + r.w; ++x)
            pixels.push_back(frame[size_t{y} * WIDTH + x]);
    return pixels;
}

// The left half a flat colour with a few lines of a second one, the right half noise.
std::vector<uint16_t> testFrame() {
    std::vector<uint16_t> frame(size_t{WIDTH} * HEIGHT);
    // The fixed seed gives the same noise on every run.
    std::mt19937 random(7);
    for (unsigned y = 0; y < HEIGHT; ++y)
        for (unsigned x = 0; x < WIDTH; ++x)
            frame[size_t{y} * WIDTH + x] = x >= WIDTH / 2 ? static_cast<uint16_t>(random())
                                           : y % 40 == 3  ? 0x1234
                                                          : 0xF81F;
    return frame;
}

TEST(ScreenEncoding, RectanglesRoundTripRawAndDeflated) {
    const std::vector<uint16_t> frame = testFrame();
    // In order: flat colour, noise, two pixels across the boundary between the halves on the last
    // row, a single pixel, and an empty rectangle that must still appear in the message.
    const std::vector<Rect> rects = {
        {0, 0, 400, 480}, {500, 100, 33, 7}, {399, 479, 2, 1}, {0, 0, 1, 1}, {5, 5, 0, 3}};
    ScreenEncoder encoder;
    for (bool full : {false, true}) { // the second message also shows the encoder starting afresh
        const Decoded d = decode(encoder.encode(frame.data(), WIDTH, HEIGHT, rects, full));
        EXPECT_EQ(d.kind, 1);
        EXPECT_EQ(d.flags, full ? 1 : 0);
        ASSERT_EQ(d.rects.size(), rects.size());
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_EQ(d.rects[i].rect, rects[i]) << i;
            EXPECT_EQ(d.rects[i].pixels, pixelsOf(frame, rects[i])) << i;
        }
        // Only the first two encodings are pinned; for the tiny rectangles either is accepted.
        EXPECT_EQ(d.rects[0].encoding, 1);
        EXPECT_EQ(d.rects[1].encoding, 0);
    }
}

TEST(ScreenEncoding, FlatColourIsDeflatedToAFraction) {
    const std::vector<uint16_t> frame(size_t{WIDTH} * HEIGHT, 0x07E0);
    ScreenEncoder encoder;
    const Decoded d = decode(encoder.encode(frame.data(), WIDTH, HEIGHT, {{0, 0, WIDTH, HEIGHT}}, true));
    ASSERT_EQ(d.rects.size(), 1u);
    EXPECT_EQ(d.rects[0].encoding, 1);
    // The limit is one hundredth of the raw size, 7680 bytes.
    EXPECT_LT(d.rects[0].length, WIDTH * HEIGHT * 2 / 100);
    EXPECT_EQ(d.rects[0].pixels, frame);
}

TEST(ScreenEncoding, NoiseStaysRaw) {
    const std::vector<uint16_t> frame = testFrame();
    ScreenEncoder encoder;
    const Decoded d = decode(encoder.encode(frame.data(), WIDTH, HEIGHT, {{400, 0, 400, 480}}, false));
    ASSERT_EQ(d.rects.size(), 1u);
    EXPECT_EQ(d.rects[0].encoding, 0);
    EXPECT_EQ(d.rects[0].length, 400u * 480 * 2);
}

TEST(ScreenEncoding, EmptyUpdateAndRectanglesCutToTheFrame) {
    const std::vector<uint16_t> frame = testFrame();
    ScreenEncoder encoder;
    // The explicit length is needed because the literal contains zero bytes, at which the string
    // would otherwise end.
    EXPECT_EQ(encoder.encode(frame.data(), WIDTH, HEIGHT, {}, false), std::string("\x01\x00\x00\x00", 4));

    // The first rectangle overhangs the right and bottom edges and keeps 800 - 790 = 10 columns
    // and 480 - 470 = 10 rows. The second starts beyond the right edge: x becomes 800 and the
    // width 0, but it stays in the count with its height.
    const Decoded d =
        decode(encoder.encode(frame.data(), WIDTH, HEIGHT, {{790, 470, 20, 20}, {900, 5, 4, 4}}, false));
    ASSERT_EQ(d.rects.size(), 2u);
    EXPECT_EQ(d.rects[0].rect, (Rect{790, 470, 10, 10}));
    EXPECT_EQ(d.rects[0].pixels, pixelsOf(frame, {790, 470, 10, 10}));
    EXPECT_EQ(d.rects[1].rect, (Rect{800, 5, 0, 4}));
    EXPECT_EQ(d.rects[1].length, 0u);
}

} // namespace
} // namespace sim::web
