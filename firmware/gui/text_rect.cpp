// Text inside a rectangle: lines aligned in it, wrapped to its width or turned, cut to it. The
// cursor is left where it was.
#include "firmware/gui/context.h"
#include "firmware/gui/text_glyph.h"
#include "firmware/gui/text_layout.h"

namespace {

int64_t floorHalf(int64_t v) {
    return v >= 0 ? v / 2 : -((1 - v) / 2);
}

// Left edge of a line in a box `room` wide.
int64_t leftInBox(int64_t room, int64_t width, int align) {
    switch (align & GUI_TA_HORIZONTAL) {
    case GUI_TA_RIGHT: return room - width;
    case GUI_TA_HCENTER: return floorHalf(room - width);
    default: return 0;
    }
}

// Top of the block of lines in a box `room` tall; baseline alignment counts as top here.
int64_t topInBox(int64_t room, int64_t height, int align) {
    switch (align & GUI_TA_VERTICAL) {
    case GUI_TA_BOTTOM: return room - height;
    case GUI_TA_VCENTER: return floorHalf(room - height);
    default: return 0;
    }
}

void dispInRect(const char* s, const GUI_RECT* rect, int align, int wrap, int64_t maxLen, int rotation) {
    const GUI_FONT* font = guiContext.font;
    if (!font || !rect || rect->x0 > rect->x1 || rect->y0 > rect->y1) return;
    const TextFrame frame = rectFrame(*rect, rotation);
    if (frame.hidden()) return;
    TextCursor text{s ? s : "", nullptr, guiContext.encodeUtf8};
    if (maxLen >= 0) text.end = skipCharacters(text, maxLen).p;

    int64_t lines = 0;
    for (TextCursor c = text; !c.atEnd(); ++lines)
        takeLine(c, *font, wrap, frame.width);
    if (lines == 0) return;
    const int64_t blockHeight = (lines - 1) * font->yDist + font->ySize;

    const TextInk ink = textInk();
    const int64_t cellHeight = font->ySize > font->yDist ? font->ySize : font->yDist;
    int64_t y = topInBox(frame.height, blockHeight, align);
    for (TextCursor c = text; !c.atEnd() && y <= frame.y1; y += font->yDist) {
        const TextLine line = takeLine(c, *font, wrap, frame.width);
        if (y + cellHeight > frame.y0)
            drawText(frame, ink, *font, line.text, leftInBox(frame.width, line.width, align), y);
    }
}

} // namespace

void GUI_DispStringInRect(const char* s, GUI_RECT* rect, int align) {
    dispInRect(s, rect, align, GUI_WRAPMODE_NONE, -1, GUI_ROTATE_0);
}

void GUI_DispStringInRectWrap(const char* s, GUI_RECT* rect, int align, int wrap) {
    dispInRect(s, rect, align, wrap, -1, GUI_ROTATE_0);
}

void GUI_DispStringInRectEx(const char* s, GUI_RECT* rect, int align, int maxLen, int rotation) {
    dispInRect(s, rect, align, GUI_WRAPMODE_NONE, maxLen, rotation);
}
