// PNG pictures in and out through libpng: any PNG colour type and depth comes in as 8-bit RGBA
// (values as stored, no gamma change); pictures go out as 8-bit RGB or RGBA.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace veka5res {

struct RgbaPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba; // rows top first, 4 bytes a pixel
};

// Refuses pictures wider or taller than 65535 pixels and those whose pixels would take more than
// `maxPixelBytes` at 2 bytes a pixel, before decoding them.
RgbaPicture readPng(const std::filesystem::path& path, uint64_t maxPixelBytes);

// With `alpha` the picture is written as RGBA, else its alpha is dropped.
void writePng(const std::filesystem::path& path, const RgbaPicture& picture, bool alpha);

} // namespace veka5res
