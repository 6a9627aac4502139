// Full-screen stored bitmaps drawn from a resource image in the buffer: a run-length compressed
// picture (flat areas, gradients and noisy texture, so both runs and literal blocks) and a
// transparent one, each against a memcpy of its 800 x 480 decoded pixels in the same run.
#include <benchmark/benchmark.h>

#include "pixel_ratio_reporter.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/board/lcd_driver.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/gui/context.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/resources/image_format.h"

namespace {

using namespace image_format;

// Red 31, green 0, blue 31 in 5-6-5. picture() never yields this value, as its red stays at 28 or
// below, so only the blobs painted in scene() count as transparent.
constexpr uint16_t KEY = 0xF81F;
// This colour is also absent from picture(), so a pixel that a draw missed shows up in the
// comparisons below.
constexpr uint16_t BACKGROUND = 0x4208;

// Depends on the index alone, so each run gets the same texture; the multiplication wraps modulo
// 2^32.
uint32_t noise(uint32_t i) {
    i ^= i >> 15;
    i *= 0x2C1B3C6Du;
    i ^= i >> 12;
    return i;
}

// Masks each channel to its 5, 6 or 5 bits before packing, so larger values wrap instead of
// spilling into the next channel: rgb(12, 24, 10) gives 0x630A.
uint16_t rgb(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint16_t>((r & 31) << 11 | (g & 63) << 5 | (b & 31));
}

// A sky of horizontal bands, a flat ground with window-like boxes, and a textured patch.
std::vector<uint16_t> picture() {
    std::vector<uint16_t> p(LCD_PIXELS);
    for (int y = 0; y < LCD_HEIGHT; ++y)
        for (int x = 0; x < LCD_WIDTH; ++x) {
            // Green steps every 8 sky rows, so a band is 6400 equal pixels in a row. In the patch
            // the mask 0x0861 lets noise flip the lowest red and blue bits and the two lowest
            // green bits, which breaks up runs.
            uint16_t v;
            if (y < 160)
                v = rgb(4 + y / 16, 20 + y / 8, 31);
            else if (x >= 420 && x < 760 && y >= 200 && y < 440)
                v = static_cast<uint16_t>(rgb(10 + x / 64, 30 + y / 32, 8) ^
                                          (noise(y * LCD_WIDTH + x) & 0x0861));
            else if ((x / 40 + y / 30) % 3 == 0 && x < 400)
                v = rgb(28, 50, 6);
            else
                v = rgb(12, 24, 10);
            p[y * LCD_WIDTH + x] = v;
        }
    return p;
}

// Runs of three or more equal pixels become runs; everything else goes into literal blocks.
std::vector<uint8_t> encode(const std::vector<uint16_t>& p, size_t& runs, size_t& literals) {
    // A run is a count byte of 3 to 255 and one pixel, low byte first. A literal block is a zero
    // byte, a length byte and its pixels; the zero can't be mistaken for a run count.
    std::vector<uint8_t> out;
    auto put = [&](uint16_t v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    // Capped at 255 so the count fits its byte; a sky band of 6400 pixels becomes 25 runs of 255
    // and one of 25. Runs carry on across row ends.
    auto runAt = [&](size_t i) {
        size_t n = 1;
        while (i + n < p.size() && n < 255 && p[i + n] == p[i])
            ++n;
        return n;
    };
    runs = literals = 0;
    for (size_t i = 0; i < p.size();) {
        size_t n = runAt(i);
        if (n >= 3) {
            out.push_back(static_cast<uint8_t>(n));
            put(p[i]);
            i += n;
            ++runs;
            continue;
        }
        // The block stops just before the next run of three: for A A B B B, m ends at 2 and the
        // B's become a run on the next pass. At least one pixel is taken, so i always advances.
        size_t m = 0;
        while (i + m < p.size() && m < 256 && (m == 0 || runAt(i + m) < 3))
            ++m;
        out.push_back(0);
        // A full block of 256 pixels is stored with length byte 0.
        out.push_back(static_cast<uint8_t>(m));
        for (size_t k = 0; k < m; ++k)
            put(p[i + k]);
        i += m;
        ++literals;
    }
    return out;
}

struct Scene {
    std::vector<uint16_t> compressedPixels;  // what the compressed bitmap decodes to
    std::vector<uint16_t> transparentPixels; // the transparent bitmap's rows, key included
    std::string mix;
};

// Writes the directory entry, then the record and its pixels at offset `at` from the start of
// ExtMemBuffer. Returns the offset just past them, where the next bitmap can go.
uint32_t putBitmap(uint32_t at, uint8_t* entry, uint8_t type, const std::vector<uint8_t>& pixels,
                   uint16_t key) {
    entry[ENTRY_TYPE] = type;
    writeLe32(entry + ENTRY_DATA, at);
    writeLe32(entry + ENTRY_SIZE_FIELD, BITMAP_RECORD_SIZE + static_cast<uint32_t>(pixels.size()));
    uint8_t* record = ExtMemBuffer + at;
    writeLe16(record + BITMAP_X_SIZE, LCD_WIDTH);
    writeLe16(record + BITMAP_Y_SIZE, LCD_HEIGHT);
    // Describes a decoded row, also when the stored pixels are compressed.
    writeLe16(record + BITMAP_BYTES_PER_LINE, 2 * LCD_WIDTH);
    writeLe16(record + BITMAP_BITS_PER_PIXEL, 16);
    writeLe32(record + BITMAP_PIXELS, at + BITMAP_RECORD_SIZE);
    // With no palette to point to, this field carries the transparent key.
    writeLe32(record + BITMAP_PALETTE, key);
    std::memcpy(record + BITMAP_RECORD_SIZE, pixels.data(), pixels.size());
    return at + BITMAP_RECORD_SIZE + static_cast<uint32_t>(pixels.size());
}

// Bitmap 1 compressed, bitmap 2 transparent (about a fifth of it key-coloured blobs).
const Scene& scene() {
    // Built on the first call and then shared, so the image is written to ExtMemBuffer once
    // whichever benchmark runs first.
    static const Scene s = [] {
        Scene scene;
        scene.compressedPixels = picture();
        size_t runs = 0, literals = 0;
        const std::vector<uint8_t> stream = encode(scene.compressedPixels, runs, literals);
        scene.transparentPixels = scene.compressedPixels;
        for (int y = 0; y < LCD_HEIGHT; ++y)
            for (int x = 0; x < LCD_WIDTH; ++x)
                if ((x / 24 + y / 18) % 5 == 0) scene.transparentPixels[y * LCD_WIDTH + x] = KEY;
        std::vector<uint8_t> rows(2 * LCD_PIXELS);
        std::memcpy(rows.data(), scene.transparentPixels.data(), rows.size());

        std::memset(ExtMemBuffer, 0, DIRECTORY_AT + 3 * ENTRY_SIZE);
        uint8_t* entry = ExtMemBuffer + DIRECTORY_AT;
        // Entry 0 is taken by a macro table whose size stays zero from the memset, which leaves
        // entries 1 and 2 for the bitmaps.
        entry[ENTRY_TYPE] = RECORD_MACRO_TABLE;
        const uint32_t directoryEnd = DIRECTORY_AT + 3 * ENTRY_SIZE;
        writeLe32(entry + ENTRY_DATA, directoryEnd);
        uint32_t at = putBitmap(directoryEnd, entry + ENTRY_SIZE, RECORD_COMPRESSED_BITMAP, stream, 0);
        at = putBitmap(at, entry + 2 * ENTRY_SIZE, RECORD_TRANSPARENT_BITMAP, rows, KEY);
        // The header comes last because the image size is known only after both bitmaps are
        // placed.
        writeLe16(ExtMemBuffer, MAGIC);
        writeLe16(ExtMemBuffer + HEADER_COUNT, 3);
        writeLe32(ExtMemBuffer + HEADER_IMAGE_SIZE, at);
        ZQ_Fixup_ExtMem();
        scene.mix = std::to_string(stream.size()) + " bytes: " + std::to_string(runs) + " runs, " +
                    std::to_string(literals) + " literal blocks";
        return scene;
    }();
    return s;
}

void BM_MemcpyPixels(benchmark::State& state) {
    const Scene& s = scene();
    for (auto _ : state) {
        // Leaves the very picture the compressed benchmark expects in vram, which is why that one
        // repaints the screen before its check.
        std::memcpy(vram, s.compressedPixels.data(), sizeof vram);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = LCD_PIXELS;
}
BENCHMARK(BM_MemcpyPixels);

void BM_DrawCompressedFullScreen(benchmark::State& state) {
    const Scene& s = scene();
    guiResetContext();
    // Needs scene() to have run first, since that call writes the image.
    const ExtDirEntry* bitmap = ZQ_GetExtBitmap(1);
    std::fill(vram, vram + LCD_PIXELS, BACKGROUND);
    // Checked once before the loop, so the comparison isn't timed; after SkipWithError the loop
    // body doesn't run.
    if (!ZQ_DrawBitmap(bitmap, 0, 0) || std::memcmp(vram, s.compressedPixels.data(), sizeof vram) != 0)
        state.SkipWithError("compressed bitmap drawn wrong");
    for (auto _ : state) {
        ZQ_DrawBitmap(bitmap, 0, 0);
        benchmark::ClobberMemory();
    }
    state.counters["px"] = LCD_PIXELS;
    state.SetLabel(s.mix);
}
BENCHMARK(BM_DrawCompressedFullScreen);

void BM_DrawTransparentFullScreen(benchmark::State& state) {
    const Scene& s = scene();
    const ExtDirEntry* bitmap = ZQ_GetExtBitmap(2);
    std::fill(vram, vram + LCD_PIXELS, BACKGROUND);
    bool right = ZQ_DrawBitmap(bitmap, 0, 0) == 1;
    // Key pixels must still show the background, and all others must match the stored rows.
    for (int i = 0; i < LCD_PIXELS; ++i)
        right = right && vram[i] == (s.transparentPixels[i] == KEY ? BACKGROUND : s.transparentPixels[i]);
    if (!right) state.SkipWithError("transparent bitmap drawn wrong");
    for (auto _ : state) {
        ZQ_DrawBitmap(bitmap, 0, 0);
        benchmark::ClobberMemory();
    }
    // Counts the whole screen, key pixels included, so the time per pixel is per pixel covered,
    // not per pixel written.
    state.counters["px"] = LCD_PIXELS;
}
BENCHMARK(BM_DrawTransparentFullScreen);

} // namespace

int main(int argc, char** argv) {
    // Names the reference benchmark by its registered name, so renaming that function means
    // changing this string too.
    return runPixelBenchmarks(argc, argv, "BM_MemcpyPixels", "memcpy");
}
