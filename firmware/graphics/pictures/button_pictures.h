// The two built-in button faces, 64 x 64 pixels of 16-bit indexes: raised (up) and pressed (down).
#pragma once

#include <cstdint>

#include "firmware/gui/gui.h"

constexpr int BUTTON_PICTURE_SIZE = 64;

extern const GUI_BITMAP buttonUpPicture;
extern const GUI_BITMAP buttonDownPicture;
