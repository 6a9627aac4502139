// The resource image file: one little-endian file holding the bitmaps, the macros and the user
// fonts, built off-board and read in place by the controller. The firmware and the off-board
// builder both take the layout from here.
#pragma once

#include <cstdint>

namespace image_format {

constexpr uint16_t MAGIC = 0xFEEB; // bytes EB FE at offset 0

// Header: magic (2), record count N counting record 0 (2), image size in bytes (4).
constexpr uint32_t HEADER_SIZE = 8;
constexpr uint32_t HEADER_COUNT = 2;
constexpr uint32_t HEADER_IMAGE_SIZE = 4;

// Directory at offset 8: N entries of type (1), unused (3), data offset (4), size (4). For the
// macro table the size is its number of items.
constexpr uint32_t DIRECTORY_AT = HEADER_SIZE;
constexpr uint32_t ENTRY_SIZE = 12;
constexpr uint32_t ENTRY_TYPE = 0;
constexpr uint32_t ENTRY_DATA = 4;
constexpr uint32_t ENTRY_SIZE_FIELD = 8;

enum RecordType : uint8_t {
    RECORD_BLANK = 0,
    RECORD_BITMAP = 1,            // uncompressed
    RECORD_COMPRESSED_BITMAP = 2, // run-length 16-bit
    RECORD_MACRO_TABLE = 3,       // record 0 only
    RECORD_USER_FONT = 4,
    RECORD_TRANSPARENT_BITMAP = 5, // uncompressed, with a key index
};
constexpr uint8_t LAST_RECORD_TYPE = RECORD_TRANSPARENT_BITMAP;

// Bitmap record: XSize (2), YSize (2), BytesPerLine (2), BitsPerPixel (2), pixel-data offset (4),
// palette field (4: the key index of a transparent bitmap in its low 16 bits), method (4).
constexpr uint32_t BITMAP_RECORD_SIZE = 20;
constexpr uint32_t BITMAP_X_SIZE = 0;
constexpr uint32_t BITMAP_Y_SIZE = 2;
constexpr uint32_t BITMAP_BYTES_PER_LINE = 4;
constexpr uint32_t BITMAP_BITS_PER_PIXEL = 6;
constexpr uint32_t BITMAP_PIXELS = 8;
constexpr uint32_t BITMAP_PALETTE = 12;
constexpr uint32_t BITMAP_METHOD = 16;

// Macro table item: text offset (4), number of lines (2), number shown by the listing (1), unused.
constexpr uint32_t MACRO_ITEM_SIZE = 8;
constexpr uint32_t MACRO_ITEM_TEXT = 0;
constexpr uint32_t MACRO_ITEM_LINES = 4;
constexpr uint32_t MACRO_ITEM_NUMBER = 6;
constexpr unsigned MAX_MACROS = 255;

// After the last item: marker (2), unused (4), then count + 1 NUL-terminated names.
constexpr uint16_t NAME_LIST_MARKER = 0xA5A5;
constexpr uint32_t NAME_LIST_NAMES = 6;

// User-font record: name offset (4), stored-font data offset (4), the name itself.
constexpr uint32_t FONT_RECORD_NAME = 0;
constexpr uint32_t FONT_RECORD_DATA = 4;
constexpr uint32_t FONT_RECORD_NAME_TEXT = 8;

// Stored-font data: "GUIP", YSize, YDist, Baseline, LHeight, CHeight, range count (2 each), the
// ranges (first, last: 2 each), then one character record per code: XSize, XDist, BytesPerLine,
// unused (2 each) and the glyph offset from the stored-font data (4). Glyphs: YSize rows of
// BytesPerLine bytes, leftmost pixel in the most significant bit.
constexpr uint32_t STORED_FONT_MAGIC = 0x50495547; // "GUIP"
constexpr uint32_t STORED_FONT_HEADER_SIZE = 16;
constexpr uint32_t STORED_FONT_RANGE_SIZE = 4;
constexpr uint32_t STORED_FONT_CHAR_SIZE = 12;

inline uint16_t readLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t readLe32(const uint8_t* p) {
    return readLe16(p) | uint32_t{readLe16(p + 2)} << 16;
}
inline void writeLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void writeLe32(uint8_t* p, uint32_t v) {
    writeLe16(p, static_cast<uint16_t>(v));
    writeLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

} // namespace image_format
