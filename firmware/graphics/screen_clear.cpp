#include "screen_clear.h"

#include "drawing_state.h"
#include "firmware/gui/gui.h"

void GUIDEMO_Clear(int n) {
    // Touch areas, charts, level bars, linear and circular sliders and meters are reset here as
    // each of them comes in; none exists yet.
    Origin_X = 0;
    Origin_Y = 0;
    if (n == 0) GUI_Clear();
    // Any other n but -1 draws stored bitmap n at (0, 0) when the resource image holds it;
    // bitmap drawing is not in yet, so the screen stays as it is.
    GUI_GotoXY(0, 0);
    GUI_SetLBorder(0); // `text_border` keeps its value
}
