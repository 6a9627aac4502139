// Windows BMP files on the frame buffer: drawing a picture from memory and writing the screen out.
#pragma once

#include "firmware/gui/gui.h"

// Length of the file GUI_BMP_Serialize writes: the two headers and 480 rows of 1600 bytes.
constexpr uint32_t BMP_SCREEN_FILE_SIZE = 54u + 1600u * 480u;
