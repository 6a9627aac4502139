// Fonts by name: the built-in table with its aliases, then the fonts stored in the resource
// image, and the current font.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/gui/font.h"

// A named font. A stored font's directory record begins with the same two fields, so either
// kind can be the current font.
struct FontEntry {
    const char* name;
    const void* data;  // a GUI_FONT, or stored-font data beginning with "GUIP"
    uint32_t dataSize; // bytes of stored-font data; 0 for a built-in font
};

// 71 named rows in lookup order, then an end row without a name. Rows before "dummy" are the
// names "f?" lists; "dummy" and the rows after it are further aliases.
constexpr size_t FONT_TABLE_ROWS = 71;
extern const FontEntry fontTable[FONT_TABLE_ROWS + 1];

// The record every stored font chosen by "f" (or by a state restore) is built into.
extern GUI_FONT CmdFont;

// The stored fonts of the resource image, in directory order, as the relocation pass left them:
// the index-th one, or nullptr past the last (stored_fonts.cpp).
const FontEntry* storedFontAt(unsigned index);

// Exact, case-sensitive: the first table row of that name, then the stored fonts; else nullptr.
const FontEntry* ZQ_FindFont(const char* name);

// Makes the entry's font current. A stored font is built into `record` first: without a record
// nothing changes and the result is 0. 1 when the font is current.
int ZQ_SetFont(const FontEntry* entry, GUI_FONT* record);

// Finds the name, makes it current through CmdFont and remembers it as `currFontPtr`; false
// (nothing changed) when no font has that name or its stored-font data cannot be built.
bool GUIDEMO_SetFont(const char* name);

// The table's names one after the other; nullptr at the end row, after which it starts again.
const char* ZQ_FontName();

// The current font entry and its name ("" before any font is chosen).
const FontEntry* ZQ_GetFontPtr();
const char* ZQ_GetCurrentFontName();
