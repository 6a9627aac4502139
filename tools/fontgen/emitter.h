// Writes rendered fonts as the firmware's C++ data: one source file per font and one header that
// declares them all. The text depends on nothing but the fonts, so the same input gives the same
// bytes.
#pragma once

#include <span>
#include <string>

#include "tools/fontgen/rasterizer.h"

namespace fontgen {

// The source file defining `font`'s record and data; `fontRoot` is where its face was read.
std::string fontSource(const RenderedFont& font, const std::string& fontRoot);

// The header declaring every font in `fonts` and the code ranges they share.
std::string fontsHeader(std::span<const RenderedFont> fonts);

// Bytes of glyph bitmaps and glyph records that `font` puts into the firmware.
size_t bitmapBytes(const RenderedFont& font);
size_t recordBytes(const RenderedFont& font);

} // namespace fontgen
