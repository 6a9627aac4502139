#include "tools/fontgen/rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <map>
#include <memory>

#include "tools/common/freetype_handles.h"

namespace fontgen {

namespace {

using freetype::Face;
using freetype::Library;

// One glyph as FreeType drew it: levels 0 to the font's maximum, `top` rows above the baseline,
// `left` columns right of the pen.
struct Drawn {
    uint16_t code = 0;
    bool present = false;
    int advance = 0;
    int left = 0;
    int top = 0;
    int rows = 0;
    int columns = 0;
    std::vector<uint8_t> level;
};

// Design units scaled to whole pixels, rounded to nearest (values are never negative here).
int scaledPixels(long units, int pixelsPerEm, int unitsPerEm) {
    return static_cast<int>((2 * units * pixelsPerEm + unitsPerEm) / (2 * unitsPerEm));
}

// The largest whole pixel size whose line distance, ascender plus descender each rounded to
// pixels as FreeType's hinted size metrics do, does not exceed `height`; 0 when none does.
int metricPixelsPerEm(FT_Face face, int height) {
    const int unitsPerEm = face->units_per_EM;
    const long ascender = face->ascender;
    const long descender = -face->descender;
    if (unitsPerEm <= 0 || ascender <= 0 || descender < 0) return 0;
    int best = 0;
    for (int ppem = 1; ppem <= 4 * height; ++ppem) {
        if (scaledPixels(ascender, ppem, unitsPerEm) + scaledPixels(descender, ppem, unitsPerEm) > height)
            break;
        best = ppem;
    }
    return best;
}

uint8_t bitmapLevel(const FT_Bitmap& bitmap, unsigned row, unsigned column, Depth depth) {
    const unsigned char* line = bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        const bool set = line[column / 8] & (0x80 >> (column % 8));
        return set ? (depth == Depth::One ? 1 : 15) : 0;
    }
    const unsigned gray = line[column] * 255u / (bitmap.num_grays - 1u);
    return depth == Depth::One ? (gray >= 128) : static_cast<uint8_t>((gray * 15 + 127) / 255);
}

bool drawGlyph(FT_Face face, uint16_t code, FT_Int32 loadFlags, Depth depth, Drawn& drawn,
               std::string& error) {
    drawn = Drawn{};
    drawn.code = code;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) return true; // the face has nothing for it: drawn blank
    if (FT_Load_Glyph(face, index, loadFlags) != 0) {
        error = "cannot render code " + std::to_string(code);
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pitch < 0 ||
        (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)) {
        error = "unexpected bitmap form for code " + std::to_string(code);
        return false;
    }
    drawn.present = true;
    drawn.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    drawn.left = slot->bitmap_left;
    drawn.top = slot->bitmap_top;
    drawn.rows = static_cast<int>(bitmap.rows);
    drawn.columns = static_cast<int>(bitmap.width);
    drawn.level.resize(static_cast<size_t>(drawn.rows) * drawn.columns);
    for (int r = 0; r < drawn.rows; ++r)
        for (int c = 0; c < drawn.columns; ++c)
            drawn.level[static_cast<size_t>(r) * drawn.columns + c] = bitmapLevel(bitmap, r, c, depth);
    return true;
}

// Hard-edged fonts use the face's own hinting for one bit; anti-aliased ones the light hinting,
// which keeps the shapes and only snaps heights to the pixel grid.
FT_Int32 hintingTarget(Depth depth) {
    return depth == Depth::One ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT;
}

bool drawAll(FT_Face face, int pixelsPerEm, const FontRecipe& recipe, std::vector<Drawn>& glyphs,
             std::string& error) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelsPerEm)) != 0) {
        error = "cannot set " + std::to_string(pixelsPerEm) + " pixels per em";
        return false;
    }
    const FT_Int32 loadFlags = FT_LOAD_RENDER | hintingTarget(recipe.depth);
    glyphs.clear();
    for (const CodeRange& range : CODE_RANGES)
        for (unsigned code = range.first; code <= range.last; ++code) {
            glyphs.emplace_back();
            if (!drawGlyph(face, static_cast<uint16_t>(code), loadFlags, recipe.depth, glyphs.back(), error))
                return false;
        }
    return true;
}

// Rows of ink above and below the baseline over all glyphs.
struct InkExtent {
    int above = 0;
    int below = 0;
};

InkExtent inkExtent(const std::vector<Drawn>& glyphs) {
    InkExtent extent;
    for (const Drawn& glyph : glyphs)
        for (int r = 0; r < glyph.rows; ++r)
            for (int c = 0; c < glyph.columns; ++c)
                if (glyph.level[static_cast<size_t>(r) * glyph.columns + c]) {
                    extent.above = std::max(extent.above, glyph.top - r);
                    extent.below = std::max(extent.below, r - glyph.top + 1);
                }
    return extent;
}

// Places a drawn glyph in the cell (pen at column 0; `baseline` rows above the baseline) and packs
// the rows and columns that hold ink.
RenderedGlyph packGlyph(const Drawn& drawn, int baseline, Depth depth, RenderedFont& font) {
    RenderedGlyph glyph;
    glyph.code = drawn.code;
    glyph.xDist = drawn.advance;
    int firstRow = font.height, lastRow = -1, lastColumn = -1, firstColumn = drawn.columns;
    for (int r = 0; r < drawn.rows; ++r)
        for (int c = 0; c < drawn.columns; ++c)
            if (drawn.level[static_cast<size_t>(r) * drawn.columns + c]) {
                firstRow = std::min(firstRow, r);
                lastRow = std::max(lastRow, r);
                firstColumn = std::min(firstColumn, c);
                lastColumn = std::max(lastColumn, c);
            }
    if (lastRow < 0) return glyph; // blank: no bitmap at all
    int left = drawn.left;
    if (left + firstColumn < 0) {
        ++font.shiftedGlyphs;
        left = -firstColumn;
    }
    const int bitsPerPixel = depth == Depth::One ? 1 : 4;
    glyph.firstRow = baseline - drawn.top + firstRow;
    glyph.rowCount = lastRow - firstRow + 1;
    glyph.xSize = left + lastColumn + 1;
    glyph.bytesPerLine = (glyph.xSize * bitsPerPixel + 7) / 8;
    glyph.bits.assign(static_cast<size_t>(glyph.rowCount) * glyph.bytesPerLine, 0);
    for (int r = 0; r < glyph.rowCount; ++r)
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const unsigned level = drawn.level[static_cast<size_t>(firstRow + r) * drawn.columns + c];
            const int x = left + c;
            uint8_t& byte = glyph.bits[static_cast<size_t>(r) * glyph.bytesPerLine + x * bitsPerPixel / 8];
            if (bitsPerPixel == 1)
                byte |= static_cast<uint8_t>(level << (7 - x % 8));
            else
                byte |= static_cast<uint8_t>(level << (x % 2 ? 0 : 4));
        }
    return glyph;
}

// The advance most glyphs have; every glyph of a monospaced font gets it.
int commonAdvance(const std::vector<RenderedGlyph>& glyphs) {
    std::map<int, int> counts;
    for (const RenderedGlyph& glyph : glyphs)
        if (glyph.xDist > 0) ++counts[glyph.xDist];
    int best = 0, bestCount = 0;
    for (const auto& [advance, count] : counts)
        if (count > bestCount) best = advance, bestCount = count;
    return best;
}

int inkAbove(const RenderedFont& font, uint16_t code) {
    for (const RenderedGlyph& glyph : font.glyphs)
        if (glyph.code == code) return glyph.rowCount ? font.baseline - glyph.firstRow : 0;
    return 0;
}

} // namespace

const char* hintingName(Depth depth) {
    return hintingTarget(depth) == FT_LOAD_TARGET_MONO ? "monochrome" : "light";
}

bool renderFont(const FontRecipe& recipe, const std::string& fontRoot, RenderedFont& out,
                std::string& error) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    Library library(rawLibrary);
    const std::string path = fontRoot + "/" + recipe.face;
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), path.c_str(), 0, &rawFace) != 0) {
        error = "cannot open " + path;
        return false;
    }
    Face face(rawFace);
    if (!FT_IS_SCALABLE(face.get()) || FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0) {
        error = path + " is not a scalable face with a Unicode map";
        return false;
    }

    // Start from the size whose line metrics give the height, and go smaller until the ink of
    // every glyph (accented capitals reach above the face's ascender) fits in the cell. The rows
    // left over are shared out above and below.
    std::vector<Drawn> drawn;
    InkExtent extent;
    int ppem = metricPixelsPerEm(face.get(), recipe.height);
    for (; ppem > 0; --ppem) {
        if (!drawAll(face.get(), ppem, recipe, drawn, error)) {
            error = path + ": " + error;
            return false;
        }
        extent = inkExtent(drawn);
        if (extent.above + extent.below <= recipe.height) break;
    }
    if (ppem == 0) {
        error = path + ": no pixel size fits a height of " + std::to_string(recipe.height);
        return false;
    }

    out = RenderedFont{};
    out.recipe = &recipe;
    out.faceName = std::string(face->family_name ? face->family_name : "?") + " " +
                   (face->style_name ? face->style_name : "");
    out.pixelsPerEm = ppem;
    out.height = recipe.height;
    out.baseline = extent.above + (recipe.height - extent.above - extent.below) / 2;

    int spaceAdvance = 0;
    for (const Drawn& glyph : drawn)
        if (glyph.code == ' ') spaceAdvance = glyph.advance;
    for (const Drawn& glyph : drawn) {
        out.glyphs.push_back(packGlyph(glyph, out.baseline, recipe.depth, out));
        if (!glyph.present) {
            ++out.missingCodes;
            out.glyphs.back().xDist = spaceAdvance;
        }
    }
    if (recipe.monospaced) {
        const int advance = commonAdvance(out.glyphs);
        for (RenderedGlyph& glyph : out.glyphs) {
            if (glyph.xDist != advance) ++out.otherAdvances;
            glyph.xDist = advance;
        }
    }
    out.lHeight = inkAbove(out, 'x');
    out.cHeight = inkAbove(out, 'X');
    return true;
}

} // namespace fontgen
