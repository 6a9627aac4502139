// Arbitrary bytes as the files veka5-res reads: a BDF font, a manifest, a PNG picture, and, from
// an image, run-length pixel data and stored-font data. Each is either taken or refused with the
// tool's one-line InputError (or the decoders' false); any other exception, a crash, a hang or
// a sanitizer report is a finding. The first byte picks the reader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "tools/veka5-res/bdf_font.h"
#include "tools/veka5-res/input_error.h"
#include "tools/veka5-res/manifest.h"
#include "tools/veka5-res/png_io.h"
#include "tools/veka5-res/run_length.h"
#include "tools/veka5-res/stored_font.h"

namespace {

constexpr uint64_t MAX_BYTES = 1 << 22;
const veka5res::CodeRange RANGES[] = {{0x20, 0x7E}, {0xA0, 0x17F}};

void readPicture(std::span<const uint8_t> bytes) {
    static const std::string path = "/tmp/veka5-fuzz-res-" + std::to_string(getpid()) + ".png";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    veka5res::readPng(path, MAX_BYTES);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    try {
        switch (data[0] % 5) {
        case 0: veka5res::parseBdfFont(text, "fuzz.bdf", RANGES, MAX_BYTES); break;
        case 1: veka5res::parseManifest(text, "/nonexistent/fuzz.toml"); break;
        case 2: readPicture(bytes); break;
        case 3: {
            std::vector<uint16_t> pixels;
            std::string error;
            const size_t count = bytes.size() >= 2 ? (bytes[0] | bytes[1] << 8) * 17u : 0;
            veka5res::decodeRunLength(bytes, count, pixels, error);
            break;
        }
        default: {
            veka5res::StoredFontSummary summary;
            std::string error;
            veka5res::readStoredFontSummary(bytes, summary, error);
            break;
        }
        }
    } catch (const veka5res::InputError&) {
    }
    return 0;
}
