// The widget reset and screen clear behind "z", "zs", the calibration and the start-up screen.
#pragma once

// n = 0 clears the screen to the background colour, n = -1 leaves it, any other n puts stored
// bitmap n on it. Always: widgets gone, origin (0, 0), cursor (0, 0), library text border 0.
void GUIDEMO_Clear(int n);

// The tables above graphics that the screen clear empties (touch areas, sliders, meters...) link
// their reset here at start-up; the clear runs them in the order they were linked, before it
// touches the screen. A reset linked twice runs once.
using ScreenClearReset = void (*)();
constexpr int SCREEN_CLEAR_RESETS = 8;
// False when all places are taken.
bool linkScreenClearReset(ScreenClearReset reset);
