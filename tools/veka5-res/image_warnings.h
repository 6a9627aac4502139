// What is worth a warning about an image that is otherwise good: it does not fit the standard
// Data Flash, or a user font's name is already taken by a built-in font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace veka5res {

// The board's standard Data Flash, an M25P32.
constexpr uint64_t STANDARD_FLASH_BYTES = 4 * 1024 * 1024;

std::vector<std::string> imageWarnings(uint64_t imageBytes, const std::vector<std::string>& fontNames);

// The names of the user fonts of the image loadImage last loaded.
std::vector<std::string> loadedFontNames();

} // namespace veka5res
