#include "screen_clear.h"

#include "bitmap_drawing.h"
#include "drawing_state.h"
#include "firmware/gui/gui.h"

namespace {
ScreenClearReset resets[SCREEN_CLEAR_RESETS];
int resetCount = 0;
} // namespace

bool linkScreenClearReset(ScreenClearReset reset) {
    for (int i = 0; i < resetCount; ++i)
        if (resets[i] == reset) return true;
    if (resetCount == SCREEN_CLEAR_RESETS) return false;
    resets[resetCount++] = reset;
    return true;
}

void GUIDEMO_Clear(int n) {
    for (int i = 0; i < resetCount; ++i)
        resets[i]();
    Origin_X = 0;
    Origin_Y = 0;
    if (n == 0) {
        GUI_Clear();
    } else if (n != -1) {
        // A background picture; a number the resource image has no bitmap for leaves the screen.
        if (const ExtDirEntry* bitmap = ZQ_GetExtBitmap(n)) ZQ_DrawBitmap(bitmap, 0, 0);
    }
    GUI_GotoXY(0, 0);
    GUI_SetLBorder(0); // `text_border` keeps its value
}
