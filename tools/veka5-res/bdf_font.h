// User fonts from BDF 2.1 bitmap font files.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "tools/veka5-res/stored_font.h"

namespace veka5res {

// The cell comes from FONT_ASCENT and FONT_DESCENT (else from FONTBOUNDINGBOX); a glyph of the
// ranges whose BBX reaches outside it is refused, naming the file and line. Glyphs with ink left
// of the pen are shifted right rather than cut.
StoredFont buildBdfFont(const std::filesystem::path& path, std::span<const CodeRange> ranges,
                        uint64_t maxBytes);
StoredFont parseBdfFont(std::string_view text, const std::string& shownPath,
                        std::span<const CodeRange> ranges, uint64_t maxBytes);

} // namespace veka5res
