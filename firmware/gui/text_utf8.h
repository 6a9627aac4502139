// Reading characters out of text bytes, one byte each or decoded as UTF-8.
#pragma once

#include <cstdint>

// Stands for every byte sequence that is not valid UTF-8 and for characters above 0xFFFF, which
// no font can hold. It is drawn only by a font that has a glyph for it; otherwise skipped.
constexpr uint16_t TEXT_REPLACEMENT = 0xFFFD;

// A piece of text: from p up to the terminating zero or to `end`, whichever comes first.
struct TextCursor {
    const char* p;
    const char* end; // nullptr: up to the zero only
    bool utf8;

    bool atEnd() const { return (end && p >= end) || *p == 0; }
    // The next character, moving on past it; 0 at the end, where the cursor stays.
    uint16_t next();
};

// One UTF-8 character at p (which is not at the end), moving p past it. A broken sequence gives
// TEXT_REPLACEMENT and moves past its longest valid beginning, at least one byte, so that the
// next byte is read afresh.
uint16_t decodeUtf8(const char*& p, const char* end);

// The cursor moved on by up to `count` characters.
TextCursor skipCharacters(TextCursor cursor, int64_t count);
