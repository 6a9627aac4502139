// Drawing modes, text position, fonts and the context as a whole.
#include "firmware/gui/context.h"

#include "firmware/board/lcd_driver.h"

namespace {

// White on black, so that something shows before the firmware picks its colours.
constexpr GUI_CONTEXT POWER_ON_CONTEXT = {
    .color = 0xFFFFFF,
    .bkColor = 0x000000,
    .colorIndex = 0xFFFF,
    .bkColorIndex = 0x0000,
    .drawMode = GUI_DRAWMODE_NORMAL,
    .penSize = 1,
    .lineStyle = GUI_LS_SOLID,
    .textMode = GUI_TM_NORMAL,
    .textAlign = GUI_TA_LEFT | GUI_TA_TOP,
    .dispPosX = 0,
    .dispPosY = 0,
    .lBorder = 0,
    .font = nullptr,
    .encodeUtf8 = false,
    .clipRect = {0, 0, LCD_WIDTH - 1, LCD_HEIGHT - 1},
};

} // namespace

GUI_CONTEXT guiContext = POWER_ON_CONTEXT;

// Drops every setting at once, including the font, which becomes null, and the clip, which becomes
// the whole screen.
void guiResetContext() {
    guiContext = POWER_ON_CONTEXT;
}

int GUI_Init() {
    guiResetContext();
    InitLCD(LCD_WIDTH, LCD_HEIGHT, IMAGE_BPP);
    return 0;
}

namespace {

// Both arguments must have the same type T, so a setter whose parameter differs from its field
// does not compile.
template <typename T> T exchange(T& field, T value) {
    T previous = field;
    field = value;
    return previous;
}

} // namespace

// The mode is stored unchecked; foregroundPainter looks only at its XOR bit, at the start of a
// drawing call.
int GUI_SetDrawMode(int mode) {
    return exchange(guiContext.drawMode, mode);
}
int GUI_GetDrawMode() {
    return guiContext.drawMode;
}
// Size 0 is accepted, and makeRing treats it like 1.
uint16_t GUI_SetPenSize(uint16_t size) {
    return exchange(guiContext.penSize, size);
}
uint16_t GUI_GetPenSize() {
    return guiContext.penSize;
}
int GUI_SetLineStyle(int style) {
    return exchange(guiContext.lineStyle, style);
}
int GUI_GetLineStyle() {
    return guiContext.lineStyle;
}
int GUI_SetTextMode(int mode) {
    return exchange(guiContext.textMode, mode);
}
int GUI_GetTextMode() {
    return guiContext.textMode;
}
int GUI_SetTextAlign(int align) {
    return exchange(guiContext.textAlign, align);
}
int GUI_GetTextAlign() {
    return guiContext.textAlign;
}

void GUI_GotoXY(int x, int y) {
    guiContext.dispPosX = x;
    guiContext.dispPosY = y;
}
void GUI_GotoX(int x) {
    guiContext.dispPosX = x;
}
void GUI_GotoY(int y) {
    guiContext.dispPosY = y;
}
int GUI_GetDispPosX() {
    return guiContext.dispPosX;
}
int GUI_GetDispPosY() {
    return guiContext.dispPosY;
}
int GUI_SetLBorder(int x) {
    return exchange(guiContext.lBorder, x);
}
int GUI_GetLBorder() {
    return guiContext.lBorder;
}

// Null is accepted and is also the state after a reset. Only the pointer is kept, so the font must
// outlive its use here.
const GUI_FONT* GUI_SetFont(const GUI_FONT* font) {
    return exchange(guiContext.font, font);
}
const GUI_FONT* GUI_GetFont() {
    return guiContext.font;
}
void GUI_UC_SetEncodeUTF8() {
    guiContext.encodeUtf8 = true;
}
void GUI_UC_SetEncodeNone() {
    guiContext.encodeUtf8 = false;
}
bool GUI_UC_IsEncodeUTF8() {
    return guiContext.encodeUtf8;
}

// Copies the whole context by value, so later setter calls do not alter the saved copy; a null
// pointer does nothing.
void GUI_SaveContext_(GUI_CONTEXT* context) {
    if (context) *context = guiContext;
}

// Brings back everything together, including text position and clip, so any change made since the
// save is lost. The context given must have been filled beforehand, as its fields are not checked.
void GUI_RestoreContext(const GUI_CONTEXT* context) {
    if (context) guiContext = *context;
}
