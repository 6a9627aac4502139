// Resource images holding macros, written byte by byte from the image layout for the macro
// tests: header, one directory entry (the macro table), the items, the name list and the lines.
// The numbers are written out here rather than taken from the firmware, so that the firmware's
// reader is checked against a second writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "firmware/resources/ext_mem.h"

namespace macro_image {

inline void put16(std::vector<uint8_t>& out, size_t at, unsigned v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    put16(out, at, v & 0xFFFF);
    put16(out, at + 2, v >> 16);
}

// Macros 1, 2, ... with their lines, and the name list (names of macros 1, 2, ...) when `names`
// is not empty.
inline std::vector<uint8_t> build(const std::vector<std::vector<std::string>>& macros,
                                  const std::vector<std::string>& names = {}) {
    std::vector<uint8_t> image(8 + 12, 0);
    put16(image, 0, 0xFEEB);
    put16(image, 2, 1); // record 0 only
    const uint32_t table = static_cast<uint32_t>(image.size());
    image[8] = 3; // macro table
    put32(image, 12, table);
    put32(image, 16, static_cast<uint32_t>(macros.size()));
    image.resize(table + 8 * macros.size(), 0);
    if (!names.empty()) {
        image.resize(image.size() + 6, 0);
        put16(image, table + 8 * macros.size(), 0xA5A5);
        image.push_back(0); // name 0
        for (const std::string& name : names) {
            image.insert(image.end(), name.begin(), name.end());
            image.push_back(0);
        }
    }
    for (size_t m = 0; m < macros.size(); ++m) {
        const size_t item = table + 8 * m;
        put32(image, item, static_cast<uint32_t>(image.size()));
        put16(image, item + 4, static_cast<unsigned>(macros[m].size()));
        image[item + 6] = static_cast<uint8_t>(m + 1);
        for (const std::string& line : macros[m]) {
            image.insert(image.end(), line.begin(), line.end());
            image.push_back(0);
        }
    }
    put32(image, 4, static_cast<uint32_t>(image.size()));
    return image;
}

// Into the controller's buffer as a load leaves it, and the relocation pass run.
inline void load(const std::vector<uint8_t>& image) {
    std::memset(ExtMemBuffer, 0, image.size() + 4096);
    std::memcpy(ExtMemBuffer, image.data(), image.size());
    ZQ_Fixup_ExtMem();
}

inline void load(const std::vector<std::vector<std::string>>& macros,
                 const std::vector<std::string>& names = {}) {
    load(build(macros, names));
}

} // namespace macro_image
