// Glyph bitmaps (1 or 4 bits a pixel) onto the frame buffer through a text frame.
#include "firmware/gui/text_glyph.h"

#include <cstddef>
#include <cstring>

#include "firmware/gui/context.h"
#include "firmware/gui/raster.h"

namespace {

int64_t lesser(int64_t a, int64_t b) {
    return a < b ? a : b;
}
int64_t greater(int64_t a, int64_t b) {
    return a > b ? a : b;
}

// a at coverage v (0-15) over b, channel by channel, rounded.
GUI_COLOR mix(GUI_COLOR a, GUI_COLOR b, unsigned v) {
    GUI_COLOR result = 0;
    for (unsigned shift = 0; shift < 24; shift += 8) {
        const unsigned ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        result |= static_cast<GUI_COLOR>((ca * v + cb * (15 - v) + 7) / 15) << shift;
    }
    return result;
}

// Blends of one ink onto the frame buffer at each coverage 0-15. Working a blend out costs nine
// divisions, three of them by a variable on the board, but each field of the result depends only
// on the same field of the pixel under it: the field tables hold the result's field for each
// coverage and field value, filled as they are met, and emptied when the ink changes. In front of
// them, text mostly lands on pixels it has met just before (a plain background, or the same
// text drawn again): each coverage keeps its last pixel and blend, and each byte of a 4-bit
// bitmap its last two pixels and their blends, so that a byte's two pixels usually cost one
// comparison. 0 and 15 go through the same steps (they give the pixel and the ink): a hit costs
// less than a mispredicted branch on the coverage.
class BlendTable {
  public:
    void use(GUI_COLOR color) {
        if (color == ink_) return;
        ink_ = color;
        std::memset(red_, 0xFF, sizeof red_);
        std::memset(green_, 0xFF, sizeof green_);
        std::memset(blue_, 0xFF, sizeof blue_);
        // Every entry starts as the blends over black.
        for (unsigned v = 0; v < 16; ++v)
            recent_[v] = static_cast<uint32_t>(fields(0, v)) << 16;
        for (unsigned byte = 0; byte < 256; ++byte)
            pairs_[byte] = Pair{0, recent_[byte >> 4] >> 16 | (recent_[byte & 0x0F] & 0xFFFF0000)};
    }
    // Both pixels of a 4-bit bitmap byte: its high half over the pixel in the low half of
    // `unders`, its low half over the other.
    uint32_t blendPair(uint32_t unders, unsigned byte) {
        Pair& pair = pairs_[byte];
        if (pair.unders == unders) return pair.blends;
        pair.unders = unders;
        pair.blends = blend(static_cast<uint16_t>(unders), byte >> 4) |
                      static_cast<uint32_t>(blend(static_cast<uint16_t>(unders >> 16), byte & 0x0F)) << 16;
        return pair.blends;
    }
    uint16_t blend(uint16_t under, unsigned v) {
        uint32_t& recent = recent_[v];
        if ((recent & 0xFFFF) == under) return static_cast<uint16_t>(recent >> 16);
        const uint16_t result = fields(under, v);
        recent = under | static_cast<uint32_t>(result) << 16;
        return result;
    }

  private:
    // For each coverage the last pixel blended and its blend, pixel in the low half.
    uint32_t recent_[16];
    struct Pair {
        uint32_t unders, blends;
    };
    Pair pairs_[256]; // the last pair of pixels under each byte value, and their blends
    uint16_t fields(uint16_t under, unsigned v) {
        uint32_t& red = red_[v][under >> 11];
        uint32_t& green = green_[v][(under >> 5) & 0x3F];
        uint32_t& blue = blue_[v][under & 0x1F];
        uint32_t result = red | green | blue;
        if (result > 0xFFFF) { // a field not met yet with this ink
            result = LCD_L0_Color2Index(mix(ink_, LCD_L0_Index2Color(under), v));
            red = result & 0xF800;
            green = result & 0x07E0;
            blue = result & 0x001F;
        }
        return static_cast<uint16_t>(result);
    }

    static constexpr GUI_COLOR NO_INK = 0xFFFFFFFF; // no library colour: the first use empties the table
    GUI_COLOR ink_ = NO_INK;
    // Fields in place in the display index; all bits set while not worked out.
    uint32_t red_[16][32];
    uint32_t green_[16][64];
    uint32_t blue_[16][32];
};

BlendTable blendTable;

template <unsigned Bits> unsigned coverage(const uint8_t* row, int64_t column) {
    if constexpr (Bits == 4) {
        const uint8_t byte = row[column >> 1];
        return column & 1 ? byte & 0x0F : byte >> 4;
    } else {
        return (row[column >> 3] >> (7 - (column & 7))) & 1 ? 15 : 0;
    }
}

// Columns c..last of one bitmap row, from frame-buffer pixel `at` on, `step` apart. Returns the
// pixel after the last. Positions are kept as indexes: a step past the edge must not form a
// pointer outside the buffer.
template <unsigned Bits, TextInk::Kind Kind>
ptrdiff_t inkRow(const TextInk& ink, const uint8_t* row, int64_t c, int64_t last, int64_t xDist, ptrdiff_t at,
                 ptrdiff_t step) {
    if constexpr (Kind == TextInk::Kind::Opaque) {
        // The cell's columns take the shades; past them only the ink shows.
        for (const int64_t cellLast = lesser(last, xDist - 1); c <= cellLast; ++c, at += step)
            vram[at] = ink.shades[coverage<Bits>(row, c)];
        if (c > last) return at;
    }
    for (; c <= last; ++c, at += step) {
        const unsigned v = coverage<Bits>(row, c);
        uint16_t& pixel = vram[at];
        if constexpr (Kind != TextInk::Kind::Invert) {
            pixel = blendTable.blend(pixel, v);
        } else {
            pixel ^= static_cast<uint16_t>(0 - (v >> 3)); // all ones from coverage 8 on
        }
    }
    return at;
}

// The transparent mode's common case: two pixels from each byte of a 4-bit row. Blank bytes,
// as in margins and gaps, leave their pixels alone.
ptrdiff_t overRow4(const uint8_t* row, int64_t c, int64_t last, ptrdiff_t at, ptrdiff_t step) {
    if (c <= last && (c & 1)) {
        vram[at] = blendTable.blend(vram[at], row[c >> 1] & 0x0F);
        ++c;
        at += step;
    }
    for (; c < last; c += 2) {
        const unsigned byte = row[c >> 1];
        if (byte == 0) {
            at += 2 * step;
            continue;
        }
        const uint32_t blends =
            blendTable.blendPair(vram[at] | static_cast<uint32_t>(vram[at + step]) << 16, byte);
        vram[at] = static_cast<uint16_t>(blends);
        vram[at + step] = static_cast<uint16_t>(blends >> 16);
        at += 2 * step;
    }
    if (c == last) {
        vram[at] = blendTable.blend(vram[at], row[c >> 1] >> 4);
        at += step;
    }
    return at;
}

// Bitmap rows top..bottom, columns c..last; `at` is the pixel of (c, top). One call per glyph,
// so that the mode is chosen once and the rows run in one loop.
template <unsigned Bits, TextInk::Kind Kind>
void inkRows(const TextInk& ink, const uint8_t* row, uint16_t bytesPerLine, int64_t rows, int64_t c,
             int64_t last, int64_t xDist, ptrdiff_t at, ptrdiff_t columnStep, ptrdiff_t rowStep) {
    for (int64_t r = 0; r < rows; ++r, row += bytesPerLine, at += rowStep) {
        if constexpr (Bits == 4 && Kind == TextInk::Kind::Over)
            overRow4(row, c, last, at, columnStep);
        else
            inkRow<Bits, Kind>(ink, row, c, last, xDist, at, columnStep);
    }
}

template <unsigned Bits>
void inkRowsOf(const TextInk& ink, const uint8_t* row, uint16_t bytesPerLine, int64_t rows, int64_t c,
               int64_t last, int64_t xDist, ptrdiff_t at, ptrdiff_t columnStep, ptrdiff_t rowStep) {
    switch (ink.kind) {
    case TextInk::Kind::Opaque:
        return inkRows<Bits, TextInk::Kind::Opaque>(ink, row, bytesPerLine, rows, c, last, xDist, at,
                                                    columnStep, rowStep);
    case TextInk::Kind::Over:
        return inkRows<Bits, TextInk::Kind::Over>(ink, row, bytesPerLine, rows, c, last, xDist, at,
                                                  columnStep, rowStep);
    default:
        return inkRows<Bits, TextInk::Kind::Invert>(ink, row, bytesPerLine, rows, c, last, xDist, at,
                                                    columnStep, rowStep);
    }
}

// Cell columns ca..cb of cell rows ra..rb in one colour; `at` is the pixel of (ca, ra).
void paperBox(ptrdiff_t at, ptrdiff_t columnStep, ptrdiff_t rowStep, int64_t columns, int64_t rows,
              uint16_t index) {
    if (columns <= 0 || rows <= 0) return;
    if (columnStep == 1) { // upright text: runs along the frame buffer's rows
        fillRows(vram + at, static_cast<size_t>(columns), static_cast<size_t>(rows), rowStep, index);
        return;
    }
    for (int64_t r = 0; r < rows; ++r, at += rowStep) {
        ptrdiff_t pixel = at;
        for (int64_t c = 0; c < columns; ++c, pixel += columnStep)
            vram[pixel] = index;
    }
}

} // namespace

TextInk textInk() {
    const int mode = guiContext.textMode;
    const bool reverse = (mode & GUI_TM_REV) != 0;
    TextInk ink{};
    ink.ink = reverse ? guiContext.bkColor : guiContext.color;
    ink.inkIndex = LCD_L0_Color2Index(ink.ink);
    blendTable.use(ink.ink);
    if (mode & GUI_TM_XOR) {
        ink.kind = TextInk::Kind::Invert;
    } else if (mode & GUI_TM_TRANS) {
        ink.kind = TextInk::Kind::Over;
    } else {
        ink.kind = TextInk::Kind::Opaque;
        const GUI_COLOR paper = reverse ? guiContext.color : guiContext.bkColor;
        for (unsigned v = 0; v < 16; ++v)
            ink.shades[v] = LCD_L0_Color2Index(mix(ink.ink, paper, v));
    }
    return ink;
}

void drawGlyph(const TextFrame& frame, const TextInk& ink, const GUI_FONT& font, const GUI_FONT_GLYPH& glyph,
               int64_t x, int64_t y) {
    const bool opaque = ink.kind == TextInk::Kind::Opaque;
    const uint8_t* bits = fontGlyphBits(font, glyph);
    const int64_t firstRow = bits ? fontGlyphFirstRow(font, glyph) : 0;
    const int64_t rows = bits ? fontGlyphRowCount(font, glyph) : 0;
    const int64_t inkWidth = bits ? glyph.xSize : 0;
    const int64_t xDist = glyph.xDist;

    // The cell part inside the frame's visible box, in cell columns and rows.
    const int64_t width = opaque ? greater(xDist, inkWidth) : inkWidth;
    const int64_t top = opaque ? 0 : firstRow;
    const int64_t bottom = opaque ? greater(font.ySize, font.yDist) : firstRow + rows;
    const int64_t c0 = greater(0, frame.x0 - x), c1 = lesser(width - 1, frame.x1 - x);
    const int64_t r0 = greater(top, frame.y0 - y), r1 = lesser(bottom - 1, frame.y1 - y);
    if (c0 > c1 || r0 > r1) return;

    const ptrdiff_t columnStep = frame.xx + frame.yx * LCD_WIDTH;
    const ptrdiff_t rowStep = frame.xy + frame.yy * LCD_WIDTH;
    const int64_t sx = frame.ox + frame.xx * (x + c0) + frame.xy * (y + r0);
    const int64_t sy = frame.oy + frame.yx * (x + c0) + frame.yy * (y + r0);
    const ptrdiff_t rowStart = static_cast<ptrdiff_t>(sy * LCD_WIDTH + sx);
    const int64_t inkLast = lesser(c1, inkWidth - 1);
    const int64_t paperLast = lesser(c1, xDist - 1);
    const bool fourBits = fontBitsPerPixel(font) == 4;

    // The glyph's rows, then the paper of the opaque modes: the rows above and below them and
    // the columns right of the ink, each a box.
    const int64_t inkTop = greater(r0, firstRow), inkBottom = lesser(r1, firstRow + rows - 1);
    // An offset into the frame buffer: it fits a pointer difference on every target.
    const auto cellPixel = [&](int64_t c, int64_t r) {
        return static_cast<ptrdiff_t>(rowStart + (c - c0) * columnStep + (r - r0) * rowStep);
    };
    if (c0 <= inkLast && inkTop <= inkBottom) {
        const uint8_t* row = bits + (inkTop - firstRow) * glyph.bytesPerLine;
        const int64_t inkRowCount = inkBottom - inkTop + 1;
        if (fourBits)
            inkRowsOf<4>(ink, row, glyph.bytesPerLine, inkRowCount, c0, inkLast, xDist, cellPixel(c0, inkTop),
                         columnStep, rowStep);
        else
            inkRowsOf<1>(ink, row, glyph.bytesPerLine, inkRowCount, c0, inkLast, xDist, cellPixel(c0, inkTop),
                         columnStep, rowStep);
    }
    if (!opaque) return;
    const uint16_t paper = ink.shades[0];
    const int64_t paperColumns = paperLast - c0 + 1;
    paperBox(cellPixel(c0, r0), columnStep, rowStep, paperColumns, lesser(r1, firstRow - 1) - r0 + 1, paper);
    const int64_t below = greater(r0, firstRow + rows);
    paperBox(cellPixel(c0, below), columnStep, rowStep, paperColumns, r1 - below + 1, paper);
    const int64_t right = greater(c0, inkLast + 1);
    paperBox(cellPixel(right, inkTop), columnStep, rowStep, paperLast - right + 1, inkBottom - inkTop + 1,
             paper);
}

void drawText(const TextFrame& frame, const TextInk& ink, const GUI_FONT& font, TextCursor text, int64_t x,
              int64_t y) {
    if (frame.hidden()) return;
    // Cells only reach to the right of their position: past the visible box nothing more shows.
    while (x <= frame.x1) {
        const uint16_t code = text.next();
        if (code == 0) return;
        const GUI_FONT_GLYPH* glyph = fontGlyph(font, code);
        if (!glyph) continue;
        drawGlyph(frame, ink, font, *glyph, x, y);
        x += glyph->xDist;
    }
}
