#include "screen_clear.h"

#include "bitmap_drawing.h"
#include "drawing_state.h"
#include "firmware/gui/gui.h"

void GUIDEMO_Clear(int n) {
    // Touch areas, charts, level bars, linear and circular sliders and meters are reset here as
    // each of them comes in; none exists yet.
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
