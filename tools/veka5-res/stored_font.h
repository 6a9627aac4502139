// A user font as the controller stores it: a cell of YSize rows, one glyph per code of each range
// (1 bit a pixel, every glyph the full cell height), laid out as stored-font data that the
// firmware uses in place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace veka5res {

struct CodeRange {
    uint16_t first;
    uint16_t last; // inclusive
};

struct Glyph {
    uint16_t xSize = 0;        // 0: nothing to draw
    uint16_t xDist = 0;        // 0 with xSize 0: the font has no glyph for the code
    std::vector<uint8_t> bits; // YSize rows of bytesPerLine(xSize) bytes, leftmost pixel in the top bit

    bool present() const { return xSize != 0 || xDist != 0; }
};

struct StoredFont {
    uint16_t ySize = 0;
    uint16_t yDist = 0;
    uint16_t baseline = 0;
    uint16_t lHeight = 0;
    uint16_t cHeight = 0;
    std::vector<CodeRange> ranges;
    std::vector<Glyph> glyphs; // the codes of the ranges, in order
    uint64_t glyphBytes = 0;   // of all glyph bitmaps, kept by addGlyph
};

inline uint16_t bytesPerLine(uint16_t xSize) {
    return static_cast<uint16_t>((xSize + 7u) / 8u);
}

// A blank glyph of the cell's height, ready for setPixel.
Glyph blankGlyph(uint16_t xSize, uint16_t xDist, uint16_t ySize);
void setPixel(Glyph& glyph, unsigned x, unsigned y);

// Every code of `ranges`, ranges in order.
std::vector<uint16_t> codesOf(std::span<const CodeRange> ranges);

// Adds the glyph of the next code; refuses a font whose glyph bitmaps outgrow `maxBytes`.
// `what` names the font in that message.
void addGlyph(StoredFont& font, Glyph glyph, uint64_t maxBytes, const std::string& what);

// Refuses a font that has no glyph for any code of its ranges.
void requireSomeGlyph(const StoredFont& font, const std::string& what);

std::vector<uint8_t> storedFontBytes(const StoredFont& font);

// What a stored font's data say about it, read back from an image.
struct StoredFontSummary {
    uint16_t ySize = 0, yDist = 0, baseline = 0, lHeight = 0, cHeight = 0;
    std::vector<CodeRange> ranges;
    unsigned glyphsPresent = 0; // codes with a glyph (XSize or XDist not 0)
};
// False with `error` set when the data are not stored-font data or do not fit in `data`.
bool readStoredFontSummary(std::span<const uint8_t> data, StoredFontSummary& summary, std::string& error);

} // namespace veka5res
