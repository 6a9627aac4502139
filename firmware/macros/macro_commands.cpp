/*
 * Parses the host's text commands around macros and turns them into engine calls, changes to
 * variables or saved settings. The handlers return 0 for a line they refuse, and otherwise 1 or
 * the result of the macro they ran. CmdRunMacro resolves a number or a name and hands the rest of
 * the line to processMacro, through runWithRest where a start label may follow. The set, push and
 * pop commands work on iMem, mString and memoryString, while the demo and power-on commands change
 * eepromData and then call ZQ_EEPROM_Save.
 */
#include "macro_commands.h"

#include <cstdio>
#include <cstring>

#include "firmware/common/settings_record.h"
#include "firmware/common/text_utils.h"
#include "firmware/config/settings.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/macros/macro_names.h"
#include "firmware/macros/macro_variables.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/serial/transmit.h"

namespace {

constexpr unsigned char BINARY_RUN_MACRO = 0x82;
constexpr char QUOTE = '"';
constexpr size_t PUSH_LIMIT = MACRO_STRING_SIZE; // the longest push leaves 80 characters
constexpr uint8_t MARKER_OFF = 0xFF;
constexpr int NO_POWER_ON_MACRO = 255; // stored as 0, like 0 itself
constexpr char DEMO_KEYWORD[] = "*DEMOMAC";
constexpr char POWER_ON_KEYWORD[] = "*PONMAC";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isWhiteSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* skipBlanks(const char* p) {
    while (isBlank(*p))
        ++p;
    return p;
}

// The variable a command names, or nullptr for a number outside 0..9.
char* stringVariable(int v) {
    return v >= 0 && v < MACRO_VARIABLES ? mString[v] : nullptr;
}

// The rest of a run-macro line after the macro: a colon right there opens the start label (its
// first word, cut to the label's length), and the arguments follow it; otherwise all of it is
// arguments.
unsigned runWithRest(int number, const char* rest) {
    // ":loop 3 4" gives the label ":loop" and the arguments "3 4"; " 3 4" gives the arguments
    // alone.
    if (*rest != ':') return processMacro(number, skipBlanks(rest), nullptr);
    char label[MACRO_LABEL_CHARS + 1];
    size_t length = 0;
    const char* p = rest;
    // The scan goes on past a full label, so that its surplus characters do not turn up among the
    // arguments.
    for (; *p && !isWhiteSpace(*p); ++p)
        if (length < MACRO_LABEL_CHARS) label[length++] = *p;
    label[length] = 0;
    return processMacro(number, skipBlanks(p), label);
}

// A word of a settings command after its keyword, into `word`; false when there is none.
bool wordAfter(const char* line, size_t keyword, char* word, size_t size, const char** rest) {
    const char* p = line + keyword;
    while (isWhiteSpace(*p))
        ++p;
    size_t length = 0;
    // A word longer than the buffer is cut, but the scan still moves behind the whole of it.
    for (; *p && !isWhiteSpace(*p); ++p)
        if (length + 1 < size) word[length++] = *p;
    word[length] = 0;
    *rest = p;
    return length > 0;
}

void cutTail(char* text, int count) {
    // Count 2 turns "abcde" into "abc"; a negative count, or one above the length, empties the
    // text.
    const size_t length = std::strlen(text);
    if (count >= 0 && static_cast<size_t>(count) <= length)
        text[length - static_cast<size_t>(count)] = 0;
    else
        text[0] = 0;
}

} // namespace

unsigned CmdRunMacro(char* line) {
    if (static_cast<unsigned char>(line[0]) == BINARY_RUN_MACRO) {
        if (line[1] != 'M') return 0;
        // The number is a single byte, read as unsigned so that 128 to 255 cannot turn negative.
        // This form carries no arguments and no label.
        return processMacro(static_cast<unsigned char>(line[2]), nullptr, nullptr);
    }
    if (line[0] != 'm') return 0;
    int number = 0;
    // %d skips white space itself, so "m", two spaces and "5" would scan too. The extra test sends
    // a line whose space is not directly followed by a digit to the name path, where
    // convertStringtoIndexMacro also accepts digits.
    if (std::sscanf(line, RUN_MACRO_FORMAT, &number) == 1 && (line[1] != ' ' || isDigit(line[2]))) {
        const char* rest = line + 1;
        // sscanf does not tell where the number ended, so the end is found again: "m12:go x"
        // leaves rest at ":go x".
        while (*rest && !isDigit(*rest))
            ++rest;
        while (isDigit(*rest))
            ++rest;
        return runWithRest(number, rest);
    }
    if (line[1] != ' ' || isDigit(line[2])) return 0;
    const char* text = line + 1;
    const char* word = text;
    while (isWhiteSpace(*word))
        ++word;
    if (!*word) return 0; // "m" and white space only: no name
    char name[MACRO_LINE_SIZE];
    const int atColon = formatMacroNameString(&text, name, sizeof name);
    if (!convertStringtoIndexMacro(name, &number)) return 0;
    // After a colon, text stands on it, as runWithRest expects; without one, text is already past
    // the name and holds only arguments.
    return atColon ? runWithRest(number, text) : processMacro(number, skipBlanks(text), nullptr);
}

unsigned CmdSetInteger(char* line) {
    int v = 0, value = 0;
    if (std::sscanf(line, SET_INTEGER_FORMAT, &v, &value) != 2) return 0;
    if (v < 0 || v >= MACRO_VARIABLES) return 0;
    iMem[v] = value;
    return 1;
}

unsigned CmdSetString(char* line) {
    int v = 0;
    if (std::sscanf(line, SET_STRING_FORMAT, &v) != 1) return 0;
    char* variable = stringVariable(v);
    const char* open = std::strchr(line, QUOTE);
    if (!variable || !open) return 0;
    const char* text = open + 1;
    const char* close = std::strchr(text, QUOTE);
    // Without a closing quote the text runs to the end of the line. An empty text is refused and
    // leaves the variable as it was.
    size_t length = close ? static_cast<size_t>(close - text) : std::strlen(text);
    if (length == 0) return 0;
    if (length > MACRO_STRING_SIZE - 1) length = MACRO_STRING_SIZE - 1;
    std::memcpy(variable, text, length);
    variable[length] = 0;
    return 1;
}

unsigned CmdPush(char* line) {
    int v = 0;
    char* target = memoryString;
    if (std::sscanf(line, PUSH_VARIABLE_FORMAT, &v) == 1) {
        target = stringVariable(v);
        if (!target) return 0;
    }
    char* rest = nullptr;
    const char* text = escstr(line, QUOTE, &rest);
    if (!text) return 0;
    size_t limit = PUSH_LIMIT;
    const char* after = skipBlanks(rest);
    if (*after) {
        int given = 0;
        if (std::sscanf(after, "%d", &given) != 1 || given < 0) return 1; // nothing appended
        if (static_cast<size_t>(given) < limit) limit = static_cast<size_t>(given);
    }
    // The limit counts the NUL, and a given one can only lower it. With 5 characters stored and
    // limit 10, adding 4 passes (9 < 10) but adding 5 does not. A push that does not fit appends
    // nothing and still returns 1.
    const size_t have = std::strlen(target), adding = std::strlen(text);
    if (have + adding < limit) std::memcpy(target + have, text, adding + 1);
    return 1;
}

unsigned CmdPop(char* line) {
    int first = 0, second = 0;
    switch (std::sscanf(line, POP_FORMAT, &first, &second)) {
    case 1: cutTail(memoryString, first); return 1;
    case 2: {
        char* variable = stringVariable(first);
        if (!variable) return 0;
        cutTail(variable, second);
        return 1;
    }
    default: return 0;
    }
}

unsigned CmdMacroDebug(char* line) {
    int value = 0;
    if (std::sscanf(line, MACRO_DEBUG_FORMAT, &value) != 1) return 0;
    macroVerbose = static_cast<uint8_t>(value);
    return 1;
}

unsigned CmdMacroNote(char* line) {
    int mode = 0;
    // Without a number the scan fails, and the current mode is only reported.
    if (std::sscanf(line, MACRO_NOTE_FORMAT, &mode) == 1) macroNotify = static_cast<uint8_t>(mode);
    static constexpr const char* MODES[] = {"off", "start", "end", "both"};
    // A mode outside 0..3 sends no notifications; it is reported as the number it is.
    if (macroNotify < 4)
        pout("%s\r", MODES[macroNotify]);
    else
        pout("%d\r", macroNotify);
    return 1;
}

unsigned CmdDemoMacro(char* line) {
    char word[MACRO_LINE_SIZE];
    const char* rest = nullptr;
    if (!wordAfter(line, sizeof DEMO_KEYWORD - 1, word, sizeof word, &rest)) {
        pout("%d\r", eepromData.demoMac);
        return 1;
    }
    int number = 0;
    // The setting is touched only after both lookups succeed, so an unknown name leaves the old
    // demo macro in place.
    if (!convertStringtoIndexMacro(word, &number) || !ZQ_GetMacro(number)) return 0;
    eepromData.demoMac = static_cast<uint8_t>(number);
    ZQ_EEPROM_Save();
    return 1;
}

unsigned CmdPowerOnMacro(char* line) {
    char word[MACRO_LINE_SIZE];
    const char* rest = nullptr;
    if (!wordAfter(line, sizeof POWER_ON_KEYWORD - 1, word, sizeof word, &rest)) {
        pout("%d\r", eepromData.PONMAC);
        return 1;
    }
    int number = 0;
    if (!convertStringtoIndexMacro(word, &number)) return 0;
    // Clearing the macro also sets bannerOff to MARKER_OFF, while choosing one leaves bannerOff
    // alone. The banner number is applied afterwards, so "*PONMAC 0 1" ends with MARKER_ON.
    if (number == 0 || number == NO_POWER_ON_MACRO) {
        eepromData.PONMAC = 0;
        eepromData.bannerOff = MARKER_OFF;
    } else {
        if (!ZQ_GetMacro(number)) return 0;
        eepromData.PONMAC = static_cast<uint8_t>(number);
    }
    int banner = 0;
    const bool twoNumbers = std::sscanf(rest, "%d", &banner) == 1;
    if (twoNumbers && banner == 1) eepromData.bannerOff = MARKER_ON;
    ZQ_EEPROM_Save();
    // The stored number is echoed only when a banner number was given, whatever its value.
    if (twoNumbers) pout("%d\r", eepromData.PONMAC);
    return 1;
}
