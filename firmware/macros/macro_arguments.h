// A macro's arguments: the text a caller passes split into up to ten short arguments, their
// placeholders replaced in each line, and the stored argument texts of touch-area macros.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int MACRO_ARGUMENTS = 10;
constexpr size_t MACRO_ARGUMENT_CHARS = 8;   // an argument keeps its first 8 characters
constexpr size_t MACRO_ARGS_TEXT_SIZE = 130; // an argument text of at most 129 characters and the NUL
constexpr int ARG_STORE_ENTRIES = 50;

using MacroArguments = char[MACRO_ARGUMENTS][MACRO_ARGUMENT_CHARS + 1];

// Splits `text` (nullptr or empty: no arguments) into `args`: white space between arguments;
// a double-quoted argument runs to the next quote without a backslash before it (or to the end),
// any other one to the next white space. Arguments not given are empty.
void splitMacroArgs(const char* text, MacroArguments& args);

// Copies `line` into `out` (`size` bytes, always terminated) with every backquote, digit d,
// backquote replaced by argument d; an argument that does not fit in the room left is left out.
void prepareMacroCommand(char* out, size_t size, const char* line, const MacroArguments& args);

// The stored argument text of touch area `area` for the press (true) or release (false) event.
// Replaces what the area and event held; 0 when all entries are in use, else 1.
int assignMacroArgs(unsigned area, bool press, const char* text);
// nullptr when the area and event hold none.
const char* getMacroArgs(unsigned area, bool press);
void releaseMacroArgs(unsigned area, bool press);
