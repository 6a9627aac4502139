// Lays out a resource image: header, directory (record 0 the macro table, then the bitmaps, then
// the user fonts), then each record's data at a 4-byte boundary. The sizes below are the ones the
// writer uses, so a builder can watch the image grow before it has all of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veka5res {

struct BitmapRecord {
    uint8_t type = 0; // image_format::RECORD_BITMAP, _COMPRESSED_BITMAP or _TRANSPARENT_BITMAP
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t key = 0;            // transparent bitmaps only
    std::vector<uint8_t> pixels; // 16-bit indexes, or their run-length encoding
};

struct MacroRecord {
    std::vector<std::string> lines;
    std::string name; // empty: none
};

struct FontRecord {
    std::string name;
    std::vector<uint8_t> storedFont;
};

struct ImageContents {
    std::vector<MacroRecord> macros;
    std::vector<BitmapRecord> bitmaps;
    std::vector<FontRecord> fonts;
};

uint64_t alignRecord(uint64_t offset);
// Where record 0's data start: after the header and a directory of `records` entries.
uint64_t directoryEnd(uint64_t records);
uint64_t macroTableBytes(const std::vector<MacroRecord>& macros);
// What one macro adds to the table: its item, its name and its lines.
uint64_t macroBytes(const MacroRecord& macro);
uint64_t bitmapRecordBytes(const BitmapRecord& bitmap);
uint64_t fontRecordBytes(const FontRecord& font);

// The image file. Refuses (InputError) contents beyond the format's limits: more than 255 macros,
// 65535 records or 0xB00000 bytes.
std::vector<uint8_t> writeImage(const ImageContents& contents);

} // namespace veka5res
