// The drawing state every drawing command works with: most of it lives in the graphics library's
// context, the rest here (origin, text-mode names, current font entry, text border), and the
// saved states of "ss"/"sr", one per macro depth, plus the one animation uses.
#pragma once

#include <cstdint>

#include "firmware/gui/gui.h"

// A row of the font table or a user-font record; both begin with the name and the font data.
// Defined with the font table.
struct FontEntry;

// Added to the coordinates of drawing, text, bitmap, hot-spot and widget commands.
extern int32_t Origin_X;
extern int32_t Origin_Y;
// The text-mode name "tm" reports: one of "N", "R", "TR", "T", "X".
extern const char* curTextMode;
// Library text mode for text output that names none.
extern uint8_t lastTextMode;
extern const FontEntry* currFontPtr;
// The remembered left text border; the screen clear resets only the library's.
extern int32_t text_border;

struct GDIStateEntry {
    uint32_t bkColor; // library colours
    uint32_t color;
    uint16_t penSize; // 1 to 480
    uint8_t lineStyle;
    uint8_t drawMode;
    int32_t textAlign;
    int32_t originX;
    int32_t originY;
    int32_t cursorX; // absolute screen position
    int32_t cursorY;
    const char* textModeName;
    int32_t textMode;
    const FontEntry* font;
    bool saved; // a slot never saved restores nothing
};

constexpr int GDI_STATE_SLOTS = 5; // macro depths 0-4

extern GDIStateEntry GDIState[GDI_STATE_SLOTS];
extern GDIStateEntry AniGDI;

void SaveState(GDIStateEntry& entry);
// Leaves `lastTextMode` and `text_border` alone; an entry never saved changes nothing.
void RestoreState(const GDIStateEntry& entry);
// The font part of a restore: makes the entry's font current and sets `currFontPtr`.
void restoreFont(const GDIStateEntry& entry);

// The nesting depth of running macros, 0 in the main loop; "ss" and "sr" use its slot.
unsigned currentMacroDepth();

// `text_border` and the library's left border together.
void GUIDEMO_SetTextBorder(int32_t x);
int32_t GUIDEMO_GetTextBorder();

// Colours, modes, pen, line style, alignment and origin as the controller starts with them (the
// font is chosen by name with the text code; start-up saves the whole state in slot 0 after it).
void startupDrawingState();

// A command coordinate plus the origin, kept within the library's int range.
int originX(int32_t x);
int originY(int32_t y);
int saturateToInt(int64_t v);
