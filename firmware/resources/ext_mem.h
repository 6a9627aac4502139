// The resource image in RAM: the buffer, its header and directory, the relocation pass and the
// lookups of bitmaps and macros.
//
// References inside the image stay offsets from its start and are resolved on use, with the
// rules a relocation would apply: an offset is valid below ExtMemSize, and whatever it names
// must also lie wholly inside the image's own size before a byte of it is read. The image in
// RAM therefore stays byte for byte what was loaded, and a hostile image can name nothing
// outside the buffer.
#pragma once

#include <cstdint>

#include "firmware/common/resource_buffer.h"
#include "firmware/resources/image_format.h"

// Capacity of the RAM buffer for the resource image.
constexpr uint32_t ExtMemSize = EXT_MEM_SIZE;
alignas(4) extern uint8_t ExtMemBuffer[ExtMemSize];

// A directory entry and a macro-table item as they lie in the image (byte-aligned).
struct ExtDirEntry {
    uint8_t type;
    uint8_t unused[3];
    uint8_t data[4]; // offset of the record
    uint8_t size[4]; // record size; the item count for the macro table
};
struct ExtMacroItem {
    uint8_t text[4]; // offset of the first line
    uint8_t lines[2];
    uint8_t number; // shown by the macro listing
    uint8_t unused;
};
static_assert(sizeof(ExtDirEntry) == image_format::ENTRY_SIZE && alignof(ExtDirEntry) == 1);
static_assert(sizeof(ExtMacroItem) == image_format::MACRO_ITEM_SIZE && alignof(ExtMacroItem) == 1);

// The first 16 bits of the buffer, and whether they are the magic.
uint16_t extMagicFound();
bool extMemValid();
// The header's image size, but never more than the buffer holds; 0 without the magic.
uint32_t extImageSize();
// N, counting record 0; 0 without the magic.
unsigned extRecordCount();
// Entry i, or nullptr when i is not below N or the entry does not lie inside the image.
const ExtDirEntry* extEntry(unsigned i);
uint32_t extEntryData(const ExtDirEntry* entry);
uint32_t extEntrySize(const ExtDirEntry* entry);

// `length` bytes at `offset` of the image, or nullptr unless they lie wholly inside it.
const uint8_t* extBytes(uint32_t offset, uint64_t length);
// A NUL-terminated text at `offset` that ends inside the image, or nullptr.
const char* extText(uint32_t offset);

// Whether a reference field may be resolved: below ExtMemSize. Resolving twice is harmless.
bool tryFixup(uint32_t reference);

// The relocation pass, run after every load: checks the references of each record in order
// and stops at the first that is invalid. Records it got through count as relocated; bitmap and
// macro lookups check their own references again on use, user fonts are found only when the
// pass got through them.
void ZQ_Fixup_ExtMem();
// Records the last pass got through (0 before any pass, or when the image was refused whole).
unsigned extRelocatedRecords();
// Called before a load overwrites the buffer: nothing counts as relocated until the next pass.
void extMemInvalidate();
// Counts the passes and invalidations, so that whatever was derived from an earlier image can tell it is
// stale.
unsigned extFixupGeneration();

// Bitmap n (1 to N - 1) of type 1, 2 or 5 whose record and pixel references are valid, or nullptr.
const ExtDirEntry* ZQ_GetExtBitmap(int n);

// A bitmap record read out of the image and checked against it: for types 1 and 5 every row of
// pixels lies inside the image; for type 2 `pixelBytes` runs to the image's end, and the decoder
// must stop there.
struct ExtBitmapView {
    uint8_t type;
    uint16_t xSize;
    uint16_t ySize;
    uint16_t key; // the transparent index of type 5
    const uint8_t* pixels;
    uint32_t pixelBytes;
};
// false, leaving `view` alone, for no entry, another type, or a record that does not fit.
bool extBitmapView(const ExtDirEntry* entry, ExtBitmapView& view);
int ZQ_BitmapWidth(const ExtDirEntry* entry);  // 0 for none
int ZQ_BitmapHeight(const ExtDirEntry* entry); // 0 for none

// The index of the first user-font record after record `after` (-1 to start) that the
// relocation pass got through, or -1 when there is none.
int extNextUserFont(int after);
// Its name (the text at offset 8 of the record) and its stored-font data with the bytes from
// there to the image's end; false when either does not lie inside the image.
bool extUserFont(unsigned record, const char*& name, const uint8_t*& data, uint32_t& dataBytes);

// The macro table's item count (0 without a table); macro n is item n - 1.
unsigned extMacroCount();
// Macro n (1 to 255, at most the count) whose text reference is valid, or nullptr.
const ExtMacroItem* ZQ_GetMacro(int n);
unsigned extMacroLineCount(const ExtMacroItem* item);
// Line `line` (from 0) of the macro, NUL-terminated inside the image; nullptr past its lines or
// when the text runs off the image. Walks the lines before it: step through a macro with
// extNextMacroLine instead.
const char* extMacroLine(const ExtMacroItem* item, unsigned line);
// The line after `line` (a line the image holds), or nullptr when the text runs off the image.
// Whether it still belongs to the macro is for the caller's line count to say.
const char* extNextMacroLine(const char* line);
// Name k of the list after the macro table (k = 1 to the count; 0 belongs to no macro), or
// nullptr when the table has no list, k is out of range or the names run off the image.
const char* extMacroName(unsigned k);
