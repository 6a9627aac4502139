// Text at the cursor: lines aligned about the cursor, line feeds back to the left border.
#include <climits>

#include "firmware/gui/context.h"
#include "firmware/gui/text_glyph.h"
#include "firmware/gui/text_layout.h"

namespace {

// Positions are worked out in 64 bits and pinned to the int range when stored, so far-off text
// stops at the limit instead of wrapping to the other side.
int saturate(int64_t v) {
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

TextCursor wholeText(const char* s) {
    // A null string becomes an empty one, so callers need no test of their own.
    return {s ? s : "", nullptr, guiContext.encodeUtf8};
}

} // namespace

void GUI_DispString(const char* s) {
    const GUI_FONT* font = guiContext.font;
    if (!font) return;
    const TextFrame frame = screenFrame();
    const TextInk ink = textInk();
    const int align = guiContext.textAlign;
    TextCursor text = wholeText(s);
    // The cursor is kept in these locals and written back once after the loop, so no line is
    // placed from a saturated value.
    int64_t x = guiContext.dispPosX, y = guiContext.dispPosY;
    while (!text.atEnd()) {
        const TextLine line = takeLine(text, *font, GUI_WRAPMODE_NONE, 0);
        const int64_t left = alignLeft(x, line.width, align);
        drawText(frame, ink, *font, line.text, left, alignTop(y, *font, align));
        // The end pointer is tested before it is read, as it may be null. A final line feed still
        // moves the cursor: after "ab\n" it stands at the left border one line down.
        const bool lineFeed = line.text.end && *line.text.end == '\n';
        if (lineFeed) {
            x = guiContext.lBorder;
            y += font->yDist;
        } else {
            // Continues from where the line was really drawn: if alignment puts a line of width 40
            // at 80, the cursor goes to 120, whatever x was before.
            x = left + line.width;
        }
    }
    guiContext.dispPosX = saturate(x);
    guiContext.dispPosY = saturate(y);
}

void GUI_DispStringAt(const char* s, int x, int y) {
    GUI_GotoXY(x, y);
    GUI_DispString(s);
}

void GUI_DispNextLine() {
    guiContext.dispPosX = guiContext.lBorder;
    // Without a font there is no line distance, so only the column is reset.
    if (guiContext.font)
        guiContext.dispPosY = saturate(int64_t{guiContext.dispPosY} + guiContext.font->yDist);
}

void GUI_DispChar(uint16_t c) {
    const GUI_FONT* font = guiContext.font;
    if (!font) return;
    if (c == '\n') {
        GUI_DispNextLine();
        return;
    }
    const GUI_FONT_GLYPH* glyph = fontGlyph(*font, c);
    // A character the font lacks draws nothing and leaves the cursor in place.
    if (!glyph) return;
    const int align = guiContext.textAlign;
    const int64_t left = alignLeft(guiContext.dispPosX, glyph->xDist, align);
    drawGlyph(screenFrame(), textInk(), *font, *glyph, left, alignTop(guiContext.dispPosY, *font, align));
    guiContext.dispPosX = saturate(left + glyph->xDist);
}

int GUI_GetStringDistX(const char* s) {
    const GUI_FONT* font = guiContext.font;
    return font ? saturate(widestLine(wholeText(s), *font)) : 0;
}

int GUI_GetFontDistY() {
    return guiContext.font ? guiContext.font->yDist : 0;
}
