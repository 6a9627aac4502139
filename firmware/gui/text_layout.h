// Measuring text in a font and breaking it into lines.
#pragma once

#include <cstdint>

#include "firmware/gui/font.h"
#include "firmware/gui/text_utf8.h"

// The advance of one character; 0 for a code that the font does not hold, which is not drawn.
int64_t codeWidth(const GUI_FONT& font, uint16_t code);

struct TextLine {
    TextCursor text; // the characters of the line, without the line feed or blanks it was broken at
    int64_t width;
};

// The line at `cursor`, which ends at a line feed or the end of the text and, with word or
// character wrapping (GUI_WRAPMODE_*), before the first character that would take it past
// maxWidth. Every line holds at least one character, so that a glyph wider than maxWidth
// stands alone. Word wrapping breaks at the last run of blanks and drops it, or between
// characters when a word is wider than the line. Moves the cursor to the next line.
TextLine takeLine(TextCursor& cursor, const GUI_FONT& font, int wrapMode, int64_t maxWidth);

// The widest line of the text, without wrapping.
int64_t widestLine(TextCursor text, const GUI_FONT& font);

// The left edge of a line `width` wide for the horizontal alignment of `align` about x: left
// starts at x, right ends just before x, centre puts x in the middle.
int64_t alignLeft(int64_t x, int64_t width, int align);
// The top row of a text line for the vertical alignment of `align` about row y: top is row y,
// bottom puts the cell's last row at y, baseline puts the row below the baseline at y, middle
// puts the cell's middle row (ySize / 2) at y.
int64_t alignTop(int64_t y, const GUI_FONT& font, int align);
