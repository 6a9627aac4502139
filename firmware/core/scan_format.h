// Scan formats of the command table. A format is checked and compiled into a short list of steps
// when the table is built; `fieldsConverted` then follows the steps over a line the way sscanf
// follows the format and counts the fields it would convert, converting none. Formats are limited
// to the directives the commands use (blanks, plain characters, %d %u %x with an optional l, %Ns,
// %c, %n and the * suppression); any other directive stops the compilation of the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace scan_format {

// A format as a template argument, so that each one gets its own compiled steps and typed sscanf.
template <size_t N> struct Format {
    char text[N];
    consteval Format(const char (&s)[N]) {
        for (size_t i = 0; i < N; ++i)
            text[i] = s[i];
    }
};

// Never defined: a format that reaches it while the table is built stops the compilation.
void unsupportedFormat();

constexpr bool isBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool isDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr size_t MAX_WORD = 15; // longest %Ns word a format may ask for

enum class Op : uint8_t {
    End,
    Literal, // exactly this character, blanks not skipped
    Blanks,  // any amount of white space, none included
    Decimal, // %d %u %ld %lu: blanks, a sign, decimal digits
    Hex,     // %x %lx: blanks, a sign, an optional 0x, hexadecimal digits
    Word,    // %Ns: blanks, then up to N characters that are not blanks (N = 0: no limit)
    Char,    // %c: any one character
};

struct Step {
    Op op = Op::End;
    char value = 0;       // Literal: the character; Word: its width
    bool counted = false; // a field counted in sscanf's result (not under *)
};

// One step per format character at most, and the end.
template <size_t N> struct Steps {
    Step step[N + 1] = {};
    size_t fields = 0;
};

template <size_t N> consteval Steps<N> compile(const char (&f)[N]) {
    Steps<N> out;
    size_t n = 0;
    for (size_t i = 0; f[i];) {
        if (isBlank(f[i])) {
            while (isBlank(f[i]))
                ++i;
            out.step[n++] = {Op::Blanks, 0, false};
            continue;
        }
        if (f[i] != '%') {
            out.step[n++] = {Op::Literal, f[i++], false};
            continue;
        }
        ++i;
        bool suppressed = f[i] == '*';
        if (suppressed) ++i;
        size_t width = 0;
        bool hasWidth = isDecimalDigit(f[i]);
        while (isDecimalDigit(f[i]))
            width = width * 10 + static_cast<size_t>(f[i++] - '0');
        bool wide = f[i] == 'l';
        if (wide) ++i;
        Step step{Op::End, 0, !suppressed};
        switch (f[i++]) {
        case 'd':
        case 'u': step.op = Op::Decimal; break;
        case 'x': step.op = Op::Hex; break;
        case 's':
            // An unbounded word could overrun the caller's buffer.
            if (wide || (!suppressed && (width == 0 || width > MAX_WORD))) unsupportedFormat();
            step = {Op::Word, static_cast<char>(width), !suppressed};
            hasWidth = false;
            break;
        case 'c':
            if (wide || width > 1) unsupportedFormat();
            step.op = Op::Char;
            hasWidth = false;
            break;
        case 'n':
            if (suppressed || hasWidth) unsupportedFormat();
            continue;                 // reads nothing and counts nothing
        default: unsupportedFormat(); // %i, %%, %[, other lengths: not modelled
        }
        if (hasWidth) unsupportedFormat(); // a width on a number is not modelled
        out.step[n++] = step;
        if (step.counted) ++out.fields;
    }
    out.step[n] = {Op::End, 0, false};
    return out;
}

template <auto F> inline constexpr auto STEPS = compile(F.text);

// Characters before the first blank or directive: a line must open with exactly these.
template <size_t N> consteval size_t openingLength(const char (&f)[N]) {
    size_t n = 0;
    while (f[n] && !isBlank(f[n]) && f[n] != '%')
        ++n;
    return n;
}

// What `fieldsConverted` returns when the answer depends on the C library: a "0x" with no
// hexadecimal digit after it, where a hexadecimal field is read.
constexpr int UNDECIDED = -1;

// The number of fields sscanf with the format converts on the line (0 where it returns EOF), or
// UNDECIDED.
int fieldsConverted(const Step* steps, const char* line);

// ---- Plain sscanf with a format, every field landing in scratch storage of its own type: the
// fallback for an undecided line and the reference the tests hold `fieldsConverted` against.

enum class Arg : uint8_t { Int, Unsigned, Long, UnsignedLong, Word, Char, Position };

constexpr size_t MAX_ARGUMENTS = 16;

struct Arguments {
    Arg arg[MAX_ARGUMENTS] = {};
    size_t count = 0;
};

template <size_t N> consteval Arguments argumentsOf(const char (&f)[N]) {
    Arguments out;
    for (size_t i = 0; f[i]; ++i) {
        if (f[i] != '%') continue;
        ++i;
        bool suppressed = f[i] == '*';
        if (suppressed) ++i;
        while (isDecimalDigit(f[i]))
            ++i;
        bool wide = f[i] == 'l';
        if (wide) ++i;
        Arg arg = Arg::Int;
        switch (f[i]) {
        case 'd': arg = wide ? Arg::Long : Arg::Int; break;
        case 'u':
        case 'x': arg = wide ? Arg::UnsignedLong : Arg::Unsigned; break;
        case 's': arg = Arg::Word; break;
        case 'c': arg = Arg::Char; break;
        case 'n': arg = Arg::Position; break;
        default: unsupportedFormat();
        }
        if (suppressed) continue;
        if (out.count == MAX_ARGUMENTS) unsupportedFormat();
        out.arg[out.count++] = arg;
    }
    return out;
}

union Scratch {
    int i;
    unsigned u;
    long l;
    unsigned long ul;
    char word[MAX_WORD + 1];
};

template <Arg A> auto pointerTo(Scratch& field) {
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

template <auto F> int sscanfFields(const char* line) {
    static constexpr Arguments ARGS = argumentsOf(F.text);
    Scratch fields[ARGS.count > 0 ? ARGS.count : 1];
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return std::sscanf(line, F.text, pointerTo<ARGS.arg[I]>(fields[I])...);
    }
    (std::make_index_sequence<ARGS.count>{});
}

} // namespace scan_format
