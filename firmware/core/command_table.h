// The interpreter's dispatch table: one ordered list of (test, handler) rows. The first row whose
// test accepts a line runs it, so the order of the rows decides between commands that could both
// match. Scan rows are decided by sscanf with their format. In front of it, the format's literal
// opening (its length worked out at compile time) is compared and the rest of the format walked
// over the line without converting anything, which spares the call to every line that could not
// convert enough fields; no outcome changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

using CommandHandler = unsigned (*)(char* line);

enum class TestKind : uint8_t {
    Exact,   // the whole line equals the keyword
    Prefix,  // the first `count` characters equal the keyword's
    Scan,    // sscanf with the format converts exactly `count` fields
    Leading, // the first `count` characters are the given ones (families sharing a letter)
    Custom,  // a test of its own
};

struct CommandRow {
    uint8_t index; // row of the keyword index, 1..144
    TestKind kind;
    uint8_t count;         // Prefix, Leading: characters compared; Scan: fields to convert
    uint8_t literalLength; // Scan: characters of the format before its first blank or '%'
    char second;           // the line's second character when the test fixes it, else 0
    const char* text;      // keyword, leading characters, scan format; its first character is the
                           // one every line the row accepts opens with (Custom rows too)
    int (*scanFields)(const char* line);  // Scan: what plain sscanf with the format returns
    bool (*customTest)(const char* line); // Custom
    CommandHandler handler;
};

// The table itself, in dispatch order.
const CommandRow* commandTableBegin();
const CommandRow* commandTableEnd();

// The first row that accepts the line; nullptr when none does (the line is not recognised).
const CommandRow* matchCommand(const char* line);
bool rowMatches(const CommandRow& row, const char* line);
// Follows a scan row's format over the line the way sscanf does, without converting anything;
// false only when sscanf would convert fewer fields than the row needs.
bool scanGateOpen(const CommandRow& row, const char* line);

namespace command_scan {

// A scan format as a template argument, so that each format gets its own typed sscanf call.
template <size_t N> struct Format {
    char text[N];
    consteval Format(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

constexpr bool isFormatBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

// Never defined: a row or format that reaches it while the table is built stops the compilation.
void invalidCommandRow();

enum class Arg : uint8_t { Int, Unsigned, Long, UnsignedLong, Char, Word, Position };

constexpr size_t MAX_FIELDS = 16;
constexpr size_t MAX_WORD = 15; // longest %Ns word a format may ask for

struct Layout {
    Arg args[MAX_FIELDS] = {};
    size_t arguments = 0; // pointers sscanf takes
    size_t fields = 0;    // conversions counted in its result (not %n, not %*)
};

consteval Layout layoutOf(const char* f) {
    Layout layout;
    for (size_t i = 0; f[i]; ++i) {
        if (f[i] != '%') continue;
        ++i;
        if (f[i] == '%') continue;
        bool suppressed = f[i] == '*';
        if (suppressed) ++i;
        size_t width = 0;
        while (isDecimalDigit(f[i]))
            width = width * 10 + static_cast<size_t>(f[i++] - '0');
        bool wide = f[i] == 'l';
        if (wide) ++i;
        Arg arg = Arg::Int;
        switch (f[i]) {
        case 'd':
        case 'i': arg = wide ? Arg::Long : Arg::Int; break;
        case 'u':
        case 'x': arg = wide ? Arg::UnsignedLong : Arg::Unsigned; break;
        case 's':
            // An unbounded word could overrun the scratch buffer.
            if (!suppressed && (width == 0 || width > MAX_WORD || wide)) invalidCommandRow();
            arg = Arg::Word;
            break;
        case 'c':
            if (width > 1 || wide) invalidCommandRow();
            arg = Arg::Char;
            break;
        case 'n': arg = Arg::Position; break;
        default: invalidCommandRow();
        }
        if (suppressed) continue;
        if (layout.arguments == MAX_FIELDS) invalidCommandRow();
        layout.args[layout.arguments++] = arg;
        if (arg != Arg::Position) ++layout.fields;
    }
    return layout;
}

// Characters before the first blank or '%': sscanf must find exactly these at the line's start.
consteval size_t literalLengthOf(const char* f) {
    size_t n = 0;
    while (f[n] && !isFormatBlank(f[n]) && f[n] != '%')
        ++n;
    return n;
}

union ScratchField {
    int i;
    unsigned u;
    long l;
    unsigned long ul;
    char word[MAX_WORD + 1];
};

template <Arg A> auto fieldPointer(ScratchField& field) {
    if constexpr (A == Arg::Int || A == Arg::Position)
        return &field.i;
    else if constexpr (A == Arg::Unsigned)
        return &field.u;
    else if constexpr (A == Arg::Long)
        return &field.l;
    else if constexpr (A == Arg::UnsignedLong)
        return &field.ul;
    else
        return field.word;
}

// Plain sscanf with the format, every field landing in scratch storage of its own type.
template <Format F> int scanFieldCount(const char* line) {
    static constexpr Layout LAYOUT = layoutOf(F.text);
    ScratchField fields[LAYOUT.arguments > 0 ? LAYOUT.arguments : 1];
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return std::sscanf(line, F.text, fieldPointer<LAYOUT.args[I]>(fields[I])...);
    }
    (std::make_index_sequence<LAYOUT.arguments>{});
}

} // namespace command_scan
