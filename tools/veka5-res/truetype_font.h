// User fonts from TrueType/OpenType faces, drawn by FreeType at one pixel height with monochrome
// hinting.
#pragma once

#include <filesystem>
#include <span>

#include "tools/veka5-res/stored_font.h"

namespace veka5res {

// The cell is as tall as the ink of the included glyphs needs (the largest ascent plus the largest
// descent); glyphs sit at their bearings, a negative left bearing shifts the glyph right instead of
// cutting it; glyphs without ink (the space) have an advance and nothing to draw; codes the face
// lacks get empty glyphs with no advance. Refuses fonts whose data
// would exceed `maxBytes`.
StoredFont buildTrueTypeFont(const std::filesystem::path& path, int pixelHeight,
                             std::span<const CodeRange> ranges, uint64_t maxBytes);

} // namespace veka5res
