// The library's one drawing context, shared by the drawing code.
#pragma once

#include "firmware/gui/gui.h"

extern GUI_CONTEXT guiContext;

// The power-on context, without touching the display.
void guiResetContext();
