// Macro names: the list after the macro table gives macro k its name k.
#pragma once

#include <cstddef>

// A text that starts with a digit is its decimal value; "/" is 0 (no macro); otherwise the
// exact name is looked up. 1 and the number in `*number`, or 0 after telling the host why.
int convertStringtoIndexMacro(const char* text, int* number);

// Name `number` (1 to the count), or nullptr after telling the host why (no line end).
const char* convertIndextoStringMacro(int number);

// Splits a macro name off `*text` (leading white space skipped) into `name` (`size` bytes,
// terminated, cut to fit): everything before the first colon when the text holds one, else the
// first word. `*text` is advanced to what follows: the colon itself, or the text after the white
// space that ends the word. Returns 1 when the name ended at a colon.
int formatMacroNameString(const char** text, char* name, size_t size);
