// The interpreter's dispatch table: one ordered list of (test, handler) rows. The first row whose
// test accepts a line runs it, so the order of the rows decides between commands that could both
// match. The rows are listed in command_table.cpp; command_matcher.* decides which row takes a
// line, and scan_format.* reads the scan rows' formats.
#pragma once

#include <cstdint>

#include "firmware/core/scan_format.h"

using CommandHandler = unsigned (*)(char* line);

enum class TestKind : uint8_t {
    Exact,   // the whole line equals the keyword
    Prefix,  // the first `count` characters equal the keyword's
    Scan,    // sscanf with the format would convert exactly `count` fields
    Leading, // the first `count` characters are the given ones (families sharing a letter)
    Custom,  // a test of its own
};

struct CommandRow {
    uint8_t index; // row of the keyword index, 1..144
    TestKind kind;
    uint8_t count;                  // Prefix, Leading: characters compared; Scan: fields to convert
    char second;                    // the line's second character when the test fixes it, else 0
    const char* text;               // keyword, leading characters, scan format; its first character is the
                                    // one every line the row accepts opens with (Custom rows too)
    const scan_format::Step* steps; // Scan: the compiled format
    int (*scanFields)(const char* line);  // Scan: what plain sscanf with the format returns
    bool (*customTest)(const char* line); // Custom
    CommandHandler handler;
};

struct CommandIndex; // command_matcher.h

// The rows in dispatch order, with the index the matcher finds a line's candidates by.
struct CommandTable {
    const CommandRow* rows;
    uint16_t count;
    const CommandIndex* index;
};

extern const CommandTable COMMAND_TABLE;

inline const CommandRow* commandTableBegin() {
    return COMMAND_TABLE.rows;
}
inline const CommandRow* commandTableEnd() {
    return COMMAND_TABLE.rows + COMMAND_TABLE.count;
}
