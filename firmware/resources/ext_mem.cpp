/*
 * Gives bounds-checked access to a resource image held in ExtMemBuffer: a header, a directory of
 * typed records, and the bitmaps, macros and fonts they refer to by offset from the start of the
 * buffer. Lookups find a directory entry, then turn its offsets into pointers through extBytes or
 * extText, which refuse whatever leaves the image. ZQ_Fixup_ExtMem walks the directory and counts
 * the leading records that pass; extNextUserFont searches only those, so it finds nothing until
 * that pass has run, while the other lookups read the image directly. Returned pointers lead into
 * the buffer and are not copies.
 */
#include "ext_mem.h"

#include <cstring>

using namespace image_format;

alignas(4) uint8_t ExtMemBuffer[ExtMemSize];

namespace {

// Length of the accepted run at the start of the directory, not a count of good records anywhere
// in it.
unsigned relocatedRecords = 0;
// Goes up with each pass and each invalidation, so a holder of pointers or views can notice that
// the image may have changed.
unsigned fixupGeneration = 0;

uint32_t field32(const uint8_t (&bytes)[4]) {
    return readLe32(bytes);
}

// A reference is usable when it may be resolved and what it names lies in the image.
const uint8_t* resolve(uint32_t reference, uint64_t length) {
    // tryFixup compares with the buffer size, extBytes with the size of the image itself. The
    // length is 64 bits wide so that a count times an item size arrives unwrapped.
    return tryFixup(reference) ? extBytes(reference, length) : nullptr;
}

const uint8_t* bitmapRecord(const ExtDirEntry* entry) {
    return entry ? resolve(extEntryData(entry), BITMAP_RECORD_SIZE) : nullptr;
}

bool isBitmapType(uint8_t type) {
    return type == RECORD_BITMAP || type == RECORD_COMPRESSED_BITMAP || type == RECORD_TRANSPARENT_BITMAP;
}

// The record's own references, as the pass checks them for each type.
bool referencesValid(unsigned index, const ExtDirEntry* entry) {
    const uint32_t data = extEntryData(entry);
    if (!tryFixup(data)) return false;
    switch (entry->type) {
    case RECORD_BITMAP:
    case RECORD_COMPRESSED_BITMAP:
    case RECORD_TRANSPARENT_BITMAP: {
        const uint8_t* record = extBytes(data, BITMAP_RECORD_SIZE);
        // Only the start of the pixels is tested, and only against the buffer; extBitmapView
        // checks their full extent.
        return record && tryFixup(readLe32(record + BITMAP_PIXELS));
    }
    case RECORD_MACRO_TABLE: {
        // Macros are read from entry 0 alone, so a table at another index passes without a look at
        // its items.
        if (index != 0) return true;
        const uint32_t count = extEntrySize(entry);
        const uint8_t* items = extBytes(data, uint64_t{count} * MACRO_ITEM_SIZE);
        // An empty table is accepted even when its offset lies beyond the image, as there is no
        // item to read.
        if (!items) return count == 0;
        for (uint32_t i = 0; i < count; ++i)
            if (!tryFixup(readLe32(items + i * MACRO_ITEM_SIZE + MACRO_ITEM_TEXT))) return false;
        return true;
    }
    case RECORD_USER_FONT: {
        const uint8_t* record = extBytes(data, FONT_RECORD_NAME_TEXT);
        return record && tryFixup(readLe32(record + FONT_RECORD_DATA)) &&
               tryFixup(readLe32(record + FONT_RECORD_NAME));
    }
    default: return true;
    }
}

bool acceptableRecord(const ExtDirEntry* entry) {
    // The size field is held to the buffer size for every type, even for a macro table, where it
    // counts items rather than bytes.
    return entry && entry->type <= LAST_RECORD_TYPE && extEntrySize(entry) <= ExtMemSize;
}

const uint8_t* macroTable() {
    const ExtDirEntry* table = extEntry(0);
    if (!table || table->type != RECORD_MACRO_TABLE) return nullptr;
    return resolve(extEntryData(table), uint64_t{extEntrySize(table)} * MACRO_ITEM_SIZE);
}

} // namespace

uint16_t extMagicFound() {
    return readLe16(ExtMemBuffer);
}

bool extMemValid() {
    return extMagicFound() == MAGIC;
}

uint32_t extImageSize() {
    if (!extMemValid()) return 0;
    const uint32_t size = readLe32(ExtMemBuffer + HEADER_IMAGE_SIZE);
    // A header that claims more than the buffer holds is cut down here, which keeps every extBytes
    // and extText result inside the buffer.
    return size < ExtMemSize ? size : ExtMemSize;
}

unsigned extRecordCount() {
    return extMemValid() ? readLe16(ExtMemBuffer + HEADER_COUNT) : 0;
}

const ExtDirEntry* extEntry(unsigned i) {
    if (i >= extRecordCount()) return nullptr;
    return reinterpret_cast<const ExtDirEntry*>(extBytes(DIRECTORY_AT + i * ENTRY_SIZE, ENTRY_SIZE));
}

uint32_t extEntryData(const ExtDirEntry* entry) {
    return field32(entry->data);
}

uint32_t extEntrySize(const ExtDirEntry* entry) {
    return field32(entry->size);
}

const uint8_t* extBytes(uint32_t offset, uint64_t length) {
    const uint32_t size = extImageSize();
    // The offset is compared first so that the subtraction cannot wrap. In an image of 100 bytes,
    // offset 90 with length 20 fails because only 10 remain; offset 100 with length 0 passes and
    // gives the end position, which must not be read.
    if (offset > size || length > size - offset) return nullptr;
    return ExtMemBuffer + offset;
}

const char* extText(uint32_t offset) {
    const uint32_t size = extImageSize();
    if (offset >= size) return nullptr;
    // The terminating zero must lie inside the image, so callers may run strlen on the result
    // without leaving it.
    const void* end = std::memchr(ExtMemBuffer + offset, 0, size - offset);
    return end ? reinterpret_cast<const char*>(ExtMemBuffer + offset) : nullptr;
}

bool tryFixup(uint32_t reference) {
    return reference < ExtMemSize;
}

void ZQ_Fixup_ExtMem() {
    // Counted before any check, so a refused image changes the generation too.
    ++fixupGeneration;
    relocatedRecords = 0;
    // The raw header field is read because extImageSize would hide an oversized value by cutting
    // it down.
    if (!extMemValid() || readLe32(ExtMemBuffer + HEADER_IMAGE_SIZE) > ExtMemSize) return;
    const unsigned count = extRecordCount();
    if (count == 0 || !acceptableRecord(extEntry(0))) return;
    for (unsigned i = 0; i < count; ++i) {
        const ExtDirEntry* entry = extEntry(i);
        if (!entry || !referencesValid(i, entry)) return;
        // The record is counted before its successor is examined, so a bad record ends the run
        // without taking back the ones before it. If record 3 is the first bad one, the count
        // stays at 3 for records 0 to 2, whether its type, its size or its references fail.
        relocatedRecords = i + 1;
        if (i + 1 < count && !acceptableRecord(extEntry(i + 1))) return;
    }
}

unsigned extRelocatedRecords() {
    return relocatedRecords;
}

void extMemInvalidate() {
    // The buffer keeps its contents: extNextUserFont finds nothing from here on, but lookups that
    // read the image directly still answer.
    ++fixupGeneration;
    relocatedRecords = 0;
}

unsigned extFixupGeneration() {
    return fixupGeneration;
}

const ExtDirEntry* ZQ_GetExtBitmap(int n) {
    // The number is the directory index itself; index 0 is refused, being the place where the
    // macro table is looked for.
    if (n < 1 || static_cast<unsigned>(n) >= extRecordCount()) return nullptr;
    const ExtDirEntry* entry = extEntry(static_cast<unsigned>(n));
    if (!entry || !isBitmapType(entry->type)) return nullptr;
    const uint8_t* record = bitmapRecord(entry);
    if (!record || !tryFixup(readLe32(record + BITMAP_PIXELS))) return nullptr;
    return entry;
}

bool extBitmapView(const ExtDirEntry* entry, ExtBitmapView& view) {
    if (!entry || !isBitmapType(entry->type)) return false;
    const uint8_t* record = bitmapRecord(entry);
    if (!record) return false;
    const uint32_t pixelsAt = readLe32(record + BITMAP_PIXELS);
    if (!tryFixup(pixelsAt)) return false;
    const uint16_t xSize = readLe16(record + BITMAP_X_SIZE), ySize = readLe16(record + BITMAP_Y_SIZE);
    uint64_t pixelBytes = 0;
    if (entry->type == RECORD_COMPRESSED_BITMAP) {
        // The record's size fields do not give the length of compressed pixels, so the view is
        // given everything up to the end of the image. This test keeps the subtraction from
        // wrapping.
        if (pixelsAt > extImageSize()) return false;
        pixelBytes = extImageSize() - pixelsAt;
    } else {
        // Rows are copied XSize pixels at a time, so the record must say exactly that.
        if (readLe16(record + BITMAP_BITS_PER_PIXEL) != 16 ||
            readLe16(record + BITMAP_BYTES_PER_LINE) != 2u * xSize)
            return false;
        // Computed in 64 bits, since 65535 * 65535 * 2 does not fit in 32. Once extBytes has
        // accepted the length it is no larger than the image, so the narrowing below loses
        // nothing.
        pixelBytes = uint64_t{xSize} * ySize * 2;
    }
    const uint8_t* pixels = extBytes(pixelsAt, pixelBytes);
    if (!pixels) return false;
    // Written only after all checks, so a failed call leaves the caller's view as it was.
    view = ExtBitmapView{
        .type = entry->type,
        .xSize = xSize,
        .ySize = ySize,
        .key = readLe16(record + BITMAP_PALETTE),
        .pixels = pixels,
        .pixelBytes = static_cast<uint32_t>(pixelBytes),
    };
    return true;
}

int ZQ_BitmapWidth(const ExtDirEntry* entry) {
    // The pixels are not checked here, so a size can be reported for a bitmap that extBitmapView
    // refuses.
    const uint8_t* record = entry && isBitmapType(entry->type) ? bitmapRecord(entry) : nullptr;
    return record ? readLe16(record + BITMAP_X_SIZE) : 0;
}

int ZQ_BitmapHeight(const ExtDirEntry* entry) {
    const uint8_t* record = entry && isBitmapType(entry->type) ? bitmapRecord(entry) : nullptr;
    return record ? readLe16(record + BITMAP_Y_SIZE) : 0;
}

int extNextUserFont(int after) {
    // A negative argument starts the search at record 0; passing each result back in then visits
    // the fonts in directory order until -1.
    for (unsigned i = after < 0 ? 0 : static_cast<unsigned>(after) + 1; i < relocatedRecords; ++i) {
        const ExtDirEntry* entry = extEntry(i);
        // Only the low four bits are compared, the same test as in extUserFont, so both agree on
        // what a font record is.
        if (entry && (entry->type & 0x0F) == RECORD_USER_FONT) return static_cast<int>(i);
    }
    return -1;
}

bool extUserFont(unsigned record, const char*& name, const uint8_t*& data, uint32_t& dataBytes) {
    const ExtDirEntry* entry = extEntry(record);
    if (!entry || (entry->type & 0x0F) != RECORD_USER_FONT) return false;
    const uint8_t* fields = resolve(extEntryData(entry), FONT_RECORD_NAME_TEXT);
    if (!fields) return false;
    // The name is read from directly behind the fixed fields, not through the reference stored at
    // FONT_RECORD_NAME.
    const char* text = extText(extEntryData(entry) + FONT_RECORD_NAME_TEXT);
    const uint32_t dataAt = readLe32(fields + FONT_RECORD_DATA);
    // Length 0 asks only that the data start within the image. Its true length is not known here,
    // so dataBytes reaches to the image's end and may take in later records.
    const uint8_t* bytes = tryFixup(dataAt) ? extBytes(dataAt, 0) : nullptr;
    if (!text || !bytes) return false;
    name = text;
    data = bytes;
    dataBytes = extImageSize() - dataAt;
    return true;
}

unsigned extMacroCount() {
    return macroTable() ? extEntrySize(extEntry(0)) : 0;
}

const ExtMacroItem* ZQ_GetMacro(int n) {
    // The last test also guards the pointer below: without a usable table the count is 0, so every
    // n is refused before macroTable() is used.
    if (n < 1 || n > static_cast<int>(MAX_MACROS) || static_cast<unsigned>(n) > extMacroCount())
        return nullptr;
    const auto* item =
        reinterpret_cast<const ExtMacroItem*>(macroTable() + static_cast<unsigned>(n - 1) * MACRO_ITEM_SIZE);
    return tryFixup(field32(item->text)) ? item : nullptr;
}

unsigned extMacroLineCount(const ExtMacroItem* item) {
    return item ? readLe16(item->lines) : 0;
}

const char* extMacroLine(const ExtMacroItem* item, unsigned line) {
    if (!item || line >= extMacroLineCount(item)) return nullptr;
    const uint32_t at = field32(item->text);
    if (!tryFixup(at)) return nullptr;
    const char* text = extText(at);
    for (; text && line > 0; --line)
        text = extNextMacroLine(text);
    return text;
}

const char* extNextMacroLine(const char* line) {
    if (!line) return nullptr;
    // The line must point into ExtMemBuffer, as its distance from the start becomes the offset
    // that extText checks.
    const size_t at = static_cast<size_t>(line - reinterpret_cast<const char*>(ExtMemBuffer));
    return extText(static_cast<uint32_t>(at + std::strlen(line) + 1));
}

const char* extMacroName(unsigned k) {
    const unsigned count = extMacroCount();
    if (k < 1 || k > count) return nullptr;
    // The name list follows the last macro item directly and counts only if it opens with the
    // marker.
    const uint32_t listAt = extEntryData(extEntry(0)) + count * MACRO_ITEM_SIZE;
    const uint8_t* marker = extBytes(listAt, 2);
    if (!marker || readLe16(marker) != NAME_LIST_MARKER) return nullptr;
    uint32_t at = listAt + NAME_LIST_NAMES;
    // Counting starts at 0 while k starts at 1, so the first string is never returned: k = 2 steps
    // over two strings and gives the third. If the image ends first, extText gives null and the
    // loop stops.
    for (unsigned i = 0;; ++i) {
        const char* name = extText(at);
        if (!name || i == k) return name;
        at += static_cast<uint32_t>(std::strlen(name)) + 1;
    }
}
