/*
 * Turns the loaded resource image into text lines, built one at a time in a stack buffer and
 * handed to a sink, which must use or copy each line before it returns. Callers run extCheckMagic
 * first and go on to the bitmap or macro listing only if it returns true. Text taken from the
 * image goes through storedTextLine, while counts and sizes are formatted directly. Nothing here
 * changes the image.
 */
#include "listing.h"

#include <cstdio>
#include <cstring>

#include "firmware/common/text_utils.h"
#include "firmware/resources/ext_mem.h"

using namespace image_format;

namespace {

// One transmission: 128 characters and the NUL.
constexpr size_t LINE_SIZE = 129;

// `prefix`, stored text written out for the host (at most `maxChars` bytes of it), `suffix`:
// one line that a single transmission holds, the text shortened so that the suffix stays.
void storedTextLine(const char* prefix, const char* text, size_t maxChars, const char* suffix,
                    ListingSink sink, void* context) {
    char line[LINE_SIZE];
    // snprintf returns the length it wanted, not what it stored, so a prefix must be shorter than
    // the buffer for `start` to stay inside it.
    const size_t start = static_cast<size_t>(std::snprintf(line, sizeof line, "%s", prefix));
    // The suffix is set aside before the text is written: a macro line has 129 - 5 - 2 = 122 bytes
    // of room, so there the buffer is a tighter limit than the caller's 127.
    const size_t end =
        start + hostSafeText(line + start, sizeof line - start - std::strlen(suffix), text, maxChars);
    std::snprintf(line + end, sizeof line - end, "%s", suffix);
    sink(line, context);
}

void recordLine(unsigned index, ListingSink sink, void* context) {
    const ExtDirEntry* entry = extEntry(index);
    if (!entry) return;
    char line[LINE_SIZE];
    int n = std::snprintf(line, sizeof line, "%3d: %u bytes ", static_cast<int>(index),
                          static_cast<unsigned>(extEntrySize(entry)));
    char* rest = line + n;
    const size_t room = sizeof line - static_cast<size_t>(n);
    const int width = ZQ_BitmapWidth(entry), height = ZQ_BitmapHeight(entry);
    switch (entry->type) {
    case RECORD_BLANK: std::snprintf(rest, room, "Blank Record\r"); break;
    case RECORD_BITMAP: std::snprintf(rest, room, "Uncompressed Bitmap: %dx%d\r", width, height); break;
    case RECORD_COMPRESSED_BITMAP:
        std::snprintf(rest, room, "Compressed Bitmap: %dx%d\r", width, height);
        break;
    case RECORD_USER_FONT: std::snprintf(rest, room, "    User Font\r"); break;
    case RECORD_TRANSPARENT_BITMAP:
        std::snprintf(rest, room, "Uncompressed Transparent Bitmap: %dx%d\r", width, height);
        break;
    // A macro table lands here too, because that type belongs in record 0 and the listing starts
    // at record 1.
    default: std::snprintf(rest, room, "Unknown record type!\r"); break;
    }
    sink(line, context);
}

void macroLines(unsigned n, ListingSink sink, void* context) {
    char number[24];
    const ExtMacroItem* item = ZQ_GetMacro(static_cast<int>(n));
    // The number shown can differ from the one that selects the macro: if item 2 carries number 7,
    // "lsmac 2" prints "#7".
    const unsigned shown = item ? item->number : n; // the number the image gives its macro
    const char* name = extMacroName(n);
    std::snprintf(number, sizeof number, name && *name ? "  #%u: " : "  #%u:", shown);
    storedTextLine(number, name ? name : "", 100, "\r", sink, context);
    const char* text = extMacroLine(item, 0);
    // Stepping from line to line avoids walking the macro from its start each time. The line count
    // ends the macro, and a null text ends it early when the image runs out.
    for (unsigned i = 0; i < extMacroLineCount(item) && text; ++i, text = extNextMacroLine(text))
        storedTextLine("    '", text, 127, "'\r", sink, context);
}

} // namespace

bool extCheckMagic(ListingSink sink, void* context) {
    if (extMemValid()) return true;
    char line[LINE_SIZE];
    std::snprintf(line, sizeof line, "external memory invalid (found %04X, expected %04X).\r",
                  static_cast<unsigned>(extMagicFound()), static_cast<unsigned>(MAGIC));
    sink(line, context);
    return false;
}

void extListBitmaps(int only, ListingSink sink, void* context) {
    char line[LINE_SIZE];
    std::snprintf(line, sizeof line, "%dKB of %dKb Bitmap/Macro storage used\r",
                  static_cast<int>(readLe32(ExtMemBuffer + HEADER_IMAGE_SIZE) / 1024),
                  static_cast<int>(ExtMemSize / 1024));
    sink(line, context);
    const unsigned count = extRecordCount();
    // Record 0 is left out, so N = 5 prints 4. The cast comes before the subtraction so that N = 0
    // gives -1 and does not wrap.
    std::snprintf(line, sizeof line, "# of Bitmaps: %d\r", static_cast<int>(count) - 1);
    sink(line, context);
    if (only >= 0) {
        if (only >= 1 && static_cast<unsigned>(only) < count)
            recordLine(static_cast<unsigned>(only), sink, context);
        return;
    }
    for (unsigned i = 1; i < count; ++i)
        recordLine(i, sink, context);
}

bool extListMacros(int only, ListingSink sink, void* context) {
    const unsigned count = extMacroCount();
    // Checked before anything is sent, so the caller can answer with its own error line; 0 is
    // refused as well.
    if (only >= 0 && (only < 1 || static_cast<unsigned>(only) > count)) return false;
    sink(only >= 0 ? "Macro Definition\r" : "Macro Definitions\r", context);
    if (only >= 0) {
        macroLines(static_cast<unsigned>(only), sink, context);
        return true;
    }
    for (unsigned n = 1; n <= count; ++n)
        macroLines(n, sink, context);
    return true;
}

void extListFontNames(ListingSink sink, void* context) {
    for (int i = extNextUserFont(-1); i >= 0; i = extNextUserFont(i)) {
        const char* name;
        const uint8_t* data;
        uint32_t bytes;
        // `name` is set only on success, so a font whose name or data falls outside the image is
        // skipped and the walk goes on from its index.
        if (extUserFont(static_cast<unsigned>(i), name, data, bytes))
            storedTextLine("", name, 150, "\r", sink, context);
    }
}
