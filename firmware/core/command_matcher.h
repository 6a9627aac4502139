// Which row of the dispatch table takes a line. Rows are tried in table order, but only those
// that could accept the line: rows whose lines open with its first character and either fix no
// second character or fix the line's own. A scan row is decided by following its compiled format
// over the line, which gives sscanf's verdict without the library call; only a line the libraries
// read differently (a bare "0x" where a hexadecimal field is read) is handed to sscanf itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/core/command_table.h"

// The first row that accepts the line; nullptr when none does (the line is not recognised).
const CommandRow* matchCommand(const char* line);
// One row's test on its own, whatever the index says.
bool rowMatches(const CommandRow& row, const char* line);

// ---- The index, built with the table at compile time. Each row is on one chain, in table
// order: the chain of its first character when it fixes no second one, else the chain of its
// first two characters. A line walks those two chains side by side.

constexpr size_t MAX_COMMAND_ROWS = 256;
constexpr uint16_t END_OF_CHAIN = 0xFFFF;

struct SecondCharacterChain {
    unsigned char second;
    uint16_t firstRow;
};

struct CommandIndex {
    uint16_t anySecond[256]; // by first character: the first row that fixes no second character
    uint16_t pairsFrom[257]; // by first character: where its chains start in `pairs`
    SecondCharacterChain pairs[MAX_COMMAND_ROWS]; // by first character, in order of the second
    uint16_t next[MAX_COMMAND_ROWS];              // the next row on the same chain
};

// Never defined: a row that reaches it while the table is built stops the compilation.
void rowWithoutOpening();

template <size_t ROWS> consteval CommandIndex indexRows(const CommandRow (&rows)[ROWS]) {
    static_assert(ROWS <= MAX_COMMAND_ROWS, "the index holds MAX_COMMAND_ROWS rows");
    CommandIndex index{};
    for (uint16_t& row : index.anySecond)
        row = END_OF_CHAIN;
    for (uint16_t& row : index.next)
        row = END_OF_CHAIN;
    for (size_t r = ROWS; r-- > 0;) {
        auto first = static_cast<unsigned char>(rows[r].text[0]);
        if (first == 0) rowWithoutOpening();
        if (rows[r].second) continue;
        index.next[r] = index.anySecond[first];
        index.anySecond[first] = static_cast<uint16_t>(r);
    }
    size_t pairs = 0;
    for (size_t first = 0; first < 256; ++first) {
        index.pairsFrom[first] = static_cast<uint16_t>(pairs);
        bool present[256] = {};
        for (const CommandRow& row : rows)
            if (static_cast<unsigned char>(row.text[0]) == first && row.second)
                present[static_cast<unsigned char>(row.second)] = true;
        for (size_t second = 1; second < 256; ++second) {
            if (!present[second]) continue;
            uint16_t head = END_OF_CHAIN;
            for (size_t r = ROWS; r-- > 0;) {
                if (static_cast<unsigned char>(rows[r].text[0]) != first ||
                    static_cast<unsigned char>(rows[r].second) != second)
                    continue;
                index.next[r] = head;
                head = static_cast<uint16_t>(r);
            }
            index.pairs[pairs++] = {static_cast<unsigned char>(second), head};
        }
    }
    index.pairsFrom[256] = static_cast<uint16_t>(pairs);
    return index;
}
