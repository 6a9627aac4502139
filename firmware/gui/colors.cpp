// Library colours (0xBBGGRR) and the 16-bit display index of the frame buffer.
#include "firmware/gui/context.h"

uint16_t LCD_L0_Color2Index(GUI_COLOR color) {
    uint32_t red = color & 0xFF;
    uint32_t green = (color >> 8) & 0xFF;
    uint32_t blue = (color >> 16) & 0xFF;
    // Low bits are dropped: 0x0080FF has red 255, green 128 and blue 0, which become 31, 32 and 0,
    // giving 0xFC00.
    return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

GUI_COLOR LCD_L0_Index2Color(uint16_t index) {
    // Scaling by 255/31 takes full intensity to 255, which a plain shift would not. The rounding
    // down still converts back to the same index.
    uint32_t red = (index >> 11) * 255u / 31u;
    uint32_t green = ((index >> 5) & 0x3F) * 255u / 63u;
    uint32_t blue = (index & 0x1F) * 255u / 31u;
    return red | (green << 8) | (blue << 16);
}

GUI_COLOR GUI_SetColor(GUI_COLOR color) {
    GUI_COLOR previous = guiContext.color;
    guiContext.color = color & 0xFFFFFF;
    // Colour and index must change together, since foregroundPainter draws with the index alone.
    guiContext.colorIndex = LCD_L0_Color2Index(color);
    return previous;
}

GUI_COLOR GUI_SetBkColor(GUI_COLOR color) {
    GUI_COLOR previous = guiContext.bkColor;
    guiContext.bkColor = color & 0xFFFFFF;
    guiContext.bkColorIndex = LCD_L0_Color2Index(color);
    return previous;
}

GUI_COLOR GUI_GetColor() {
    return guiContext.color;
}
GUI_COLOR GUI_GetBkColor() {
    return guiContext.bkColor;
}
uint16_t GUI_GetColorIndex() {
    return guiContext.colorIndex;
}
uint16_t GUI_GetBkColorIndex() {
    return guiContext.bkColorIndex;
}
