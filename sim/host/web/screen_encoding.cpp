#include "sim/host/web/screen_encoding.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace sim::web {
namespace {

constexpr uint8_t SCREEN_UPDATE = 1;
constexpr uint8_t FLAG_WHOLE_PANEL = 1;
constexpr uint8_t ENCODING_RAW = 0;
constexpr uint8_t ENCODING_DEFLATE = 1;
// An update may go out 60 times a second. On the panel's screens of flat colours and text,
// level 2 makes them only 2-3% smaller than level 1 but takes up to a sixth longer, and level 6
// three times as long (bench_web_screen). The run-length strategy is far worse: 16-bit pixels of
// one colour are no run of one byte.
constexpr int DEFLATE_LEVEL = 1;
constexpr int RAW_DEFLATE_WINDOW = -15; // negative: no zlib header or checksum

void putU16(std::string& out, unsigned value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

void putU32(char* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// The rectangle's pixels, row after row, as little-endian 16-bit values.
void copyRaw(const uint16_t* pixels, unsigned width, const Rect& r, uint8_t* out) {
    for (unsigned y = r.y; y < r.y + r.h; ++y) {
        const uint16_t* row = pixels + size_t{y} * width + r.x;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out, row, size_t{r.w} * 2);
            out += size_t{r.w} * 2;
        } else {
            for (unsigned x = 0; x < r.w; ++x) {
                *out++ = static_cast<uint8_t>(row[x] & 0xFF);
                *out++ = static_cast<uint8_t>(row[x] >> 8);
            }
        }
    }
}

// `r` cut to the frame, so that a rectangle reaching outside it never reads past the pixels.
Rect clipped(Rect r, unsigned width, unsigned height) {
    r.x = std::min(r.x, width);
    r.y = std::min(r.y, height);
    r.w = std::min(r.w, width - r.x);
    r.h = std::min(r.h, height - r.y);
    return r;
}

} // namespace

struct ScreenEncoder::Deflater {
    z_stream stream{};
    std::vector<uint8_t> raw; // one rectangle's raw bytes, kept between messages

    Deflater() {
        if (deflateInit2(&stream, DEFLATE_LEVEL, Z_DEFLATED, RAW_DEFLATE_WINDOW, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw std::runtime_error("zlib: cannot set up a deflate stream");
    }
    ~Deflater() { deflateEnd(&stream); }

    // Deflates `raw` into `out`, which has room for fewer bytes than `raw` holds; the deflated
    // length, or 0 when it would not fit.
    size_t deflateInto(uint8_t* out, size_t room) {
        deflateReset(&stream);
        stream.next_in = raw.data();
        stream.avail_in = static_cast<uInt>(raw.size());
        stream.next_out = out;
        stream.avail_out = static_cast<uInt>(room);
        return deflate(&stream, Z_FINISH) == Z_STREAM_END ? room - stream.avail_out : 0;
    }
};

ScreenEncoder::ScreenEncoder() : deflater_(std::make_unique<Deflater>()) {}
ScreenEncoder::~ScreenEncoder() = default;

std::string ScreenEncoder::encode(const uint16_t* pixels, unsigned width, unsigned height,
                                  const std::vector<Rect>& rects, bool full) {
    if (rects.size() > 0xFFFF || width > 0xFFFF || height > 0xFFFF || size_t{width} * height * 2 > UINT32_MAX)
        throw std::length_error("screen update: more rectangles or pixels than its 16-bit fields hold");
    std::string message;
    message.push_back(static_cast<char>(SCREEN_UPDATE));
    message.push_back(static_cast<char>(full ? FLAG_WHOLE_PANEL : 0));
    putU16(message, static_cast<unsigned>(rects.size()));
    for (const Rect& wanted : rects) {
        const Rect r = clipped(wanted, width, height);
        putU16(message, r.x);
        putU16(message, r.y);
        putU16(message, r.w);
        putU16(message, r.h);
        const size_t header = message.size(); // the encoding (u8) and the data's length (u32)
        std::vector<uint8_t>& raw = deflater_->raw;
        raw.resize(size_t{r.w} * r.h * 2);
        copyRaw(pixels, width, r, raw.data());

        message.resize(header + 5 + raw.size());
        uint8_t* data = reinterpret_cast<uint8_t*>(message.data() + header + 5);
        const size_t deflated = raw.size() > 1 ? deflater_->deflateInto(data, raw.size() - 1) : 0;
        if (deflated > 0) {
            message[header] = static_cast<char>(ENCODING_DEFLATE);
            putU32(&message[header + 1], static_cast<uint32_t>(deflated));
            message.resize(header + 5 + deflated);
        } else {
            message[header] = static_cast<char>(ENCODING_RAW);
            putU32(&message[header + 1], static_cast<uint32_t>(raw.size()));
            if (!raw.empty()) std::memcpy(data, raw.data(), raw.size());
        }
    }
    return message;
}

} // namespace sim::web
