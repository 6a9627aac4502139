#include "macro_variables.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "firmware/macros/macro_links.h"
#include "firmware/serial/serial_ports.h"

int32_t iMem[MACRO_VARIABLES];
char mString[MACRO_VARIABLES][MACRO_STRING_SIZE];
char memoryString[MACRO_STRING_SIZE];

namespace {

constexpr char REFERENCE = '`';
constexpr char BAUD_REFERENCE[] = "$BAUD0`";

uint32_t randomState = 0x2545F491; // xorshift32; any non-zero start

uint32_t nextRandom() {
    uint32_t x = randomState;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    randomState = x;
    return x;
}

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The replacement of the reference whose kind character is at `kind` (just after the
// backquote), into `value`. false when the kind is not a reference at all: the backquote and
// the kind character are then dropped.
bool referenceValue(const char* kind, char* value, size_t room) {
    value[0] = 0;
    switch (kind[0]) {
    case 'R': {
        int lo = 0, hi = 0;
        int32_t drawn = 0;
        if (std::sscanf(kind, "R%d:%d`", &lo, &hi) == 2 && macroRandom(lo, hi, drawn))
            std::snprintf(value, room, "%d", static_cast<int>(drawn));
        return true;
    }
    case 'M': std::snprintf(value, room, "%s", memoryString); return true;
    case 's':
        if (isDigit(kind[1])) std::snprintf(value, room, "%s", mString[kind[1] - '0']);
        return true;
    case 'i':
        if (isDigit(kind[1])) std::snprintf(value, room, "%d", static_cast<int>(iMem[kind[1] - '0']));
        return true;
    case 'L': {
        int n = 0;
        if (std::sscanf(kind, "L%d", &n) == 1) sliderValueText(n, value, room);
        return true;
    }
    case 'X':
    case 'Y':
        if (kind[1] != 'r' && kind[1] != 'a') return false;
        std::snprintf(value, room, "%d", static_cast<int>(touchCoordinate(kind[0], kind[1] == 'r')));
        return true;
    case '$':
        if (std::strncmp(kind, BAUD_REFERENCE, sizeof BAUD_REFERENCE - 1) != 0) return false;
        std::snprintf(value, room, "%d,%d", static_cast<int>(baudrate0 / 1000),
                      static_cast<int>(baudrate0 % 1000));
        return true;
    default: return false;
    }
}

} // namespace

bool macroRandom(int32_t lo, int32_t hi, int32_t& value) {
    if (hi < lo) return false;
    const int64_t span = int64_t{hi} - lo + 1;
    value = static_cast<int32_t>(lo + static_cast<int64_t>(nextRandom() % static_cast<uint64_t>(span)));
    return true;
}

void substString(char* out, size_t size, const char* text) {
    if (size == 0) return;
    size_t length = 0;
    const char* p = text;
    while (*p && length + 1 < size) {
        if (*p != REFERENCE) {
            out[length++] = *p++;
            continue;
        }
        const char* kind = p + 1;
        if (*kind == REFERENCE) {
            out[length++] = REFERENCE;
            p += 2;
            continue;
        }
        if (*kind == 0) break; // a backquote at the very end stands for nothing
        // Long enough for any value: a memory or string variable, two numbers of a slider.
        char value[MACRO_STRING_SIZE + 24];
        if (!referenceValue(kind, value, sizeof value)) {
            p += 2;
            continue;
        }
        const size_t valueLength = std::strlen(value);
        if (valueLength <= size - 1 - length) {
            std::memcpy(out + length, value, valueLength);
            length += valueLength;
        }
        const char* close = std::strchr(kind, REFERENCE);
        if (!close) break; // no closing backquote: the rest of the text goes with it
        p = close + 1;
    }
    out[length] = 0;
}
