// Resource images written byte by byte in a test, including ones no builder would make: wrong
// fields, references past the end, records cut short. The layout constants are the firmware's.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "firmware/resources/ext_mem.h"
#include "firmware/resources/image_format.h"

namespace test_image {

using namespace image_format;

class ImageBuilder {
  public:
    // Header and a directory of `records` entries, all zero (blank records) until set.
    explicit ImageBuilder(unsigned records) : bytes_(DIRECTORY_AT + records * ENTRY_SIZE, 0) {
        writeLe16(bytes_.data(), MAGIC);
        writeLe16(bytes_.data() + HEADER_COUNT, static_cast<uint16_t>(records));
    }

    // Appends bytes at a 4-byte boundary; returns their offset.
    uint32_t append(const std::vector<uint8_t>& data) {
        while (bytes_.size() % 4)
            bytes_.push_back(0);
        const uint32_t at = static_cast<uint32_t>(bytes_.size());
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return at;
    }

    void entry(unsigned i, uint8_t type, uint32_t data, uint32_t size) {
        uint8_t* e = bytes_.data() + DIRECTORY_AT + i * ENTRY_SIZE;
        e[ENTRY_TYPE] = type;
        writeLe32(e + ENTRY_DATA, data);
        writeLe32(e + ENTRY_SIZE_FIELD, size);
    }

    // A bitmap record followed by its pixel data, as record i.
    uint32_t bitmap(unsigned i, uint8_t type, uint16_t xSize, uint16_t ySize,
                    const std::vector<uint8_t>& pixels, uint16_t key = 0) {
        std::vector<uint8_t> record(BITMAP_RECORD_SIZE, 0);
        writeLe16(&record[BITMAP_X_SIZE], xSize);
        writeLe16(&record[BITMAP_Y_SIZE], ySize);
        writeLe16(&record[BITMAP_BYTES_PER_LINE], static_cast<uint16_t>(2 * xSize));
        writeLe16(&record[BITMAP_BITS_PER_PIXEL], 16);
        writeLe32(&record[BITMAP_PALETTE], key);
        const uint32_t at = append(record);
        const uint32_t pixelsAt = append(pixels); // may move the bytes: the record is written after
        writeLe32(&bytes_[at + BITMAP_PIXELS], pixelsAt);
        entry(i, type, at, static_cast<uint32_t>(bytes_.size() - at));
        return at;
    }

    // Record 0: a macro table of these macros, with the name list when `names` is not empty.
    void macros(const std::vector<std::vector<std::string>>& macros,
                const std::vector<std::string>& names = {}) {
        std::vector<uint8_t> table(macros.size() * MACRO_ITEM_SIZE, 0);
        if (!names.empty()) {
            table.resize(table.size() + NAME_LIST_NAMES, 0);
            writeLe16(&table[macros.size() * MACRO_ITEM_SIZE], NAME_LIST_MARKER);
            table.push_back(0); // name 0 belongs to no macro
            for (const std::string& name : names) {
                table.insert(table.end(), name.begin(), name.end());
                table.push_back(0);
            }
        }
        const uint32_t at = append(table);
        for (size_t m = 0; m < macros.size(); ++m) {
            std::vector<uint8_t> text;
            for (const std::string& line : macros[m]) {
                text.insert(text.end(), line.begin(), line.end());
                text.push_back(0);
            }
            const uint32_t textAt = append(text);
            uint8_t* item = &bytes_[at + m * MACRO_ITEM_SIZE];
            writeLe32(item + MACRO_ITEM_TEXT, textAt);
            writeLe16(item + MACRO_ITEM_LINES, static_cast<uint16_t>(macros[m].size()));
            item[MACRO_ITEM_NUMBER] = static_cast<uint8_t>(m + 1);
        }
        entry(0, RECORD_MACRO_TABLE, at, static_cast<uint32_t>(macros.size()));
    }

    // A user-font record named `name` whose stored-font data are `font`, as record i.
    void font(unsigned i, const std::string& name, const std::vector<uint8_t>& font) {
        std::vector<uint8_t> record(FONT_RECORD_NAME_TEXT, 0);
        record.insert(record.end(), name.begin(), name.end());
        record.push_back(0);
        const uint32_t at = append(record);
        writeLe32(&bytes_[at + FONT_RECORD_NAME], at + FONT_RECORD_NAME_TEXT);
        writeLe32(&bytes_[at + FONT_RECORD_DATA], append(font));
        entry(i, RECORD_USER_FONT, at, static_cast<uint32_t>(bytes_.size() - at));
    }

    uint8_t* at(uint32_t offset) { return bytes_.data() + offset; }

    // The finished bytes, with the image size in the header.
    std::vector<uint8_t> bytes() {
        writeLe32(bytes_.data() + HEADER_IMAGE_SIZE, static_cast<uint32_t>(bytes_.size()));
        return bytes_;
    }

    // Into the controller's buffer, as a load leaves it (the rest of the buffer cleared), and the
    // relocation pass run.
    void load() {
        const std::vector<uint8_t> image = bytes();
        std::memset(ExtMemBuffer, 0, ExtMemSize);
        std::memcpy(ExtMemBuffer, image.data(), image.size());
        ZQ_Fixup_ExtMem();
    }

  private:
    std::vector<uint8_t> bytes_;
};

// Little-endian 16-bit pixel indexes as bytes.
inline std::vector<uint8_t> pixels(std::initializer_list<uint16_t> indexes) {
    std::vector<uint8_t> out;
    for (uint16_t v : indexes) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    return out;
}

// Stored-font data with one range and a single 8 x ySize glyph of rows `rows`, for code `code`.
inline std::vector<uint8_t> storedFont(uint16_t code, uint16_t ySize, uint16_t yDist,
                                       const std::vector<uint8_t>& rows) {
    std::vector<uint8_t> font(STORED_FONT_HEADER_SIZE + STORED_FONT_RANGE_SIZE + STORED_FONT_CHAR_SIZE, 0);
    writeLe32(&font[0], STORED_FONT_MAGIC);
    writeLe16(&font[4], ySize);
    writeLe16(&font[6], yDist);
    writeLe16(&font[8], ySize); // baseline at the bottom
    writeLe16(&font[14], 1);    // one range
    writeLe16(&font[16], code);
    writeLe16(&font[18], code);
    uint8_t* glyph = &font[STORED_FONT_HEADER_SIZE + STORED_FONT_RANGE_SIZE];
    writeLe16(glyph + 0, 8); // XSize
    writeLe16(glyph + 2, 9); // XDist
    writeLe16(glyph + 4, 1); // BytesPerLine
    writeLe32(glyph + 8, static_cast<uint32_t>(font.size()));
    font.insert(font.end(), rows.begin(), rows.end());
    return font;
}

} // namespace test_image
