/*
 * Cuts, decodes and splits command text inside the caller's own buffer, and copies stored text
 * into a form fit for the host. `escstr` and `strtokr` return pointers into that buffer and keep
 * no state between calls; the caller goes on from `*rest`. The buffer must therefore be writable
 * and outlive the results.
 */
#include "text_utils.h"

namespace {

bool isWhiteSpace(char c) {
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Escaped hexadecimal digits are taken as they come; a non-digit still gives some nibble.
unsigned escapeNibble(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return static_cast<unsigned char>(c) & 0x0Fu;
}

char* endOf(char* text) {
    while (*text)
        ++text;
    return text;
}

} // namespace

// Scans for the first `//` outside quotes, then walks back from it: `a / // b` is cut to `a`.
int killTrailingComment(char* line) {
    if (!line) return 0;
    bool quoted = false;
    for (char* p = line; *p; ++p) {
        if (*p == '"') {
            if (p == line || p[-1] != '\\') quoted = !quoted;
        } else if (!quoted && p[0] == '/' && p[1] == '/') {
            // The blanks and slashes in front belong to the comment too.
            while (p > line && (isWhiteSpace(p[-1]) || p[-1] == '/'))
                --p;
            *p = 0;
            break;
        }
    }
    // Only emptiness is tested, so a line of blanks without a comment still returns 1.
    return line[0] != 0;
}

char* escstr(char* text, char quote, char** rest) {
    char* read = nullptr;
    // A NUL `quote` counts as not found, because the search ends at the terminator.
    if (text && quote) {
        for (char* p = text; *p; ++p) {
            if (*p == quote) {
                read = p + 1;
                break;
            }
        }
    }
    if (!read) {
        if (rest) *rest = text ? endOf(text) : nullptr;
        return nullptr;
    }
    // Decoding never writes more than it has read, so the text after the quote stays intact.
    char* write = text;
    while (*read && *read != quote) {
        char c = *read++;
        if (c != '\\') {
            *write++ = c;
            continue;
        }
        c = *read;
        if (!c) break; // a lone backslash at the end stands for nothing
        ++read;
        switch (c) {
        case 'n': *write++ = '\n'; break;
        case 'r': *write++ = '\r'; break;
        case 'x':
        case 'X': {
            unsigned value = 0;
            int digits = 0;
            // `\x41` gives 4 * 16 + 1 = 65, the letter A. If the text ends after one digit, that
            // digit alone is the value; if it ends at once, nothing is written.
            for (; digits < 2 && *read; ++digits)
                value = value * 16 + escapeNibble(*read++);
            if (digits > 0) *write++ = static_cast<char>(value);
            break;
        }
        default: *write++ = c; break;
        }
    }
    if (*read == quote) ++read;
    *write = 0;
    if (rest) *rest = read;
    return text;
}

char* strtokr(char* text, char delimiter, char** rest) {
    if (!text || !*text) {
        if (rest) *rest = nullptr;
        return nullptr;
    }
    char* p = text;
    // With a comma as delimiter, `,,a,,b` gives the token `,,a` and leaves `*rest` at `b`.
    while (*p == delimiter)
        ++p; // leading delimiters stay part of the token
    while (*p && *p != delimiter)
        ++p;
    char* after = nullptr;
    // After `a,` the rest is an empty text, not nullptr; the next call on it returns nullptr.
    if (*p) {
        *p++ = 0;
        while (*p == delimiter)
            ++p;
        after = p;
    }
    if (rest) *rest = after;
    return text;
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // The negative result lets callers tell a bad character from the digit 0, which `atoh` does
    // not.
    return -1;
}

uint8_t atoh(char c) {
    int value = hexDigitValue(c);
    return static_cast<uint8_t>(value < 0 ? 0 : value);
}

uint8_t oneCapHexToBin(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
    return 0xFF;
}

size_t hostSafeText(char* out, size_t room, const char* text, size_t maxChars) {
    if (room == 0) return 0;
    size_t n = 0;
    // The count is tested before the character is read, so a field filled to `maxChars` needs no
    // terminator.
    for (size_t i = 0; i < maxChars && text[i]; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        const bool flowControl = c == 0x11 || c == 0x13;
        // Using `>=` keeps one byte for the NUL: an empty buffer of 5 just takes a four-character
        // escape, one of 4 does not.
        if (n + (flowControl ? 4 : 1) >= room) break;
        if (flowControl) {
            out[n++] = '\\';
            out[n++] = 'x';
            out[n++] = '1';
            out[n++] = c == 0x11 ? '1' : '3';
        } else {
            out[n++] = text[i];
        }
    }
    out[n] = '\0';
    return n;
}
