// Line breaking and alignment of text.
#include "firmware/gui/text_layout.h"

#include "firmware/gui/gui.h"

int64_t codeWidth(const GUI_FONT& font, uint16_t code) {
    const GUI_FONT_GLYPH* glyph = fontGlyph(font, code);
    return glyph ? glyph->xDist : 0;
}

namespace {

// Past the blanks where a line was wrapped, and past a line feed right after them, so that
// breaking there does not also start an empty line.
void skipBreak(TextCursor& cursor) {
    for (;;) {
        TextCursor probe = cursor;
        const uint16_t code = probe.next();
        if (code != ' ' && code != '\n') return;
        cursor = probe;
        if (code == '\n') return;
    }
}

} // namespace

TextLine takeLine(TextCursor& cursor, const GUI_FONT& font, int wrapMode, int64_t maxWidth) {
    const bool wrap = wrapMode == GUI_WRAPMODE_WORD || wrapMode == GUI_WRAPMODE_CHAR;
    const bool words = wrapMode == GUI_WRAPMODE_WORD;
    TextLine line{cursor, 0};
    // The latest run of blanks after some other character: where it starts, the line's width
    // before it, and the character after it.
    const char* blanks = nullptr;
    int64_t widthBeforeBlanks = 0;
    TextCursor afterBlanks = cursor;
    bool inBlanks = false;
    for (;;) {
        const TextCursor before = cursor;
        const uint16_t code = cursor.next();
        if (code == 0 || code == '\n') {
            line.text.end = before.p;
            return line;
        }
        const int64_t width = codeWidth(font, code);
        if (wrap && before.p != line.text.p && line.width + width > maxWidth) {
            if (words && inBlanks && blanks) { // the line is full inside a run of blanks
                line.text.end = blanks;
                line.width = widthBeforeBlanks;
                cursor = before;
                skipBreak(cursor);
            } else if (words && code == ' ') {
                line.text.end = before.p;
                cursor = before;
                skipBreak(cursor);
            } else if (words && blanks) {
                line.text.end = blanks;
                line.width = widthBeforeBlanks;
                cursor = afterBlanks;
            } else { // between two characters
                line.text.end = before.p;
                cursor = before;
            }
            return line;
        }
        if (code == ' ') {
            if (!inBlanks && before.p != line.text.p) {
                blanks = before.p;
                widthBeforeBlanks = line.width;
            }
            inBlanks = true;
            afterBlanks = cursor;
        } else {
            inBlanks = false;
        }
        line.width += width;
    }
}

int64_t widestLine(TextCursor text, const GUI_FONT& font) {
    int64_t widest = 0;
    while (!text.atEnd()) {
        const TextLine line = takeLine(text, font, GUI_WRAPMODE_NONE, 0);
        if (line.width > widest) widest = line.width;
    }
    return widest;
}

int64_t alignLeft(int64_t x, int64_t width, int align) {
    switch (align & GUI_TA_HORIZONTAL) {
    case GUI_TA_RIGHT: return x - width;
    case GUI_TA_HCENTER: return x - width / 2;
    default: return x;
    }
}

int64_t alignTop(int64_t y, const GUI_FONT& font, int align) {
    switch (align & GUI_TA_VERTICAL) {
    case GUI_TA_BOTTOM: return y - font.ySize + 1;
    case GUI_TA_BASELINE: return y - font.baseline;
    case GUI_TA_VCENTER: return y - font.ySize / 2;
    default: return y;
    }
}
