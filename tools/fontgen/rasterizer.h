// Draws one built-in font with FreeType: chooses the pixel size that gives the wanted line
// distance, renders every code of the two Latin-1 ranges and packs each glyph's ink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/fontgen/font_list.h"

namespace fontgen {

struct CodeRange {
    uint16_t first;
    uint16_t last;
};

inline constexpr CodeRange CODE_RANGES[] = {{0x20, 0x7F}, {0xA0, 0xFF}};

struct RenderedGlyph {
    uint16_t code = 0;
    int xSize = 0;    // from the pen position to the rightmost inked column
    int xDist = 0;    // advance
    int firstRow = 0; // first cell row with ink
    int rowCount = 0; // rows from the first to the last with ink
    int bytesPerLine = 0;
    std::vector<uint8_t> bits; // rowCount rows, packed as the firmware reads them
};

struct RenderedFont {
    const FontRecipe* recipe = nullptr;
    std::string faceName; // family and style, for the generated file's heading
    int pixelsPerEm = 0;
    int height = 0;                    // cell height and line distance
    int baseline = 0;                  // rows above the baseline
    int lHeight = 0;                   // ink of "x" above the baseline
    int cHeight = 0;                   // ink of "X" above the baseline
    std::vector<RenderedGlyph> glyphs; // CODE_RANGES in order
    // What had to be adjusted, reported so that a poor choice of face or size shows.
    int shiftedGlyphs = 0; // ink left of the pen position, moved right to start at it
    int missingCodes = 0;  // codes the face has no glyph for, drawn blank
    int otherAdvances = 0; // monospaced faces: glyphs whose own advance differed
};

// The FreeType hinting a font of `depth` is drawn with, in words.
const char* hintingName(Depth depth);

// Renders `recipe` from the face file under `fontRoot`. On failure returns false with `error` set.
bool renderFont(const FontRecipe& recipe, const std::string& fontRoot, RenderedFont& out, std::string& error);

} // namespace fontgen
