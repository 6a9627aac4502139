/*
 * Converts between raw bytes and the quoted TEXT of scenario scripts. One function reads a TEXT
 * from the front of a view and steps the view past it; the other writes bytes in the same notation
 * for messages. The reader must know each escape that the writer produces, or the text would not
 * read back as the same bytes.
 */
#include "quoted_text.h"

#include <cstdio>

namespace sim::scenario {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool unquote(std::string_view& in, std::string& out, std::string& problem) {
    if (in.empty() || in[0] != '"') {
        problem = "TEXT must be in double quotes";
        return false;
    }
    // Text and position are kept in locals until the closing quote is found, so a failure changes
    // neither `in` nor `out`.
    std::string text;
    size_t i = 1;
    for (;;) {
        if (i >= in.size()) {
            problem = "unterminated TEXT";
            return false;
        }
        char c = in[i++];
        if (c == '"') break;
        if (c != '\\') {
            text += c;
            continue;
        }
        if (i >= in.size()) {
            problem = "unterminated TEXT";
            return false;
        }
        char e = in[i++];
        switch (e) {
        case 'r': text += '\r'; break;
        case 'n': text += '\n'; break;
        case 't': text += '\t'; break;
        // Takes no further digits: \012 is a zero byte followed by the characters 1 and 2.
        case '0': text += '\0'; break;
        case '\\': text += '\\'; break;
        case '"': text += '"'; break;
        case 'x': {
            // A digit missing at the end of the input counts as a bad one.
            int hi = i < in.size() ? hexDigit(in[i]) : -1;
            int lo = i + 1 < in.size() ? hexDigit(in[i + 1]) : -1;
            if (hi < 0 || lo < 0) {
                problem = "bad escape \\x" + std::string(in.substr(i, 2)) + " (\\x takes two hex digits)";
                return false;
            }
            // \x41 gives 4 * 16 + 1 = 65, the letter A.
            text += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default: problem = std::string("bad escape \\") + e; return false;
        }
    }
    in.remove_prefix(i);
    out = std::move(text);
    return true;
}

std::string quote(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default: {
            // char may be signed; without the cast, byte 0xE9 could turn negative and print as
            // more than two digits.
            unsigned char u = static_cast<unsigned char>(c);
            if (u >= 0x20 && u < 0x7F) {
                out += c;
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02X", u);
                out += hex;
            }
        }
        }
    }
    out += '"';
    return out;
}

} // namespace sim::scenario
