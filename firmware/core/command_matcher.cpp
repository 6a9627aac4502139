#include "command_matcher.h"

namespace {

// strncmp(a, b, n) == 0, in line: most rows differ from a line within two characters, and a
// library call would cost more than the compare.
bool equalUpTo(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
        if (!a[i]) return true;
    }
    return true;
}

bool scanMatches(const CommandRow& row, const char* line) {
    int fields = scan_format::fieldsConverted(row.steps, line);
    if (fields == scan_format::UNDECIDED) fields = row.scanFields(line);
    return fields == row.count;
}

// The chain of rows that fix the line's first two characters.
uint16_t pairChain(const CommandIndex& index, unsigned char first, unsigned char second) {
    const SecondCharacterChain* low = index.pairs + index.pairsFrom[first];
    const SecondCharacterChain* high = index.pairs + index.pairsFrom[first + 1];
    while (low < high) {
        const SecondCharacterChain* middle = low + (high - low) / 2;
        if (middle->second == second) return middle->firstRow;
        if (middle->second < second)
            low = middle + 1;
        else
            high = middle;
    }
    return END_OF_CHAIN;
}

} // namespace

bool rowMatches(const CommandRow& row, const char* line) {
    if (line[0] != row.text[0]) return false;
    switch (row.kind) {
    case TestKind::Exact: return equalUpTo(line, row.text, SIZE_MAX);
    case TestKind::Prefix:
    case TestKind::Leading: return equalUpTo(line, row.text, row.count);
    case TestKind::Scan: return scanMatches(row, line);
    case TestKind::Custom: return row.customTest(line);
    }
    return false;
}

const CommandRow* matchCommand(const char* line) {
    if (!line) return nullptr;
    const CommandIndex& index = *COMMAND_TABLE.index;
    auto first = static_cast<unsigned char>(line[0]);
    uint16_t any = index.anySecond[first];
    // A row that fixes a second character never takes an empty line: its second is not NUL.
    uint16_t pair = first ? pairChain(index, first, static_cast<unsigned char>(line[1])) : END_OF_CHAIN;
    while (any != pair) { // both END_OF_CHAIN: the rows are exhausted (a row is on one chain only)
        uint16_t r;
        if (any < pair) {
            r = any;
            any = index.next[any];
        } else {
            r = pair;
            pair = index.next[pair];
        }
        const CommandRow& row = COMMAND_TABLE.rows[r];
        if (rowMatches(row, line)) return &row;
    }
    return nullptr;
}
