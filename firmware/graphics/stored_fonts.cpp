/*
 * Builds font entries from the resource image on demand and carries the font selection across an
 * image load. storedFontAt remakes the table when the relocation generation has changed. The two
 * load hooks must run as a pair around the load, since the font name passes between them in
 * `setAsideName`.
 */
#include "stored_fonts.h"

#include <cstring>

#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/resources/ext_mem.h"

namespace {

FontEntry entries[MAX_STORED_FONTS + 1];
unsigned madeForGeneration = ~0u;
char setAsideName[16];

void makeEntries() {
    unsigned count = 0;
    for (int i = extNextUserFont(-1); i >= 0 && count < MAX_STORED_FONTS; i = extNextUserFont(i)) {
        const char* name;
        const uint8_t* data;
        uint32_t bytes;
        if (extUserFont(static_cast<unsigned>(i), name, data, bytes)) entries[count++] = {name, data, bytes};
    }
    // The leftover slots are cleared so that no entry of an earlier, larger image survives: with 3
    // fonts, slots 3 to 256 are emptied.
    for (unsigned i = count; i <= MAX_STORED_FONTS; ++i)
        entries[i] = {nullptr, nullptr, 0};
    madeForGeneration = extFixupGeneration();
}

bool isStoredEntry(const FontEntry* entry) {
    return entry >= entries && entry < entries + MAX_STORED_FONTS + 1;
}

} // namespace

const FontEntry* storedFontAt(unsigned index) {
    if (madeForGeneration != extFixupGeneration()) makeEntries();
    if (!extMemValid() || index >= MAX_STORED_FONTS || !entries[index].name) return nullptr;
    return &entries[index];
}

void storedFontsBeforeLoad() {
    // Emptied first, so a load made under a built-in font restores nothing afterwards.
    setAsideName[0] = '\0';
    if (!isStoredEntry(currFontPtr) || !currFontPtr->name) return;
    std::strncpy(setAsideName, currFontPtr->name, sizeof setAsideName - 1);
    setAsideName[sizeof setAsideName - 1] = '\0';
    GUIDEMO_SetFont("16");
}

void storedFontsAfterLoad() {
    if (setAsideName[0] && !GUIDEMO_SetFont(setAsideName)) GUIDEMO_SetFont("16");
    setAsideName[0] = '\0';
}
