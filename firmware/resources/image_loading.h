// Bringing the resource image into ExtMemBuffer: from the serial Data Flash at start-up and on
// "*LOAD", with the splash picture shown early when it is the image's first bitmap.
#pragma once

#include <cstdint>

// A splash picture is on the screen already (shown while the resource image loaded).
extern uint8_t splashShown;

// Loads the image and runs the relocation pass: 1 loaded, 0 failed (the controller goes on
// without bitmaps, macros or user fonts).
int ZQ_Load_ExtMem();

// Loads the image stored from Data Flash address 0 into `buffer` (at most `size` bytes): 0 loaded,
// 1 failed, and the buffer then holds no magic. The caller runs the relocation pass.
int Flash1LoadFile(uint8_t* buffer, uint32_t size);

unsigned CmdLoadExtMem(char* line); // "*LOAD"
