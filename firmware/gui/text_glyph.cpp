// Glyph bitmaps (1 or 4 bits a pixel) onto the frame buffer through a text frame.
#include "firmware/gui/text_glyph.h"

#include <cstddef>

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

uint16_t over(const TextInk& ink, uint16_t under, unsigned v) {
    if (v == 15) return ink.inkIndex;
    return LCD_L0_Color2Index(mix(ink.ink, LCD_L0_Index2Color(under), v));
}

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
    for (; c <= last; ++c, at += step) {
        const unsigned v = coverage<Bits>(row, c);
        uint16_t& pixel = vram[at];
        if constexpr (Kind == TextInk::Kind::Opaque) {
            if (c < xDist)
                pixel = ink.shades[v];
            else if (v)
                pixel = over(ink, pixel, v);
        } else if constexpr (Kind == TextInk::Kind::Over) {
            if (v) pixel = over(ink, pixel, v);
        } else {
            if (v >= 8) pixel ^= 0xFFFF;
        }
    }
    return at;
}

template <unsigned Bits>
ptrdiff_t inkRowOf(const TextInk& ink, const uint8_t* row, int64_t c, int64_t last, int64_t xDist,
                   ptrdiff_t at, ptrdiff_t step) {
    switch (ink.kind) {
    case TextInk::Kind::Opaque:
        return inkRow<Bits, TextInk::Kind::Opaque>(ink, row, c, last, xDist, at, step);
    case TextInk::Kind::Over: return inkRow<Bits, TextInk::Kind::Over>(ink, row, c, last, xDist, at, step);
    default: return inkRow<Bits, TextInk::Kind::Invert>(ink, row, c, last, xDist, at, step);
    }
}

void paperRun(ptrdiff_t at, ptrdiff_t step, int64_t count, uint16_t index) {
    if (step == 1) {
        fillPixels(vram + at, static_cast<size_t>(count), index);
        return;
    }
    for (int64_t i = 0; i < count; ++i, at += step)
        vram[at] = index;
}

} // namespace

TextInk textInk() {
    const int mode = guiContext.textMode;
    const bool reverse = (mode & GUI_TM_REV) != 0;
    TextInk ink{};
    ink.ink = reverse ? guiContext.bkColor : guiContext.color;
    ink.inkIndex = LCD_L0_Color2Index(ink.ink);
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
    ptrdiff_t rowStart = static_cast<ptrdiff_t>(sy * LCD_WIDTH + sx);
    const int64_t inkLast = lesser(c1, inkWidth - 1);
    const int64_t paperLast = lesser(c1, xDist - 1);
    const bool fourBits = fontBitsPerPixel(font) == 4;

    for (int64_t r = r0; r <= r1; ++r, rowStart += rowStep) {
        ptrdiff_t at = rowStart;
        int64_t c = c0;
        if (r >= firstRow && r < firstRow + rows) {
            const uint8_t* row = bits + (r - firstRow) * glyph.bytesPerLine;
            at = fourBits ? inkRowOf<4>(ink, row, c, inkLast, xDist, at, columnStep)
                          : inkRowOf<1>(ink, row, c, inkLast, xDist, at, columnStep);
            c = greater(c, inkLast + 1);
        }
        if (opaque && c <= paperLast) paperRun(at, columnStep, paperLast - c + 1, ink.shades[0]);
    }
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
