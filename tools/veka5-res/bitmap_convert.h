// Pictures to bitmap records: 16-bit display indexes, stored plain, run-length compressed or
// plain with a key index for the transparent pixels.
#pragma once

#include "tools/veka5-res/colour.h"
#include "tools/veka5-res/image_writer.h"
#include "tools/veka5-res/manifest.h"
#include "tools/veka5-res/png_io.h"

namespace veka5res {

// Transparent: pixels with alpha below 128 become the key's index; an opaque pixel whose index is
// the key's is refused (it would vanish), naming its x and y. Other stores ignore alpha.
BitmapRecord convertPicture(const RgbaPicture& picture, Store store, Rgb key);

// The picture a bitmap record shows: transparent bitmaps with their key pixels at alpha 0 (in the
// key's colour), everything else opaque. False with `error` set when compressed data end early.
bool bitmapPicture(uint8_t type, uint16_t width, uint16_t height, uint16_t key,
                   std::span<const uint8_t> pixels, RgbaPicture& picture, std::string& error);

} // namespace veka5res
