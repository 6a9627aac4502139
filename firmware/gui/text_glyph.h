// Glyphs drawn in the current text mode and colours.
#pragma once

#include <cstdint>

#include "firmware/gui/font.h"
#include "firmware/gui/gui.h"
#include "firmware/gui/text_rotate.h"
#include "firmware/gui/text_utf8.h"

// What the text mode does with the pixels a glyph covers and with the rest of its cell.
struct TextInk {
    enum class Kind : uint8_t {
        Opaque, // glyph and cell: every pixel a blend of ink and paper by the glyph's coverage
        Over,   // only the glyph: its ink blended onto what the screen holds
        Invert, // only the glyph: pixels it covers at least half are inverted
    };
    Kind kind;
    uint16_t shades[16]; // Opaque: the index for each coverage, 0 the paper, 15 the ink
    GUI_COLOR ink;
    uint16_t inkIndex;
};

// The ink for the context's text mode: XOR (bit 0) wins over the others; transparent (bit 1)
// leaves the cell alone; reverse (bit 2) draws the glyph in the background colour on the
// foreground colour.
TextInk textInk();

// The glyph at layout (x, y). The opaque modes also paint its cell: xDist wide and
// max(ySize, yDist) tall. Bitmap pixels past xDist are ink only, so they do not wipe the
// next character's cell, and a glyph whose bitmap does not fit its font draws only its cell.
void drawGlyph(const TextFrame& frame, const TextInk& ink, const GUI_FONT& font, const GUI_FONT_GLYPH& glyph,
               int64_t x, int64_t y);

// The characters of `text` side by side from layout (x, y); codes the font lacks are skipped.
void drawText(const TextFrame& frame, const TextInk& ink, const GUI_FONT& font, TextCursor text, int64_t x,
              int64_t y);
