// Small text routines shared by the line preparation and by many command handlers.
// All of them work in place on NUL-terminated text and never read past its end.
#pragma once

#include <cstddef>
#include <cstdint>

// Cuts a "//" comment (outside double quotes) together with the blanks and slashes right before
// it. Returns 1 when something is left of the line, else 0.
int killTrailingComment(char* line);

// Decodes the text after the first `quote` up to the next unescaped one (or the end) into the
// start of `text` and returns `text`; `*rest` gets the position after the closing quote (the end
// of the text when there is none). Without any `quote`: nullptr, and `*rest` gets the end.
char* escstr(char* text, char quote, char** rest);

// Returns the text up to the first `delimiter` after any leading ones, terminated there; `*rest`
// gets the text after the run of delimiters that follows, or nullptr when none follows.
// nullptr (and a null rest) for a null or empty text.
char* strtokr(char* text, char delimiter, char** rest);

// 0..15 for '0'-'9' and 'A'-'F'; 0xFF for anything else, lower-case letters included.
uint8_t oneCapHexToBin(char c);

// 0..15 for a hexadecimal digit of either case; -1 for anything else.
int hexDigitValue(char c);
// One hexadecimal digit of either case; any other character counts as 0.
uint8_t atoh(char c);

// Stored text (names and lines of the resource image) on its way to the host: at most
// `maxChars` bytes of `text` into `out`, `room` bytes long and always NUL-terminated, with the
// flow-control bytes XON (0x11) and XOFF (0x13) written as "\x11" and "\x13", the form the
// animation listing gives control bytes. A raw XOFF among stored bytes would stop a host that
// honours flow control for good. Stops early rather than split a written-out byte. Returns the
// length written. Every listing of stored text goes through it.
size_t hostSafeText(char* out, size_t room, const char* text, size_t maxChars);
