/*
 * Builds user fonts glyph by glyph, lays them out as one block of bytes and reads the main facts
 * of such a block back. The block holds a header, the code ranges, one record per code and then
 * the bitmaps, to which the records point by offset from the start of the block. Records carry no
 * code of their own, so glyphs must be added in the order codesOf gives.
 */
#include "tools/veka5-res/stored_font.h"

#include "firmware/resources/image_format.h"
#include "tools/veka5-res/input_error.h"

using namespace image_format;

namespace veka5res {

Glyph blankGlyph(uint16_t xSize, uint16_t xDist, uint16_t ySize) {
    Glyph glyph;
    glyph.xSize = xSize;
    glyph.xDist = xDist;
    glyph.bits.assign(size_t{ySize} * bytesPerLine(xSize), 0);
    return glyph;
}

void setPixel(Glyph& glyph, unsigned x, unsigned y) {
    // In a glyph 12 pixels wide a line takes 2 bytes, so x 10, y 2 sets mask 0x20 in byte 2 * 2 +
    // 1 = 5. `x` must be below xSize, as `at` checks only the end of the whole bitmap.
    glyph.bits.at(size_t{y} * bytesPerLine(glyph.xSize) + x / 8) |= static_cast<uint8_t>(0x80 >> (x % 8));
}

std::vector<uint16_t> codesOf(std::span<const CodeRange> ranges) {
    std::vector<uint16_t> codes;
    for (const CodeRange& range : ranges)
        for (uint32_t code = range.first; code <= range.last; ++code)
            codes.push_back(static_cast<uint16_t>(code));
    return codes;
}

void addGlyph(StoredFont& font, Glyph glyph, uint64_t maxBytes, const std::string& what) {
    const uint64_t total = font.glyphBytes + glyph.bits.size();
    // Counts the character records too, including the one about to be added. The check comes
    // before any change, so a refused glyph leaves the font as it was.
    if (total + (font.glyphs.size() + 1) * uint64_t{STORED_FONT_CHAR_SIZE} > maxBytes)
        throw InputError(what + ": the glyphs take more than the " + std::to_string(maxBytes) +
                         " bytes the image holds");
    font.glyphBytes = total;
    font.glyphs.push_back(std::move(glyph));
}

void requireSomeGlyph(const StoredFont& font, const std::string& what) {
    for (const Glyph& glyph : font.glyphs)
        if (glyph.present()) return;
    throw InputError(what + ": the font has no glyph for any code of the ranges");
}

std::vector<uint8_t> storedFontBytes(const StoredFont& font) {
    const size_t recordsAt = STORED_FONT_HEADER_SIZE + STORED_FONT_RANGE_SIZE * font.ranges.size();
    size_t bitsAt = recordsAt + STORED_FONT_CHAR_SIZE * font.glyphs.size();
    size_t total = bitsAt;
    for (const Glyph& glyph : font.glyphs)
        total += glyph.bits.size();
    // Zero filling matters: bytes 6 and 7 of each character record are not written below.
    std::vector<uint8_t> out(total, 0);
    writeLe32(&out[0], STORED_FONT_MAGIC);
    writeLe16(&out[4], font.ySize);
    writeLe16(&out[6], font.yDist);
    writeLe16(&out[8], font.baseline);
    writeLe16(&out[10], font.lHeight);
    writeLe16(&out[12], font.cHeight);
    writeLe16(&out[14], static_cast<uint16_t>(font.ranges.size()));
    for (size_t r = 0; r < font.ranges.size(); ++r) {
        writeLe16(&out[STORED_FONT_HEADER_SIZE + STORED_FONT_RANGE_SIZE * r], font.ranges[r].first);
        writeLe16(&out[STORED_FONT_HEADER_SIZE + STORED_FONT_RANGE_SIZE * r + 2], font.ranges[r].last);
    }
    for (size_t g = 0; g < font.glyphs.size(); ++g) {
        const Glyph& glyph = font.glyphs[g];
        uint8_t* record = &out[recordsAt + STORED_FONT_CHAR_SIZE * g];
        writeLe16(record, glyph.xSize);
        writeLe16(record + 2, glyph.xDist);
        writeLe16(record + 4, bytesPerLine(glyph.xSize));
        // A glyph without bitmap bytes gets the offset at which the next bitmap starts, since
        // `bitsAt` does not move for it.
        writeLe32(record + 8, static_cast<uint32_t>(bitsAt));
        std::copy(glyph.bits.begin(), glyph.bits.end(), out.begin() + static_cast<ptrdiff_t>(bitsAt));
        bitsAt += glyph.bits.size();
    }
    return out;
}

// Each table is checked against the data size before it is read. When a later check fails,
// `summary` keeps what was read until then.
bool readStoredFontSummary(std::span<const uint8_t> data, StoredFontSummary& summary, std::string& error) {
    if (data.size() < STORED_FONT_HEADER_SIZE || readLe32(data.data()) != STORED_FONT_MAGIC) {
        error = "no stored-font data (\"GUIP\") where the record points";
        return false;
    }
    summary = StoredFontSummary{};
    summary.ySize = readLe16(&data[4]);
    summary.yDist = readLe16(&data[6]);
    summary.baseline = readLe16(&data[8]);
    summary.lHeight = readLe16(&data[10]);
    summary.cHeight = readLe16(&data[12]);
    const size_t rangeCount = readLe16(&data[14]);
    const size_t recordsAt = STORED_FONT_HEADER_SIZE + STORED_FONT_RANGE_SIZE * rangeCount;
    if (recordsAt > data.size()) {
        error = "the font's ranges run past its data";
        return false;
    }
    size_t codes = 0;
    for (size_t r = 0; r < rangeCount; ++r) {
        const uint8_t* range = &data[STORED_FONT_HEADER_SIZE + STORED_FONT_RANGE_SIZE * r];
        const CodeRange read{readLe16(range), readLe16(range + 2)};
        if (read.last < read.first) {
            error = "range " + std::to_string(r + 1) + " ends before it starts";
            return false;
        }
        summary.ranges.push_back(read);
        // Both ends count: 0x20 to 0x7E adds 95 codes, and a range of one code adds 1.
        codes += read.last - read.first + 1u;
    }
    // Compares whole records that fit behind the ranges with the codes, so the loop below stays
    // inside the data.
    if ((data.size() - recordsAt) / STORED_FONT_CHAR_SIZE < codes) {
        error = "the font's character records run past its data";
        return false;
    }
    for (size_t g = 0; g < codes; ++g) {
        const uint8_t* record = &data[recordsAt + STORED_FONT_CHAR_SIZE * g];
        if (readLe16(record) != 0 || readLe16(record + 2) != 0) ++summary.glyphsPresent;
    }
    return true;
}

} // namespace veka5res
