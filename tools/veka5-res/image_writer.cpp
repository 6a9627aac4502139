/*
 * Builds an image in two passes: the first adds up record sizes to fix where each record starts
 * and how long the file is, the second fills a zeroed buffer of that length in place. The size
 * functions and the write functions must therefore describe the same layout; a change to one has
 * to be made in the other, or records overlap. Offsets stored in the image count from its first
 * byte, while fontDataAt counts from the start of its record.
 */
#include "tools/veka5-res/image_writer.h"

#include <algorithm>
#include <cstring>

#include "firmware/resources/ext_mem.h"
#include "firmware/resources/image_format.h"
#include "tools/veka5-res/input_error.h"

using namespace image_format;

namespace veka5res {

namespace {

constexpr uint64_t RECORD_ALIGN = 4;
constexpr uint64_t MAX_RECORDS = 0xFFFF;

// Writes into a vector it does not own, which must already have its final size: no method grows it
// or checks `at`.
class Out {
  public:
    explicit Out(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
    void byte(uint64_t at, uint8_t v) { bytes_[at] = v; }
    void le16(uint64_t at, uint16_t v) { writeLe16(&bytes_[at], v); }
    // Narrowing loses nothing, as writeImage has refused images over 0xB00000 bytes before offsets
    // and sizes get here.
    void le32(uint64_t at, uint64_t v) { writeLe32(&bytes_[at], static_cast<uint32_t>(v)); }
    // Copies `text` and its NUL; returns the offset after them.
    uint64_t text(uint64_t at, const std::string& text) {
        std::memcpy(&bytes_[at], text.data(), text.size());
        bytes_[at + text.size()] = 0;
        return at + text.size() + 1;
    }
    void bytes(uint64_t at, const std::vector<uint8_t>& data) {
        std::copy(data.begin(), data.end(), bytes_.begin() + static_cast<ptrdiff_t>(at));
    }
    void entry(unsigned index, uint8_t type, uint64_t data, uint64_t size) {
        const uint64_t at = DIRECTORY_AT + uint64_t{ENTRY_SIZE} * index;
        byte(at + ENTRY_TYPE, type);
        le32(at + ENTRY_DATA, data);
        le32(at + ENTRY_SIZE_FIELD, size);
    }

  private:
    std::vector<uint8_t>& bytes_;
};

// Rounding within the record also aligns the data in the image, because the record itself starts
// at a multiple of 4.
uint64_t fontDataAt(const FontRecord& font) {
    return alignRecord(FONT_RECORD_NAME_TEXT + font.name.size() + 1);
}

// The items come first, then the name list, then the macros' lines; `next` carries the write
// position through names and lines.
void writeMacroTable(Out& out, uint64_t at, const std::vector<MacroRecord>& macros) {
    const uint64_t listAt = at + uint64_t{MACRO_ITEM_SIZE} * macros.size();
    out.le16(listAt, NAME_LIST_MARKER);
    uint64_t next = out.text(listAt + NAME_LIST_NAMES, ""); // name 0 belongs to no macro
    // An unnamed macro still writes its lone NUL, so that the name at position n stays the one of
    // macro n.
    for (const MacroRecord& macro : macros)
        next = out.text(next, macro.name);
    for (size_t i = 0; i < macros.size(); ++i) {
        const uint64_t item = at + uint64_t{MACRO_ITEM_SIZE} * i;
        out.le32(item + MACRO_ITEM_TEXT, next);
        // splitMacroLines stops at 65535 lines, the most this field can hold.
        out.le16(item + MACRO_ITEM_LINES, static_cast<uint16_t>(macros[i].lines.size()));
        out.byte(item + MACRO_ITEM_NUMBER, static_cast<uint8_t>(i + 1));
        for (const std::string& line : macros[i].lines)
            next = out.text(next, line);
    }
}

void writeBitmap(Out& out, uint64_t at, const BitmapRecord& bitmap) {
    out.le16(at + BITMAP_X_SIZE, bitmap.width);
    out.le16(at + BITMAP_Y_SIZE, bitmap.height);
    // Counts an unpacked row, even when the pixels are run-length encoded: 320 pixels give 640.
    out.le16(at + BITMAP_BYTES_PER_LINE, static_cast<uint16_t>(2 * bitmap.width));
    out.le16(at + BITMAP_BITS_PER_PIXEL, 16);
    out.le32(at + BITMAP_PIXELS, at + BITMAP_RECORD_SIZE);
    // The palette field doubles as the place of the transparent key.
    out.le32(at + BITMAP_PALETTE, bitmap.type == RECORD_TRANSPARENT_BITMAP ? bitmap.key : 0);
    out.le32(at + BITMAP_METHOD, 0);
    out.bytes(at + BITMAP_RECORD_SIZE, bitmap.pixels);
}

void writeFont(Out& out, uint64_t at, const FontRecord& font) {
    out.le32(at + FONT_RECORD_NAME, at + FONT_RECORD_NAME_TEXT);
    out.le32(at + FONT_RECORD_DATA, at + fontDataAt(font));
    out.text(at + FONT_RECORD_NAME_TEXT, font.name);
    out.bytes(at + fontDataAt(font), font.storedFont);
}

} // namespace

// Rounds up to a multiple of 4: 13 gives (13 + 3) / 4 * 4 = 16, and 16 stays 16.
uint64_t alignRecord(uint64_t offset) {
    return (offset + RECORD_ALIGN - 1) / RECORD_ALIGN * RECORD_ALIGN;
}

uint64_t directoryEnd(uint64_t records) {
    return alignRecord(DIRECTORY_AT + uint64_t{ENTRY_SIZE} * records);
}

uint64_t macroTableBytes(const std::vector<MacroRecord>& macros) {
    uint64_t bytes = NAME_LIST_NAMES + 1; // the marker, the unused bytes and name 0
    for (const MacroRecord& macro : macros)
        bytes += macroBytes(macro);
    return bytes;
}

// A macro named "go" with the lines "cls" and "ab" adds its item plus 3 + 4 + 3 = 10 bytes, each
// NUL included.
uint64_t macroBytes(const MacroRecord& macro) {
    uint64_t bytes = MACRO_ITEM_SIZE + macro.name.size() + 1;
    for (const std::string& line : macro.lines)
        bytes += line.size() + 1;
    return bytes;
}

uint64_t bitmapRecordBytes(const BitmapRecord& bitmap) {
    return BITMAP_RECORD_SIZE + bitmap.pixels.size();
}

uint64_t fontRecordBytes(const FontRecord& font) {
    return fontDataAt(font) + font.storedFont.size();
}

std::vector<uint8_t> writeImage(const ImageContents& contents) {
    if (contents.macros.size() > MAX_MACROS) throw InputError("the macro table holds at most 255 macros");
    // The 1 is the macro table, which is written even without macros.
    const uint64_t records = 1 + contents.bitmaps.size() + contents.fonts.size();
    if (records > MAX_RECORDS) throw InputError("an image holds at most 65535 records");

    // Indexed by record number, so the loops here and those that write below must go through the
    // records in the same order.
    std::vector<uint64_t> starts;
    starts.reserve(records);
    uint64_t end = directoryEnd(records);
    starts.push_back(end);
    end += macroTableBytes(contents.macros);
    for (const BitmapRecord& bitmap : contents.bitmaps) {
        starts.push_back(alignRecord(end));
        end = starts.back() + bitmapRecordBytes(bitmap);
    }
    for (const FontRecord& font : contents.fonts) {
        starts.push_back(alignRecord(end));
        end = starts.back() + fontRecordBytes(font);
    }
    if (end > ExtMemSize)
        throw InputError("the image would be " + std::to_string(end) +
                         " bytes; the controller holds at most " + std::to_string(ExtMemSize) +
                         " (0xB00000)");

    std::vector<uint8_t> image(end, 0);
    Out out(image);
    out.le16(0, MAGIC);
    out.le16(HEADER_COUNT, static_cast<uint16_t>(records));
    out.le32(HEADER_IMAGE_SIZE, end);
    unsigned index = 0;
    // For the macro table, the size field holds the number of macros; the other records give their
    // bytes.
    out.entry(index, RECORD_MACRO_TABLE, starts[0], contents.macros.size());
    writeMacroTable(out, starts[0], contents.macros);
    for (const BitmapRecord& bitmap : contents.bitmaps) {
        ++index;
        out.entry(index, bitmap.type, starts[index], bitmapRecordBytes(bitmap));
        writeBitmap(out, starts[index], bitmap);
    }
    for (const FontRecord& font : contents.fonts) {
        ++index;
        out.entry(index, RECORD_USER_FONT, starts[index], fontRecordBytes(font));
        writeFont(out, starts[index], font);
    }
    return image;
}

} // namespace veka5res
