// For every row of the dispatch table, a line that the row accepts: the keyword of an exact or
// prefix row, the leading characters of a family with two numbers after them, and for a scan row
// its format with every field filled as long as a command line allows (signed numbers of up to
// ten digits, words of their full width). Shared by the dispatch benchmark and its unit test.
#pragma once

#include <cstddef>
#include <string>

#include "firmware/core/command_table.h"

namespace command_lines {

constexpr size_t LONGEST_LINE = 127;

inline bool isFormatBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The format with each numeric field written with at most `digits` digits.
inline std::string fillFormat(const char* format, size_t digits) {
    std::string line;
    bool afterField = false;
    for (const char* f = format; *f;) {
        if (isFormatBlank(*f)) {
            line += ' ';
            while (isFormatBlank(*f))
                ++f;
            afterField = false;
            continue;
        }
        if (*f != '%') {
            line += *f++;
            afterField = false;
            continue;
        }
        ++f;
        bool suppressed = *f == '*';
        if (suppressed) ++f;
        size_t width = 0;
        while (*f >= '0' && *f <= '9')
            width = width * 10 + static_cast<size_t>(*f++ - '0');
        if (*f == 'l') ++f;
        char conversion = *f++;
        if (conversion == 'n') continue;
        // Numbers and words skip blanks before them, so two fields in a row need one between.
        if (afterField && conversion != 'c') line += ' ';
        switch (conversion) {
        case 'd':
        case 'i': line += '-'; [[fallthrough]];
        case 'u': line += std::string("1234567890").substr(0, digits); break;
        case 'x': line += std::string("fedcba98").substr(0, digits < 8 ? digits : 8); break;
        case 's': line += std::string(width ? width : 9, 'w'); break;
        case 'c': line += 'c'; break;
        }
        afterField = true;
    }
    return line;
}

inline std::string lineFor(const CommandRow& row) {
    switch (row.kind) {
    case TestKind::Scan:
        for (size_t digits = 10;; --digits) {
            std::string line = fillFormat(row.text, digits);
            if (line.size() <= LONGEST_LINE || digits == 1) return line;
        }
    case TestKind::Leading:
        if (row.text[0] == '\x82') return std::string(row.text) + "M\x01"; // binary run-macro
        return std::string(row.text) + " 12 34";
    case TestKind::Exact:
    case TestKind::Prefix:
    case TestKind::Custom: break;
    }
    return row.text;
}

} // namespace command_lines
