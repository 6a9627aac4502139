// Everything the controller sends on the main port goes through these, plus the auxiliary
// port's sender. All of them are synchronous: they return once the transmitter has taken the
// last byte, so a caller may reuse its text at once and two messages never interleave.
#pragma once

#include <cstdint>

#include "serial_ports.h"

// Sends a text now (at most 128 characters).
void txString(const char* text);
// An unsolicited message (touch report, notification).
void txNotify(const char* text);
// Formatted, at most 126 characters: pout through txNotify, perr through txString.
void pout(const char* format, ...) __attribute__((format(printf, 1, 2)));
void perr(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One byte at once, with no wait for the host's XON (XON itself goes out this way).
void txChar(uint8_t c);
// Sends whatever txBuf holds, then empties it; nothing when it is empty.
void txSavedBuf();
// Waits until the main port's transmitter has sent its last bit.
void txWait();
// Sends a text on the auxiliary port in place, without copying it.
void aTxString(const char* text);
// Sends `count` raw bytes (fewer than 130) on the main port, polled.
void txBinary(const uint8_t* bytes, uint32_t count);
