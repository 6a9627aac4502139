#include "drawing_state.h"

#include <climits>

#include "color_syntax.h"
#include "firmware/macros/macro_engine.h"
#include "font_table.h"

int32_t Origin_X = 0;
int32_t Origin_Y = 0;
const char* curTextMode = "N";
uint8_t lastTextMode = 0;
const FontEntry* currFontPtr = nullptr;
int32_t text_border = 0;

// Zero-filled at start, so no slot counts as saved until SaveState has run on it.
GDIStateEntry GDIState[GDI_STATE_SLOTS] = {};
GDIStateEntry AniGDI = {};

void SaveState(GDIStateEntry& entry) {
    entry.bkColor = GUI_GetBkColor();
    entry.color = GUI_GetColor();
    entry.penSize = GUI_GetPenSize();
    entry.lineStyle = static_cast<uint8_t>(GUI_GetLineStyle());
    entry.drawMode = static_cast<uint8_t>(GUI_GetDrawMode());
    entry.textAlign = GUI_GetTextAlign();
    entry.originX = Origin_X;
    entry.originY = Origin_Y;
    entry.cursorX = GUI_GetDispPosX();
    entry.cursorY = GUI_GetDispPosY();
    // Only the pointer is kept, so the name must outlive the entry, as a string literal does.
    entry.textModeName = curTextMode;
    entry.textMode = GUI_GetTextMode();
    entry.font = currFontPtr;
    entry.saved = true;
}

// A stored font has to be built again, since CmdFont may hold another one by now. Should that
// fail, the font that is drawing stays the one reported.
void restoreFont(const GDIStateEntry& entry) {
    // An entry saved with no current font clears currFontPtr and leaves the library's font as it
    // is.
    if (!entry.font || ZQ_SetFont(entry.font, &CmdFont)) currFontPtr = entry.font;
}

void RestoreState(const GDIStateEntry& entry) {
    if (!entry.saved) return;
    GUI_SetBkColor(entry.bkColor);
    GUI_SetColor(entry.color);
    GUI_SetPenSize(entry.penSize);
    GUI_SetLineStyle(entry.lineStyle);
    GUI_SetDrawMode(entry.drawMode);
    GUI_SetTextAlign(entry.textAlign);
    Origin_X = entry.originX;
    Origin_Y = entry.originY;
    GUI_GotoX(entry.cursorX);
    GUI_GotoY(entry.cursorY);
    restoreFont(entry);
    GUI_SetTextMode(entry.textMode);
    curTextMode = entry.textModeName;
}

unsigned currentMacroDepth() {
    return macroDepth;
}

void GUIDEMO_SetTextBorder(int32_t x) {
    text_border = x;
    GUI_SetLBorder(x);
}

int32_t GUIDEMO_GetTextBorder() {
    return text_border;
}

// The text cursor, text_border and the saved slots are not touched.
void startupDrawingState() {
    GUI_SetColor(color_map[0]);
    GUI_SetBkColor(color_map[1]);
    GUI_SetTextMode(GUI_TM_NORMAL);
    GUI_SetDrawMode(GUI_DRAWMODE_NORMAL);
    GUI_SetPenSize(1);
    GUI_SetLineStyle(GUI_LS_SOLID);
    GUI_SetTextAlign(GUI_TA_LEFT | GUI_TA_TOP);
    Origin_X = 0;
    Origin_Y = 0;
    curTextMode = "N";
    lastTextMode = 0;
    GUI_UC_SetEncodeNone();
}

int saturateToInt(int64_t v) {
    if (v < INT_MIN) return INT_MIN;
    if (v > INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

// Widening before the addition avoids int overflow: 2147483647 with an origin of 10 stays
// 2147483647.
int originX(int32_t x) {
    return saturateToInt(int64_t{x} + Origin_X);
}
int originY(int32_t y) {
    return saturateToInt(int64_t{y} + Origin_Y);
}
