#include "scan_format.h"

namespace scan_format {

namespace {

bool isHexDigit(char c) {
    return isDecimalDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

const char* skipBlanks(const char* s) {
    while (isBlank(*s))
        ++s;
    return s;
}

} // namespace

// sscanf stops at the first step that fails, whether the line has ended there (it then returns
// EOF when nothing was converted yet) or holds something else; either way the fields converted
// so far are the count. Numbers that overflow still count as converted.
int fieldsConverted(const Step* step, const char* s) {
    int converted = 0;
    for (;; ++step) {
        switch (step->op) {
        case Op::End: return converted;
        case Op::Blanks: s = skipBlanks(s); continue;
        case Op::Literal:
            if (*s != step->value) return converted;
            ++s;
            continue;
        case Op::Char:
            if (!*s) return converted;
            ++s;
            break;
        case Op::Word: {
            s = skipBlanks(s);
            if (!*s) return converted;
            const char* start = s;
            while (*s && !isBlank(*s) && (step->value == 0 || s - start < step->value))
                ++s;
            break;
        }
        case Op::Decimal:
            s = skipBlanks(s);
            if (*s == '+' || *s == '-') ++s;
            if (!isDecimalDigit(*s)) return converted;
            while (isDecimalDigit(*s))
                ++s;
            break;
        case Op::Hex:
            s = skipBlanks(s);
            if (*s == '+' || *s == '-') ++s;
            if (s[0] == '0' && (s[1] | 0x20) == 'x') {
                // Some libraries take a bare "0x" as the number 0, others as 0 and a stray "x".
                if (!isHexDigit(s[2])) return UNDECIDED;
                s += 2;
            }
            if (!isHexDigit(*s)) return converted;
            while (isHexDigit(*s))
                ++s;
            break;
        }
        if (step->counted) ++converted;
    }
}

} // namespace scan_format
