/*
 * Carries out the text, text-mode, alignment, font and encoding commands by parsing the line with
 * sscanf and calling the GUI library. The quoted forms share one path: the text is cut from the
 * line, then the words after the closing quote pick rectangle, position or cursor drawing. The
 * text mode is held in three places, the library's own mode, `lastTextMode` and `curTextMode`, and
 * the commands differ in which of them they change. Reports go out on the serial line ending in
 * '\r'. A handler returns 1 when it has acted and 0 when it refuses the line.
 */
#include "text_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "firmware/common/text_utils.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/graphics/text_mode.h"
#include "firmware/gui/gui.h"
#include "firmware/serial/transmit.h"

namespace {

constexpr size_t WORD_SIZE = 10; // "%9s" and its NUL

// The rectangle forms keep their corners in 16 bits, as the board always has.
struct TextRect {
    int16_t x0, y0, x1, y1;
};
// Filled by setRect and read by drawInRect, so setRect has to run first. It is overwritten even
// when the word that follows is then refused.
TextRect rect;

// `rotated` picks the library call that `parameter` is meant for; the two kinds of constant must
// not be mixed.
struct LayoutName {
    const char* name;
    bool rotated;
    int parameter; // rotation, or else wrap mode
};

constexpr LayoutName LAYOUTS[] = {
    {"WW", false, GUI_WRAPMODE_WORD}, {"WC", false, GUI_WRAPMODE_CHAR}, {"CCW", true, GUI_ROTATE_CCW},
    {"CW", true, GUI_ROTATE_CW},      {"I", true, GUI_ROTATE_180},
};

// Matches by prefix, so letters after the layout name are ignored. No name in the table begins
// another ("CCW" does not start with "CW"), so the table order does not matter; a new name that
// breaks this must stand before the shorter one.
const LayoutName* layoutOfWord(const char* word) {
    for (const LayoutName& l : LAYOUTS)
        if (std::strncmp(word, l.name, std::strlen(l.name)) == 0) return &l;
    return nullptr;
}

void setNormalMode() {
    lastTextMode = GUI_TM_NORMAL;
    GUI_SetTextMode(GUI_TM_NORMAL);
    curTextMode = "N";
}

// Text placed at a position starts its later lines there too.
void drawAt(const char* text, int x, int y) {
    int screenX = originX(x);
    GUIDEMO_SetTextBorder(screenX);
    GUI_DispStringAt(text, screenX, originY(y));
}

// The alignment is read from the library at each call, so the last "ta" setting also governs text
// in rectangles.
void drawInRect(const char* text, const LayoutName* layout) {
    GUI_RECT r = {rect.x0, rect.y0, rect.x1, rect.y1};
    int align = GUI_GetTextAlign();
    if (!layout) {
        GUI_DispStringInRect(text, &r, align);
    } else if (layout->rotated) {
        GUI_DispStringInRectEx(text, &r, align, static_cast<int>(std::strlen(text)), layout->parameter);
    } else {
        GUI_DispStringInRectWrap(text, &r, align, layout->parameter);
    }
}

// The origin is added before the narrowing to 16 bits, so `rect` holds screen coordinates and
// drawInRect adds nothing.
void setRect(int x0, int y0, int x1, int y1) {
    rect = {static_cast<int16_t>(originX(x0)), static_cast<int16_t>(originY(y0)),
            static_cast<int16_t>(originX(x1)), static_cast<int16_t>(originY(y1))};
}

// The mode-and-layout word of the rectangle form: a mode prefix, a layout, or both.
unsigned drawInRectWithWord(const char* text, const char* word) {
    const TextModeName* mode = textModeOfWord(word);
    // The layout is looked for right behind the mode name: "TRCCW" gives mode "TR", then layout
    // "CCW", while "WW" has no mode and is matched from its start.
    const LayoutName* layout = layoutOfWord(word + (mode ? std::strlen(mode->name) : 0));
    if (!mode && !layout) return 0;
    if (mode) {
        lastTextMode = static_cast<uint8_t>(mode->mode);
        GUI_SetTextMode(mode->mode);
    } else {
        setNormalMode();
    }
    drawInRect(text, layout);
    // The mode lasts for this one drawing, but `lastTextMode` keeps it. Without a mode word
    // setNormalMode has already set normal.
    if (mode) GUI_SetTextMode(GUI_TM_NORMAL);
    return 1;
}

// A mode word of the position and cursor forms: a recognised one becomes `lastTextMode` and the
// mode to draw with; any other draws in the mode already set.
void takeModeWord(const char* word) {
    if (const TextModeName* mode = textModeOfWord(word)) {
        lastTextMode = static_cast<uint8_t>(mode->mode);
        GUI_SetTextMode(mode->mode);
    }
}

// The forms of "t " and "ts", by the words after the closing quote.
unsigned drawQuotedText(const char* text, const char* words) {
    int a = 0, b = 0, c = 0, d = 0; // %d wants int on every target
    char word[WORD_SIZE];
    // The longest form is tried first, because a shorter format would also match the start of a
    // longer list. For example, "10 20 110 60 R" gives all five items and draws reversed in that
    // rectangle.
    if (std::sscanf(words, "%d%d%d%d%9s", &a, &b, &c, &d, word) == 5) {
        setRect(a, b, c, d);
        return drawInRectWithWord(text, word);
    }
    if (std::sscanf(words, "%d%d%d%d", &a, &b, &c, &d) == 4) {
        setRect(a, b, c, d);
        setNormalMode();
        drawInRect(text, nullptr);
        return 1;
    }
    // Three numbers are refused here; otherwise the next format would read "10 20 30" as position
    // 10, 20 with the mode word "30".
    if (std::sscanf(words, "%d%d%d", &a, &b, &c) == 3) return 0;
    if (std::sscanf(words, "%d%d%9s", &a, &b, word) == 3) {
        takeModeWord(word);
        curTextMode = "N";
        drawAt(text, a, b);
        GUI_SetTextMode(GUI_TM_NORMAL);
        return 1;
    }
    if (std::sscanf(words, "%d%d", &a, &b) == 2) {
        setNormalMode();
        drawAt(text, a, b);
        return 1;
    }
    if (std::sscanf(words, "%9s", word) == 1) {
        takeModeWord(word);
        // The name is "N" whatever the word was, since normal mode is restored after the drawing.
        curTextMode = "N";
        GUI_DispString(text);
        GUI_SetTextMode(GUI_TM_NORMAL);
        return 1;
    }
    // With no words the last recognised mode is used again: after a text drawn with "R", a bare
    // quoted text is reversed too. The library stays in that mode afterwards.
    GUI_SetTextMode(lastTextMode);
    GUI_DispString(text);
    return 1;
}

// -1 marks an unknown letter, which leaves 0 free to be a valid alignment constant.
int horizontalOf(char c) {
    switch (c) {
    case 'L':
    case 'l': return GUI_TA_LEFT;
    case 'R':
    case 'r': return GUI_TA_RIGHT;
    case 'C':
    case 'c': return GUI_TA_HCENTER;
    default: return -1;
    }
}

int verticalOf(char c) {
    switch (c) {
    case 'T':
    case 't': return GUI_TA_TOP;
    case 'B':
    case 'b': return GUI_TA_BOTTOM;
    case 'L':
    case 'l': return GUI_TA_BASELINE;
    case 'C':
    case 'c': return GUI_TA_VCENTER;
    default: return -1;
    }
}

} // namespace

unsigned CmdTextUnquoted(char* line) {
    GUI_DispString(line + 3);
    return 1;
}

unsigned CmdText(char* line) {
    char* words = nullptr;
    const char* text = escstr(line, '"', &words);
    if (!text) return 0;
    return drawQuotedText(text, words);
}

unsigned CmdTextVerbatim(char* line) {
    char* open = std::strchr(line, '"');
    if (!open) return 0;
    char* close = std::strchr(open + 1, '"');
    if (!close) return 0;
    *close = 0;
    // The closing quote has become the terminator, so the text is used in place and the words
    // start one character later.
    return drawQuotedText(open + 1, close + 1);
}

unsigned CmdTextKeepMode(char* line) {
    char* words = nullptr;
    const char* text = escstr(line, '"', &words);
    if (!text) return 0;
    int x = 0, y = 0;
    char word[WORD_SIZE];
    if (std::sscanf(words, "%d%d%9s", &x, &y, word) == 3) {
        // Only the library's mode changes; `lastTextMode` and `curTextMode` stay, so "tm" still
        // reports the earlier name. A word that names no mode is ignored and the text is drawn all
        // the same.
        if (const TextModeName* mode = textModeOfWord(word)) GUI_SetTextMode(mode->mode);
        drawAt(text, x, y);
    } else if (std::sscanf(words, "%d%d", &x, &y) == 2) {
        drawAt(text, x, y);
    } else {
        if (std::sscanf(words, "%9s", word) == 1)
            if (const TextModeName* mode = textModeOfWord(word)) GUI_SetTextMode(mode->mode);
        GUI_DispString(text);
    }
    return 1;
}

unsigned CmdTextMode(char* line) {
    // "tm" alone, or with one trailing space, is a report; "tm R" is the shortest line that sets a
    // mode.
    if (std::strlen(line) < 4) {
        pout("%s\r", curTextMode);
        return 1;
    }
    char word[WORD_SIZE];
    if (std::sscanf(line, "tm %9s", word) != 1) return 0;
    return setTextMode(word) ? 1 : 0;
}

AlignmentLetters alignmentLetters(int align) {
    // The defaults stand for values the switches do not list: X for an unlisted horizontal one, C
    // for vertical centring.
    AlignmentLetters letters = {'X', 'C'};
    switch (align & GUI_TA_HORIZONTAL) {
    case GUI_TA_LEFT: letters.horizontal = 'L'; break;
    case GUI_TA_RIGHT: letters.horizontal = 'R'; break;
    case GUI_TA_HCENTER: letters.horizontal = 'C'; break;
    default: break;
    }
    switch (align & GUI_TA_VERTICAL) {
    case GUI_TA_TOP: letters.vertical = 'T'; break;
    case GUI_TA_BOTTOM: letters.vertical = 'B'; break;
    case GUI_TA_BASELINE: letters.vertical = 'L'; break;
    default: break;
    }
    return letters;
}

unsigned CmdTextAlign(char* line) {
    char h = 0, v = 0;
    // Fewer than two letters makes this a report. The second %c does not skip blanks, so "ta LB"
    // sets left and bottom, but "ta L B" reads a space as the vertical letter and is refused.
    if (std::sscanf(line, "ta %c%c", &h, &v) != 2) {
        const AlignmentLetters letters = alignmentLetters(GUI_GetTextAlign());
        pout("%c%c\r", letters.horizontal, letters.vertical);
        return 1;
    }
    int horizontal = horizontalOf(h);
    int vertical = verticalOf(v);
    if (horizontal < 0 || vertical < 0) return 0;
    GUI_SetTextAlign(horizontal | vertical);
    return 1;
}

namespace {

// A font name and its line end; a stored font's name is stored text, XON and XOFF written out.
void sendFontName(const char* name) {
    char line[TX_BUF_SIZE];
    // The size passed is one less than the buffer's, because a '\r' is put in ahead of the NUL.
    const size_t n = hostSafeText(line, sizeof line - 1, name, sizeof line);
    line[n] = '\r';
    line[n + 1] = '\0';
    txString(line);
}

} // namespace

unsigned CmdFontName(char*) {
    sendFontName(ZQ_GetCurrentFontName());
    return 1;
}

unsigned CmdFontList(char*) {
    // The walk goes on to the end row after "dummy", so the next listing starts at the top.
    bool listing = true;
    while (const char* name = ZQ_FontName()) {
        // From "dummy" on, names are still fetched but no longer sent.
        if (std::strcmp(name, "dummy") == 0) listing = false;
        if (listing) sendFontName(name);
    }
    for (unsigned i = 0; const FontEntry* stored = storedFontAt(i); ++i)
        if (stored->name) sendFontName(stored->name);
    return 1;
}

unsigned CmdFontSelect(char* line) {
    char word[WORD_SIZE];
    // At most nine characters are read, so a longer name is looked up by its first nine.
    if (std::sscanf(line, FONT_SELECT_FORMAT, word) != 1) return 0;
    return GUIDEMO_SetFont(word) ? 1 : 0;
}

unsigned CmdUtf8(char* line) {
    // The words are searched for anywhere in the line, "on" before "off"; "utf8" itself contains
    // neither.
    if (std::strstr(line, "on")) {
        GUI_UC_SetEncodeUTF8();
    } else if (std::strstr(line, "off")) {
        GUI_UC_SetEncodeNone();
    } else {
        txString(GUI_UC_IsEncodeUTF8() ? "utf8 on\r" : "utf8 off\r");
    }
    return 1;
}
