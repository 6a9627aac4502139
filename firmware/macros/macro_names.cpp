/*
 * Translates between macro names and numbers, using the name table in external memory, and cuts a
 * name out of a command line. Names are numbered from 1 in table order. To run a macro by name,
 * CmdRunMacro calls formatMacroNameString to separate the name and then convertStringtoIndexMacro
 * to resolve it.
 */
#include "macro_names.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "firmware/resources/ext_mem.h"
#include "firmware/serial/transmit.h"

namespace {

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The leading decimal digits of `text`, held at INT_MAX when they say more.
int decimalValue(const char* text) {
    long value = 0;
    for (; isDigit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

} // namespace

int convertStringtoIndexMacro(const char* text, int* number) {
    // A number is accepted without a look at the macro table, so the caller has to find out
    // whether that macro exists.
    if (isDigit(text[0])) {
        *number = decimalValue(text);
        return 1;
    }
    if (!extMemValid()) {
        txNotify(":Macro external memory record not found\r");
        return 0;
    }
    const unsigned count = extMacroCount();
    if (count == 0) {
        txNotify(":No macros loaded\r");
        return 0;
    }
    const char* name = extMacroName(1);
    if (!name) return 0; // a table without names
    // "/" gives number 0, which CmdPowerOnMacro takes as no macro.
    if (text[0] == '/') {
        *number = 0;
        return 1;
    }
    if (!std::isalpha(static_cast<unsigned char>(text[0])) && text[0] != '_') {
        txNotify(":Macro name has improper form\r");
        return 0;
    }
    // The names lie end to end: walk them once rather than look each up from the start.
    for (unsigned k = 1; k <= count && name; ++k, name = extNextMacroLine(name)) {
        if (std::strcmp(name, text) == 0) {
            *number = static_cast<int>(k);
            return 1;
        }
    }
    txNotify(":Macro name not found\r");
    return 0;
}

const char* convertIndextoStringMacro(int number) {
    if (!extMemValid()) {
        txNotify(":Macro external memory record not found");
        return nullptr;
    }
    const unsigned count = extMacroCount();
    if (count == 0) {
        txNotify(":No macros loaded");
        return nullptr;
    }
    // The lower bound is tested first, so a negative number never reaches the unsigned cast, where
    // it would become huge.
    const char* name = number >= 1 && static_cast<unsigned>(number) <= count
                           ? extMacroName(static_cast<unsigned>(number))
                           : nullptr;
    if (!name) txNotify(":Macro index not found");
    return name;
}

int formatMacroNameString(const char** text, char* name, size_t size) {
    // "blink:fast 3" gives the name "blink" and leaves *text at ":fast 3"; "blink 3" leaves it at
    // "3". A name too long for the buffer is cut, but *text still moves past all of it.
    const char* from = *text;
    while (isWhiteSpace(*from))
        ++from;
    const char* colon = std::strchr(from, ':');
    const char* end = from;
    if (!colon) {
        while (*end && !isWhiteSpace(*end))
            ++end;
    } else {
        end = colon;
    }
    size_t length = static_cast<size_t>(end - from);
    if (size > 0) {
        if (length > size - 1) length = size - 1;
        std::memcpy(name, from, length);
        name[length] = 0;
    }
    // The colon stays with the rest, where it opens a start label.
    *text = colon ? colon : (*end ? end + 1 : end);
    return colon ? 1 : 0;
}
