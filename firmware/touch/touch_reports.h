// What a touch event tells the host: text lines, or the compact binary records while binary
// replies are on. The binary index is the low byte of the spot; numbers are little-endian 16-bit.
#pragma once

#include <cstdint>

void reportPress(int spot);                               // "x%d\r"       'X' n
void reportRelease(int spot);                             // "r%d\r"       'R' n
void reportCoordinates(int spot, int32_t rx, int32_t ry); // "x%d %d %d\r" 'X' n rx ry
void reportSliderValue(int spot, int32_t value);          // "l%d:%d\r"    'L' n value
void reportToggle(int spot, int state);                   // "s%d %d\r"    'S' n state
