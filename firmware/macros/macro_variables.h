// The variables macro lines and text output refer to, and the substitution that inserts them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MACRO_VARIABLES = 10;      // iMem 0..9, mString 0..9
constexpr size_t MACRO_STRING_SIZE = 81; // 80 characters and the NUL

extern int32_t iMem[MACRO_VARIABLES];
extern char mString[MACRO_VARIABLES][MACRO_STRING_SIZE];
extern char memoryString[MACRO_STRING_SIZE];

// Copies `text` into `out` (`size` bytes, always terminated) with its backquote references
// replaced: `` (a backquote), `R lo:hi` (a random number), `M`, `s d`, `i d`, `L n`, `X r|a`,
// `Y r|a`, `$BAUD0`. A replacement that does not fit is left out whole.
void substString(char* out, size_t size, const char* text);

// The random source of the R reference: a fixed sequence from power-on, so that the same
// inputs give the same output on every run. false, and nothing drawn, when hi < lo.
bool macroRandom(int32_t lo, int32_t hi, int32_t& value);
