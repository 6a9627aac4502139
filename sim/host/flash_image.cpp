/*
 * Reads the whole file into memory and checks its size before touching the flash, so a failure
 * leaves the storage as it was.
 */
#include "flash_image.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace sim {

namespace {
constexpr size_t SECTOR = 0x10000;
}

bool programFlashImage(const std::string& path, BoardStorage& storage, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        error = "cannot read " + path;
        return false;
    }
    if (bytes.size() > storage.flashSize) {
        error = path + " is " + std::to_string(bytes.size()) + " bytes; the Data Flash holds " +
                std::to_string(storage.flashSize);
        return false;
    }
    // Rounds up to whole sectors: 65537 bytes erase 131072, and an empty file erases nothing. The
    // erase is capped at the flash size; the tail of the last sector stays 0xFF after the copy.
    const size_t erased = (bytes.size() + SECTOR - 1) / SECTOR * SECTOR;
    std::memset(storage.flash, 0xFF, erased < storage.flashSize ? erased : storage.flashSize);
    std::memcpy(storage.flash, bytes.data(), bytes.size());
    return true;
}

} // namespace sim
