// The widget reset and screen clear behind "z", "zs", the calibration and the start-up screen.
#pragma once

// n = 0 clears the screen to the background colour, n = -1 leaves it, any other n puts stored
// bitmap n on it. Always: widgets gone, origin (0, 0), cursor (0, 0), library text border 0.
void GUIDEMO_Clear(int n);
