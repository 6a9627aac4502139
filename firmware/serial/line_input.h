// Reading the main port's receive ring from the main loop: complete command lines, single bytes,
// the escape test; and taking bytes from the auxiliary ring.
#pragma once

#include <cstddef>
#include <cstdint>

// What the main loop should do next: 0 nothing, 1 a line is ready, 2 the ring overflowed, or a
// run without carriage return outgrew it and was discarded (answer "^\r"), 3 a binary command
// came too slowly (answer "!\r"). Sends XON to a held host once the ring has room again.
unsigned isLineAvail();

// Moves one complete line into `buffer` (capacity at least 6): text ending in "\r" and NUL, a
// binary command as header and raw payload without terminator, or the substitute line "*SERR"
// (does not fit / no line end) or "*IERR" (a line was counted but the ring is empty).
void rxString(char* buffer, size_t capacity);

// Empties the main ring.
void rxReset();

// 1 when the ring holds ESC immediately followed by a carriage return; consumes nothing.
int checkEscape();

// Waits for a byte of the main ring and takes it. A carriage return taken this way no longer
// counts as a line.
uint8_t waitChar();

// The next byte of the main ring without taking it; 0 when the ring is empty.
uint8_t peekChar();

// Takes up to capacity - 1 bytes of the auxiliary ring into `buffer`, terminates them and
// returns how many were taken; the rest stays for the next call.
size_t getAuxRx(char* buffer, size_t capacity);

// Empties the auxiliary ring.
void auxRxReset();
