/*
 * Reads and changes the drawing state for the host. Setters scan their line before touching the
 * library, so a refused line leaves the state as it was; a bad colour number is replaced instead
 * of refused. Origin, cursor and text border move together, and the reports read the library and
 * the shared globals directly.
 */
#include "drawing_state_commands.h"

#include <cstdio>
#include <cstring>

#include "color_syntax.h"
#include "drawing_state.h"
#include "firmware/board/lcd_driver.h"
#include "firmware/common/result_codes.h"
#include "firmware/serial/transmit.h"

namespace {

constexpr unsigned MAX_PEN_SIZE = LCD_WIDTH < LCD_HEIGHT ? LCD_WIDTH : LCD_HEIGHT;

// Depths past the last slot share it: depth 7 uses slot 4, so a save there overwrites the one made
// at depth 4.
GDIStateEntry& slotOfThisDepth() {
    unsigned depth = currentMacroDepth();
    return GDIState[depth < GDI_STATE_SLOTS ? depth : GDI_STATE_SLOTS - 1];
}

// A bad number sends the complaint and counts as 0, black, so the command still succeeds: "s 2 99"
// gives blue on black.
GUI_COLOR mappedColor(int index, const char* complaint) {
    if (index < 0 || index >= COLOR_MAP_SIZE) {
        txString(complaint);
        index = 0;
    }
    return color_map[static_cast<size_t>(index)];
}

int64_t atLeast(int64_t floor, int64_t v) {
    return v < floor ? floor : v;
}

} // namespace

unsigned CmdSaveState(char*) {
    SaveState(slotOfThisDepth());
    return RESULT_OK;
}

// A slot never saved changes nothing, yet the reply is still RESULT_OK.
unsigned CmdRestoreState(char*) {
    RestoreState(slotOfThisDepth());
    return RESULT_OK;
}

unsigned CmdColorsByNumber(char* line) {
    int foreground = 0, background = 0;
    if (std::sscanf(line, COLORS_BY_NUMBER_FORMAT, &foreground, &background) != 2) return RESULT_ERROR;
    // The messages have no line end: the host sees them run straight into the reply.
    GUI_SetColor(mappedColor(foreground, "Invalid Foreground Color"));
    GUI_SetBkColor(mappedColor(background, "Invalid Background Color"));
    return RESULT_OK;
}

unsigned CmdReportColors(char*) {
    pout("%06X (%04X) %06X (%04X)\r", static_cast<unsigned>(swapRedBlue(GUI_GetColor())),
         static_cast<unsigned>(GUI_GetColorIndex()), static_cast<unsigned>(swapRedBlue(GUI_GetBkColor())),
         static_cast<unsigned>(GUI_GetBkColorIndex()));
    return RESULT_OK;
}

// Two words of three characters are short colours even when they read as hexadecimal numbers,
// so "S 123 456" is 0x112233 on 0x445566.
unsigned CmdColorsByValue(char* line) {
    char words[2][10] = {};
    if (std::sscanf(line, COLORS_BY_NAME_FORMAT, words[0], words[1]) == 2 && std::strlen(words[0]) == 3 &&
        std::strlen(words[1]) == 3) {
        GUI_SetColor(atoBGR(words[0]));
        GUI_SetBkColor(atoBGR(words[1]));
        return RESULT_OK;
    }
    // Any other pair is read as plain numbers: "S 123 445566" gives 0x000123 on 0x445566.
    unsigned foreground = 0, background = 0;
    if (std::sscanf(line, COLORS_BY_VALUE_FORMAT, &foreground, &background) != 2) return RESULT_ERROR;
    // Masking is needed because the swap keeps bits 24-31: 12FF8800 becomes library colour
    // 0x0088FF.
    GUI_SetColor(swapRedBlue(foreground & 0xFFFFFF));
    GUI_SetBkColor(swapRedBlue(background & 0xFFFFFF));
    return RESULT_OK;
}

unsigned CmdDrawMode(char* line) {
    char word[10] = {};
    if (std::sscanf(line, DRAW_MODE_FORMAT, word) != 1) return RESULT_ERROR;
    if (std::strcmp(word, "n") == 0)
        GUI_SetDrawMode(GUI_DRAWMODE_NORMAL);
    else if (std::strcmp(word, "x") == 0)
        GUI_SetDrawMode(GUI_DRAWMODE_XOR);
    else
        return RESULT_ERROR;
    return RESULT_OK;
}

unsigned CmdPenSize(char* line) {
    unsigned size = 0;
    // %u turns "-1" into a huge number, which the upper limit refuses; that limit also keeps the
    // cast to 16 bits lossless.
    if (std::sscanf(line, PEN_SIZE_FORMAT, &size) != 1 || size < 1 || size > MAX_PEN_SIZE)
        return RESULT_ERROR;
    GUI_SetPenSize(static_cast<uint16_t>(size));
    return RESULT_OK;
}

unsigned CmdOrigin(char* line) {
    int x = 0, y = 0;
    // A line with fewer than two numbers, such as "o 5", reports the origin and changes nothing.
    if (std::sscanf(line, "o %d %d", &x, &y) != 2) {
        perr("%d %d\r", static_cast<int>(Origin_X), static_cast<int>(Origin_Y));
        return RESULT_OK;
    }
    // Cursor and border keep their place relative to the origin, but never left of or above it.
    const int64_t rx = int64_t{GUI_GetDispPosX()} - Origin_X;
    const int64_t ry = int64_t{GUI_GetDispPosY()} - Origin_Y;
    const int64_t rb = int64_t{text_border} - Origin_X;
    // The offsets above need the old origin, so it is replaced only now. Moving from x 100 to 20,
    // a cursor at 130 goes to 50, while one at 90 would land on 10 and is raised to 20.
    Origin_X = x;
    Origin_Y = y;
    GUI_GotoXY(saturateToInt(atLeast(x, rx + x)), saturateToInt(atLeast(y, ry + y)));
    GUIDEMO_SetTextBorder(saturateToInt(atLeast(x, rb + x)));
    return RESULT_OK;
}

unsigned CmdTextCursor(char* line) {
    int x = 0, y = 0;
    if (std::sscanf(line, TEXT_CURSOR_FORMAT, &x, &y) != 2) return RESULT_ERROR;
    GUI_GotoXY(originX(x), originY(y));
    // The border follows the cursor's x, so later lines of text start in the same column.
    GUIDEMO_SetTextBorder(originX(x));
    return RESULT_OK;
}

// A labelled report with negative positions fills all 128 characters a transmission holds, two
// more than the formatted senders take; with a pen above 255 as well it needs one more, which
// goes out in a second transmission.
unsigned CmdReportState(char* line) {
    const unsigned long background = GUI_GetBkColor(), foreground = GUI_GetColor();
    const unsigned pen = GUI_GetPenSize(), style = static_cast<unsigned>(GUI_GetLineStyle());
    const unsigned mode = static_cast<unsigned>(GUI_GetDrawMode());
    const unsigned align = static_cast<unsigned>(GUI_GetTextAlign());
    // Negative positions print as eight digits, since %04X sets only a minimum: -1 becomes
    // FFFFFFFF.
    const unsigned ox = static_cast<unsigned>(Origin_X), oy = static_cast<unsigned>(Origin_Y);
    const unsigned cx = static_cast<unsigned>(GUI_GetDispPosX()),
                   cy = static_cast<unsigned>(GUI_GetDispPosY());
    // Room beyond one transmission lets the longest report be formatted whole before it is split.
    char report[TX_BUF_SIZE + 8];
    if (std::strncmp(line, "*STATEF", 7) == 0) {
        std::snprintf(report, sizeof report,
                      "*STATE:Bclr 0x%06lX Fclr 0x%06lX p 0x%02X line 0x%02X dm 0x%02X ta 0x%02X tm %s "
                      "oX 0x%04X oY 0x%04X X 0x%04X Y 0x%04X\r",
                      background, foreground, pen, style, mode, align, curTextMode, ox, oy, cx, cy);
    } else {
        // The unlabelled form also carries the two colour indexes, background first.
        std::snprintf(report, sizeof report,
                      "*STATE:0x%06lX 0x%06lX 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X %s 0x%04X 0x%04X "
                      "0x%04X 0x%4X\r",
                      background, foreground, static_cast<unsigned>(GUI_GetBkColorIndex()),
                      static_cast<unsigned>(GUI_GetColorIndex()), pen, style, mode, align, curTextMode, ox,
                      oy, cx, cy);
    }
    txString(report);
    if (std::strlen(report) > TX_BUF_SIZE - 1) txString(report + TX_BUF_SIZE - 1);
    return RESULT_OK;
}
