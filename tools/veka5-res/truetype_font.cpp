/*
 * Draws the wanted codes of a TrueType font in black and white with FreeType and fits them into
 * one common cell. This takes two passes: the first draws every code and finds the greatest ink
 * height above and below the baseline, and the second places each glyph in the cell those two
 * make. The drawings are kept in between because no glyph can be placed before the baseline is
 * known. Size limits are checked in both passes, so an oversized font stops early.
 */
#include "tools/veka5-res/truetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <memory>

#include "tools/common/freetype_handles.h"

#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/input_error.h"

namespace veka5res {

namespace {

using freetype::Face;
using freetype::Library;

// One glyph as FreeType drew it: `top` rows above the baseline, `left` columns right of the pen,
// and where in its bitmap the ink lies (the bitmap may have blank rows or columns).
struct Drawn {
    bool present = false;
    int advance = 0;
    int left = 0;
    int top = 0;
    int rows = 0;
    int columns = 0;
    std::vector<uint8_t> set; // rows x columns, 1 for ink
    int firstRow = 0, lastRow = -1, firstColumn = 0, lastColumn = -1;

    bool inked() const { return lastRow >= 0; }
    // Both are counted from the ink, not the bitmap. With top 7 and ink in rows 0 to 9, ascent is
    // 7 and descent 3; ink wholly above the baseline gives a descent of 0 or less.
    int ascent() const { return top - firstRow; }     // ink rows above the baseline
    int descent() const { return lastRow + 1 - top; } // ink rows below it
    // Expects lastRow and lastColumn still at -1. A bitmap without ink leaves them there, which is
    // what inked() tests.
    void findInk() {
        firstRow = rows, firstColumn = columns;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                if (set[static_cast<size_t>(r) * columns + c]) {
                    firstRow = std::min(firstRow, r);
                    lastRow = std::max(lastRow, r);
                    firstColumn = std::min(firstColumn, c);
                    lastColumn = std::max(lastColumn, c);
                }
    }
};

class Drawer {
  public:
    Drawer(const std::filesystem::path& path, int pixelHeight) : shown_(shown(path)) {
        bytes_ = readFileBytes(path);
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) throw InputError(shown_ + ": cannot start FreeType");
        library_.reset(library);
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library_.get(), bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0,
                               &face) != 0)
            throw InputError(shown_ + ": not a font FreeType can read");
        face_.reset(face);
        if (FT_Select_Charmap(face_.get(), FT_ENCODING_UNICODE) != 0)
            throw InputError(shown_ + ": the font has no Unicode character map");
        if (FT_Set_Pixel_Sizes(face_.get(), 0, static_cast<FT_UInt>(pixelHeight)) != 0)
            throw InputError(shown_ + ": the font cannot be drawn " + std::to_string(pixelHeight) +
                             " pixels high");
    }

    Drawn draw(uint16_t code) {
        Drawn drawn;
        const FT_UInt index = FT_Get_Char_Index(face_.get(), code);
        // Index 0 is FreeType's answer for a code the font lacks; returning here keeps the font's
        // substitute box out of the result.
        if (index == 0) return drawn;
        // A face has a single glyph slot, which the next load overwrites, so the pixels are copied
        // out below.
        const FT_GlyphSlot slot = face_->glyph;
        if (FT_Load_Glyph(face_.get(), index, FT_LOAD_TARGET_MONO) != 0 ||
            FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            throw InputError(shown_ + ": FreeType cannot draw code " + hex(code));
        const FT_Bitmap& bitmap = slot->bitmap;
        // The copy below reads 8 pixels a byte with lines going down, which needs this mode and a
        // pitch that is not negative.
        if (bitmap.rows > 0 && (bitmap.pixel_mode != FT_PIXEL_MODE_MONO || bitmap.pitch < 0))
            throw InputError(shown_ + ": code " + hex(code) + " does not come out as a 1-bit bitmap");
        drawn.present = true;
        // FreeType gives the advance in 64ths of a pixel; adding 32 rounds to the nearest: 480
        // (7.5 pixels) becomes 512 >> 6 = 8.
        drawn.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        drawn.left = slot->bitmap_left;
        drawn.top = slot->bitmap_top;
        drawn.rows = static_cast<int>(bitmap.rows);
        drawn.columns = static_cast<int>(bitmap.width);
        drawn.set.resize(static_cast<size_t>(drawn.rows) * drawn.columns);
        for (int r = 0; r < drawn.rows; ++r) {
            const unsigned char* line = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
            // The leftmost pixel is the top bit: column 10 is bit 5 of byte 1.
            for (int c = 0; c < drawn.columns; ++c)
                drawn.set[static_cast<size_t>(r) * drawn.columns + c] = line[c / 8] >> (7 - c % 8) & 1;
        }
        drawn.findInk();
        return drawn;
    }

    // The face's line distance at this size, in whole pixels.
    int lineHeight() const { return static_cast<int>((face_->size->metrics.height + 32) >> 6); }
    const std::string& shownPath() const { return shown_; }

    static std::string hex(uint16_t code) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%02X", code);
        return text;
    }

  private:
    std::string shown_;
    std::vector<uint8_t> bytes_; // FreeType reads the face from here while it lives
    // Members are destroyed in reverse order, so the face goes before the library it belongs to
    // and the bytes it reads from.
    Library library_;
    Face face_;
};

uint16_t clampTo(int value, int low, int high) {
    return static_cast<uint16_t>(std::clamp(value, low, high));
}

// Height of the ink of `code` above the baseline, 0 when the face lacks it.
uint16_t inkAbove(Drawer& drawer, uint16_t code, int baseline) {
    const Drawn drawn = drawer.draw(code);
    return drawn.inked() ? clampTo(drawn.ascent(), 0, baseline) : 0;
}

// The glyph at its bearings in a cell with `baseline` rows above the baseline; ink left of the
// pen moves right as far as needed.
Glyph placeGlyph(const Drawn& drawn, int baseline, uint16_t ySize) {
    // Both sizes stay 0 here, which marks a missing glyph. A drawn glyph without ink, such as a
    // space, has no bitmap but keeps its advance.
    if (!drawn.present) return Glyph{};
    const uint16_t advance = static_cast<uint16_t>(std::max(drawn.advance, 0));
    if (!drawn.inked()) return blankGlyph(0, advance, ySize);
    // With left -2 and ink in columns 0 to 5, shift is 2 and the width -2 + 5 + 1 + 2 = 6. With
    // left 1 nothing shifts, and the width of 7 includes a blank first column.
    const int shift = std::max(0, -(drawn.left + drawn.firstColumn));
    Glyph glyph =
        blankGlyph(static_cast<uint16_t>(drawn.left + drawn.lastColumn + 1 + shift), advance, ySize);
    // With baseline 10 and top 7, bitmap row 0 lands in cell row 3. The rows stay inside the cell
    // because its height was measured over these same glyphs.
    for (int r = drawn.firstRow; r <= drawn.lastRow; ++r)
        for (int c = drawn.firstColumn; c <= drawn.lastColumn; ++c)
            if (drawn.set[static_cast<size_t>(r) * drawn.columns + c])
                setPixel(glyph, static_cast<unsigned>(drawn.left + c + shift),
                         static_cast<unsigned>(baseline - drawn.top + r));
    return glyph;
}

} // namespace

StoredFont buildTrueTypeFont(const std::filesystem::path& path, int pixelHeight,
                             std::span<const CodeRange> ranges, uint64_t maxBytes) {
    Drawer drawer(path, pixelHeight);
    const std::vector<uint16_t> codes = codesOf(ranges);
    std::vector<Drawn> drawn;
    drawn.reserve(codes.size());
    int ascent = 0, descent = 0;
    uint64_t inkBytes = 0;
    for (uint16_t code : codes) {
        drawn.push_back(drawer.draw(code));
        const Drawn& glyph = drawn.back();
        // Missing and blank glyphs must not affect the cell, but they stay in `drawn`, which runs
        // parallel to `codes`.
        if (!glyph.inked()) continue;
        ascent = std::max(ascent, glyph.ascent());
        descent = std::max(descent, glyph.descent());
        // Packed, the glyphs take at least an eighth of this; stop before holding far too much.
        inkBytes += glyph.set.size();
        if (inkBytes / 8 > maxBytes)
            throw InputError(drawer.shownPath() + ": the glyphs take more than the " +
                             std::to_string(maxBytes) + " bytes the image holds");
    }

    StoredFont font;
    font.ranges.assign(ranges.begin(), ranges.end());
    const int cell = ascent + descent;
    // Must precede the casts to 16 bits, and also keeps the lower bound of the clamp for yDist
    // from exceeding its upper one.
    if (cell > UINT16_MAX) throw InputError(drawer.shownPath() + ": the glyphs are too tall");
    font.ySize = static_cast<uint16_t>(cell);
    font.baseline = static_cast<uint16_t>(ascent);
    // Lines are at least a cell apart: a line height of 14 with a cell of 16 gives 16.
    font.yDist = static_cast<uint16_t>(std::clamp(drawer.lineHeight(), cell, int{UINT16_MAX}));
    font.lHeight = inkAbove(drawer, 'x', ascent);
    font.cHeight = inkAbove(drawer, 'X', ascent);
    for (size_t i = 0; i < codes.size(); ++i) {
        addGlyph(font, placeGlyph(drawn[i], ascent, font.ySize), maxBytes, drawer.shownPath());
    }
    // Checked after placing, since a glyph counts as present by its final sizes.
    requireSomeGlyph(font, drawer.shownPath());
    return font;
}

} // namespace veka5res
