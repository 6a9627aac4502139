// Font records of the graphics library: the built-in fonts (generated data in graphics/fonts/) and
// the fonts built from stored-font data of the resource image share these types.
//
// A font is a cell ySize rows tall, yDist rows from one text line to the next; rows 0 to
// baseline - 1 lie above the baseline. Characters come in ranges of codes; each code of each
// range, ranges in order, has one glyph record. A glyph's bitmap starts at the pen position and is
// xSize pixels wide, each row bytesPerLine bytes, the leftmost pixel in the most significant bits:
// one bit a pixel (set = foreground) or four bits a pixel (0 background to 15 foreground, the
// left pixel in the high nibble). The pen then moves on by xDist. Pixels of the cell that the
// bitmap does not cover are background.
//
// GUI_FONT_RANGE and GUI_FONT_GLYPH have the byte layout of the stored-font ranges and character
// records (little-endian), so a font built from stored data points straight into them. They are
// packed: stored-font data may start at any byte of the resource image (the layout puts them
// right after the font's name), and the compiler then reads their fields a byte at a time where
// the processor needs it. Stored glyphs always cover the whole cell height: only a font
// with FONT_ROWS_CROPPED reads firstRow and rowCount, which the built-in fonts use to leave out
// the blank rows above and below the ink.
#pragma once

#include <cstddef>
#include <cstdint>

enum class FontKind : uint8_t {
    Proportional1,   // proportional, 1 bit a pixel
    ProportionalAA4, // proportional, anti-aliased, 4 bits a pixel
    Monospaced1,     // one advance for every glyph, 1 bit a pixel
    MonospacedAA4,   // one advance for every glyph, 4 bits a pixel
};

constexpr uint8_t FONT_ROWS_CROPPED = 0x01;

struct [[gnu::packed]] GUI_FONT_RANGE {
    uint16_t first; // first code, inclusive
    uint16_t last;  // last code, inclusive
};

struct [[gnu::packed]] GUI_FONT_GLYPH {
    uint16_t xSize;        // bitmap width in pixels
    uint16_t xDist;        // advance to the next character
    uint16_t bytesPerLine; // bytes of one bitmap row
    uint8_t firstRow;      // with FONT_ROWS_CROPPED: cell row of the first bitmap row
    uint8_t rowCount;      // with FONT_ROWS_CROPPED: number of bitmap rows
    uint32_t offset;       // of the bitmap, from GUI_FONT::data
};

static_assert(sizeof(GUI_FONT_RANGE) == 4 && sizeof(GUI_FONT_GLYPH) == 12, "stored-font record layout");
static_assert(alignof(GUI_FONT_RANGE) == 1 && alignof(GUI_FONT_GLYPH) == 1,
              "stored-font records at any byte");
static_assert(offsetof(GUI_FONT_GLYPH, firstRow) == 6 && offsetof(GUI_FONT_GLYPH, offset) == 8,
              "stored-font record layout");

struct GUI_FONT {
    FontKind kind;
    uint8_t flags;     // FONT_ROWS_CROPPED
    uint16_t ySize;    // cell height
    uint16_t yDist;    // line distance
    uint16_t baseline; // rows above the baseline
    uint16_t lHeight;  // height of small letters above the baseline
    uint16_t cHeight;  // height of capitals above the baseline
    uint16_t rangeCount;
    uint16_t glyphCount; // the codes of all ranges together
    const GUI_FONT_RANGE* ranges;
    const GUI_FONT_GLYPH* glyphs;
    const uint8_t* data; // glyph bitmaps
    uint32_t dataSize;   // bytes at data that bitmaps may use
};

constexpr unsigned fontBitsPerPixel(const GUI_FONT& font) {
    return font.kind == FontKind::ProportionalAA4 || font.kind == FontKind::MonospacedAA4 ? 4 : 1;
}

constexpr bool fontIsMonospaced(const GUI_FONT& font) {
    return font.kind == FontKind::Monospaced1 || font.kind == FontKind::MonospacedAA4;
}

// The glyph of a code, or nullptr when no range holds it.
constexpr const GUI_FONT_GLYPH* fontGlyph(const GUI_FONT& font, uint16_t code) {
    uint32_t index = 0;
    for (uint16_t r = 0; r < font.rangeCount; ++r) {
        const GUI_FONT_RANGE& range = font.ranges[r];
        if (range.last < range.first) return nullptr; // a broken range ends the lookup
        if (code >= range.first && code <= range.last) {
            index += code - range.first;
            return index < font.glyphCount ? &font.glyphs[index] : nullptr;
        }
        index += range.last - range.first + 1u;
    }
    return nullptr;
}

constexpr unsigned fontGlyphFirstRow(const GUI_FONT& font, const GUI_FONT_GLYPH& glyph) {
    return (font.flags & FONT_ROWS_CROPPED) ? glyph.firstRow : 0;
}

constexpr unsigned fontGlyphRowCount(const GUI_FONT& font, const GUI_FONT_GLYPH& glyph) {
    return (font.flags & FONT_ROWS_CROPPED) ? glyph.rowCount : font.ySize;
}

// The glyph's bitmap, or nullptr when its rows would not fit in the cell or in the font's data
// or a row is too short for its width (stored fonts come from outside). Also nullptr for a
// glyph without rows or pixels, which draws nothing.
constexpr const uint8_t* fontGlyphBits(const GUI_FONT& font, const GUI_FONT_GLYPH& glyph) {
    const uint32_t firstRow = fontGlyphFirstRow(font, glyph);
    const uint32_t rows = fontGlyphRowCount(font, glyph);
    if (rows == 0 || glyph.xSize == 0 || firstRow + rows > font.ySize) return nullptr;
    if (glyph.bytesPerLine < (uint32_t{glyph.xSize} * fontBitsPerPixel(font) + 7) / 8) return nullptr;
    const uint32_t size = rows * glyph.bytesPerLine;
    if (glyph.offset > font.dataSize || size > font.dataSize - glyph.offset) return nullptr;
    return font.data + glyph.offset;
}
