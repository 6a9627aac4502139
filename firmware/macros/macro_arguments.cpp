/*
 * Splits a macro's argument text into a fixed table of short strings, puts those strings into
 * command lines, and keeps argument texts for touch areas in a static store. splitMacroArgs fills
 * the table that prepareMacroCommand later reads, while the store holds its text unsplit. An area
 * and event pair has at most one entry, because assignMacroArgs looks for an existing one before
 * it takes a free one.
 */
#include "macro_arguments.h"

#include <cstring>

namespace {

constexpr char QUOTE = '"';
constexpr char BACKSLASH = '\\';
constexpr char PLACEHOLDER = '`';

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Takes the characters of one argument from `from` up to `end`, keeping the first 8.
void keep(char* arg, const char* from, const char* end) {
    size_t length = static_cast<size_t>(end - from);
    if (length > MACRO_ARGUMENT_CHARS) length = MACRO_ARGUMENT_CHARS;
    std::memcpy(arg, from, length);
    arg[length] = 0;
}

constexpr unsigned TOUCH_AREA_LAST = 255;
constexpr uint8_t IN_USE = 0x01;
constexpr uint8_t PRESS = 0x02;

struct ArgStoreEntry {
    uint8_t flags;
    uint8_t area;
    char text[MACRO_ARGS_TEXT_SIZE];
};
static_assert(sizeof(ArgStoreEntry) == 132);

ArgStoreEntry argStore[ARG_STORE_ENTRIES];

ArgStoreEntry* findEntry(unsigned area, bool press) {
    // Comparing the whole flags byte keeps press and release apart, and a released entry, whose
    // flags are 0, can never match.
    const uint8_t wanted = static_cast<uint8_t>(IN_USE | (press ? PRESS : 0));
    for (ArgStoreEntry& entry : argStore)
        if (entry.flags == wanted && entry.area == area) return &entry;
    return nullptr;
}

} // namespace

void splitMacroArgs(const char* text, MacroArguments& args) {
    for (auto& arg : args)
        arg[0] = 0;
    if (!text) return;
    const char* p = text;
    for (auto& arg : args) {
        while (isWhiteSpace(*p))
            ++p;
        if (!*p) return;
        if (*p == QUOTE) {
            const char* from = ++p;
            // A backslash only stops the quote after it from closing; it stays in the argument and
            // counts towards the 8 characters.
            while (*p && !(*p == QUOTE && p[-1] != BACKSLASH))
                ++p;
            keep(arg, from, p);
            if (*p) ++p; // past the closing quote
        } else {
            const char* from = p;
            while (*p && !isWhiteSpace(*p))
                ++p;
            keep(arg, from, p);
        }
    }
}

void prepareMacroCommand(char* out, size_t size, const char* line, const MacroArguments& args) {
    if (size == 0) return;
    size_t length = 0;
    for (const char* p = line; *p && length + 1 < size;) {
        if (p[0] == PLACEHOLDER && isDigit(p[1]) && p[2] == PLACEHOLDER) {
            const char* arg = args[p[1] - '0'];
            const size_t argLength = std::strlen(arg);
            // One byte is held back for the NUL: with size 10 and length 7, two characters still
            // fit and a three-character argument is dropped whole.
            if (argLength <= size - 1 - length) {
                std::memcpy(out + length, arg, argLength);
                length += argLength;
            }
            p += 3;
            continue;
        }
        out[length++] = *p++;
    }
    out[length] = 0;
}

int assignMacroArgs(unsigned area, bool press, const char* text) {
    if (area > TOUCH_AREA_LAST) return 0;
    ArgStoreEntry* entry = findEntry(area, press);
    if (!entry) {
        for (ArgStoreEntry& free : argStore) {
            if (!(free.flags & IN_USE)) {
                entry = &free;
                break;
            }
        }
    }
    if (!entry) return 0;
    entry->flags = static_cast<uint8_t>(IN_USE | (press ? PRESS : 0));
    entry->area = static_cast<uint8_t>(area);
    size_t length = 0;
    for (; text && text[length] && length < MACRO_ARGS_TEXT_SIZE - 1; ++length)
        entry->text[length] = text[length];
    entry->text[length] = 0;
    return 1;
}

const char* getMacroArgs(unsigned area, bool press) {
    // The pointer leads into the store itself, so a later assignMacroArgs for the same pair
    // changes the text under it.
    const ArgStoreEntry* entry = findEntry(area, press);
    return entry ? entry->text : nullptr;
}

void releaseMacroArgs(unsigned area, bool press) {
    if (ArgStoreEntry* entry = findEntry(area, press)) entry->flags = 0;
}
