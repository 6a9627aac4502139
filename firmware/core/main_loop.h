// The main loop: services, then at most one command line from the main port per pass.
#pragma once

#include <cstdint>

constexpr unsigned LINE_BUFFER_SIZE = 129;
extern char myBuf[LINE_BUFFER_SIZE];

// One pass of the main loop; returns false when there was nothing to do.
bool mainLoopPass();

// Line preparation, in the order the main loop applies it to a line read by rxString.
// A tilde line carries a CRC: on a match `command` points past the prefix; false on a short
// line or a mismatch.
bool checkCrcPrefix(char* line, char** command);
bool isEmptyLine(const char* line);
// Removes the final carriage return of a text line; binary commands and the receive path's
// substitute lines are left as they are.
void stripLineEnd(char* line);
// The reply token for a handler's result code, or nullptr for none.
const char* replyFor(unsigned result);
