// The user fonts of the resource image as font entries, and keeping the current font sound while
// a new image replaces the old one.
#pragma once

// The entries for the user fonts (storedFontAt, font_table.h) are made from the records the
// relocation pass got through, at most this many.
constexpr unsigned MAX_STORED_FONTS = 256;

// Before a load overwrites the image: a current user font is set aside (its name kept) and the
// start-up font drawn with meanwhile, so no font record points into bytes that are changing.
void storedFontsBeforeLoad();
// After the load and its relocation pass: the font set aside is chosen again by its name when the
// new image has it; otherwise the start-up font stays.
void storedFontsAfterLoad();
