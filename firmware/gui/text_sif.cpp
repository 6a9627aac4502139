// Fonts built from stored-font data: the font record points straight into the data, so every
// range and character record is checked against the data's size first.
#include <cstddef>

#include "firmware/gui/font.h"
#include "firmware/gui/gui.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stored-font records are used in place");

namespace {

// The stored bytes 47 55 49 50 come out of read32 as this value because the lowest byte is stored
// first.
constexpr uint32_t SIF_MAGIC = 0x50495547; // "GUIP"
constexpr uint32_t SIF_HEADER_SIZE = 16;
constexpr uint32_t SIF_RANGE_SIZE = 4;
constexpr uint32_t SIF_GLYPH_SIZE = 12;

// Built from single bytes, so p may have any alignment.
uint32_t read16(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8;
}
uint32_t read32(const uint8_t* p) {
    return read16(p) | read16(p + 2) << 16;
}

} // namespace

bool GUI_SIF_CreateFont(const void* data, uint32_t size, GUI_FONT* font) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || !font || size < SIF_HEADER_SIZE) return false;
    if (read32(bytes) != SIF_MAGIC) return false;

    const uint32_t ySize = read16(bytes + 4);
    const uint32_t rangeCount = read16(bytes + 14);
    // The glyph table follows the last range directly: with 3 ranges it starts at 16 + 4 * 3 = 28.
    // This test must come before the loop below, which reads the ranges without further checks.
    const uint64_t glyphsAt = SIF_HEADER_SIZE + uint64_t{SIF_RANGE_SIZE} * rangeCount;
    if (glyphsAt > size) return false;
    uint64_t glyphCount = 0;
    for (uint32_t r = 0; r < rangeCount; ++r) {
        const uint8_t* range = bytes + SIF_HEADER_SIZE + SIF_RANGE_SIZE * r;
        const uint32_t first = read16(range), last = read16(range + 2);
        if (last < first) return false;
        // Both ends belong to the range, so 0x20 to 0x7E adds 95 glyphs.
        glyphCount += last - first + 1;
    }
    // The font record keeps the count in 16 bits. The sum is taken in 64 bits, so a huge count
    // cannot wrap round and pass the size test.
    if (glyphCount > UINT16_MAX || glyphsAt + SIF_GLYPH_SIZE * glyphCount > size) return false;
    for (uint32_t g = 0; g < glyphCount; ++g) {
        const uint8_t* glyph = bytes + glyphsAt + SIF_GLYPH_SIZE * g;
        const uint32_t xSize = read16(glyph), bytesPerLine = read16(glyph + 4), offset = read32(glyph + 8);
        if (xSize == 0 || ySize == 0) continue; // nothing to draw, the offset is never read
        // Rows hold one bit per pixel in whole bytes: a glyph 9 pixels wide needs at least 2 bytes
        // per line.
        if (uint64_t{bytesPerLine} * 8 < xSize) return false;
        // The offset counts from the start of the data, not from the end of the glyph table.
        if (offset + uint64_t{ySize} * bytesPerLine > size) return false;
    }

    *font = GUI_FONT{
        .kind = FontKind::Proportional1,
        .flags = 0,
        .ySize = static_cast<uint16_t>(ySize),
        .yDist = static_cast<uint16_t>(read16(bytes + 6)),
        .baseline = static_cast<uint16_t>(read16(bytes + 8)),
        .lHeight = static_cast<uint16_t>(read16(bytes + 10)),
        .cHeight = static_cast<uint16_t>(read16(bytes + 12)),
        .rangeCount = static_cast<uint16_t>(rangeCount),
        .glyphCount = static_cast<uint16_t>(glyphCount),
        .ranges = reinterpret_cast<const GUI_FONT_RANGE*>(bytes + SIF_HEADER_SIZE),
        .glyphs = reinterpret_cast<const GUI_FONT_GLYPH*>(bytes + glyphsAt),
        .data = bytes,
        .dataSize = size,
    };
    // Reached only when every check has passed; refused data leaves both *font and the current
    // font as they were. The record points into the data, so the data must outlive the font.
    GUI_SetFont(font);
    return true;
}
