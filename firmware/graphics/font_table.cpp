#include "font_table.h"

#include <cstring>

#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/fonts/builtin_fonts.h"
#include "firmware/gui/gui.h"

// Hosts written for older units ask for their fonts by those units' names, hence the aliases
// after "dummy" that land on the nearest built-in size.
const FontEntry fontTable[FONT_TABLE_ROWS + 1] = {
    {"8s", &GUI_FontArial8},        // 0
    {"8Bs", &GUI_FontArial8B},      // 1
    {"8", &GUI_FontArial8},         // 2
    {"8B", &GUI_FontArial8B},       // 3
    {"10s", &GUI_FontArial10},      // 4
    {"10Bs", &GUI_FontArial10B},    // 5
    {"10", &GUI_FontArial10AA4},    // 6
    {"10B", &GUI_FontArial10BAA4},  // 7
    {"12", &GUI_FontArial12AA4},    // 8
    {"12B", &GUI_FontArial12BAA4},  // 9
    {"14", &GUI_FontArial14AA4},    // 10
    {"14B", &GUI_FontArial14BAA4},  // 11
    {"16", &GUI_FontArial16AA4},    // 12
    {"16B", &GUI_FontArial16BAA4},  // 13
    {"20", &GUI_FontArial20AA4},    // 14
    {"20B", &GUI_FontArial20BAA4},  // 15
    {"24", &GUI_FontArial24AA4},    // 16
    {"24B", &GUI_FontArial24BAA4},  // 17
    {"32", &GUI_FontArial32AA4},    // 18
    {"32B", &GUI_FontArial32BAA4},  // 19
    {"48", &GUI_FontMono48},        // 20
    {"64", &GUI_FontMono64},        // 21
    {"m8", &GUI_FontMono8AA4},      // 22
    {"m8B", &GUI_FontMono8BAA4},    // 23
    {"m10", &GUI_FontMono10AA4},    // 24
    {"m10B", &GUI_FontMono10BAA4},  // 25
    {"m12", &GUI_FontMono12AA4},    // 26
    {"m12B", &GUI_FontMono12BAA4},  // 27
    {"m14", &GUI_FontMono14AA4},    // 28
    {"m14B", &GUI_FontMono14BAA4},  // 29
    {"m16", &GUI_FontMono16AA4},    // 30
    {"m16B", &GUI_FontMono16BAA4},  // 31
    {"m20", &GUI_FontMono20AA4},    // 32
    {"m20B", &GUI_FontMono20BAA4},  // 33
    {"m24", &GUI_FontMono24AA4},    // 34
    {"m24B", &GUI_FontMono24BAA4},  // 35
    {"m32", &GUI_FontMono32AA4},    // 36
    {"m32B", &GUI_FontMono32BAA4},  // 37
    {"m48", &GUI_FontMono48},       // 38
    {"m64", &GUI_FontMono64},       // 39
    {"dummy", &GUI_FontArial8},     // 40: the end of the public names
    {"10S", &GUI_FontArial8},       // 41
    {"13", &GUI_FontArial10},       // 42
    {"13B", &GUI_FontArial10B},     // 43
    {"x16", &GUI_Font16_1},         // 44
    {"x16B", &GUI_Font16B_1},       // 45
    {"18BC", &GUI_FontArial24AA4},  // 46
    {"24", &GUI_FontArial24AA4},    // 47: shadowed by row 16
    {"24B", &GUI_FontArial24AA4},   // 48: shadowed by row 17
    {"24BC", &GUI_FontArial24AA4},  // 49
    {"32", &GUI_FontArial32AA4},    // 50: shadowed by row 18
    {"32B", &GUI_FontArial32AA4},   // 51: shadowed by row 19
    {"4x6", &GUI_FontMono8AA4},     // 52
    {"6x8", &GUI_FontMono8AA4},     // 53
    {"6x9", &GUI_FontMono8AA4},     // 54
    {"8x8", &GUI_FontMono8AA4},     // 55
    {"8x9", &GUI_FontMono8AA4},     // 56
    {"8x10", &GUI_FontMono10AA4},   // 57
    {"8x12", &GUI_FontMono12AA4},   // 58
    {"8x13", &GUI_FontMono12AA4},   // 59
    {"8x15B", &GUI_FontMono14AA4},  // 60
    {"8x16", &GUI_FontMono16AA4},   // 61
    {"8x16L", &GUI_FontMono16AA4},  // 62
    {"12x24", &GUI_FontMono24AA4},  // 63
    {"14x24", &GUI_FontMono24AA4},  // 64
    {"16x32", &GUI_FontMono32AA4},  // 65
    {"16x32i", &GUI_FontMono32AA4}, // 66
    {"24x48", &GUI_FontMono48},     // 67
    {"32x64", &GUI_FontMono64},     // 68
    {"40x80", &GUI_FontMono64},     // 69
    {"60x120", &GUI_FontMono64},    // 70
    {nullptr, nullptr},
};

GUI_FONT CmdFont;

namespace {

size_t fontNamePosition = 0;

bool isTableRow(const FontEntry* entry) {
    return entry >= fontTable && entry < fontTable + FONT_TABLE_ROWS;
}

bool isStoredFontData(const FontEntry& entry) {
    return entry.dataSize >= 4 && std::memcmp(entry.data, "GUIP", 4) == 0;
}

} // namespace

const FontEntry* ZQ_FindFont(const char* name) {
    if (!name) return nullptr;
    for (const FontEntry* row = fontTable; row->name; ++row)
        if (std::strcmp(row->name, name) == 0) return row;
    for (unsigned i = 0; const FontEntry* stored = storedFontAt(i); ++i)
        if (stored->name && std::strcmp(stored->name, name) == 0) return stored;
    return nullptr;
}

int ZQ_SetFont(const FontEntry* entry, GUI_FONT* record) {
    if (!entry || !entry->data) return 0;
    // The table's own rows hold library fonts. Any other entry is bytes of the resource image:
    // built when they are stored-font data, never taken for a font record to follow pointers in.
    if (isTableRow(entry)) {
        GUI_SetFont(static_cast<const GUI_FONT*>(entry->data));
        return 1;
    }
    if (!isStoredFontData(*entry) || !record) return 0;
    return GUI_SIF_CreateFont(entry->data, entry->dataSize, record) ? 1 : 0;
}

bool GUIDEMO_SetFont(const char* name) {
    // A stored font whose data cannot be built is refused like an unknown name: the current
    // font keeps drawing, so it must also stay the one reported.
    const FontEntry* entry = ZQ_FindFont(name);
    if (!entry || !ZQ_SetFont(entry, &CmdFont)) return false;
    currFontPtr = entry;
    return true;
}

const char* ZQ_FontName() {
    const char* name = fontTable[fontNamePosition].name;
    fontNamePosition = name ? fontNamePosition + 1 : 0;
    return name;
}

const FontEntry* ZQ_GetFontPtr() {
    return currFontPtr;
}

const char* ZQ_GetCurrentFontName() {
    return currFontPtr && currFontPtr->name ? currFontPtr->name : "";
}
