// UTF-8 decoding that accepts only the shortest forms of characters up to 0x10FFFF, no surrogates.
#include "firmware/gui/text_utf8.h"

namespace {

bool continuation(const char* p, const char* end) {
    return (!end || p < end) && (static_cast<uint8_t>(*p) & 0xC0) == 0x80;
}

} // namespace

uint16_t decodeUtf8(const char*& p, const char* end) {
    const uint8_t lead = static_cast<uint8_t>(*p++);
    if (lead < 0x80) return lead;
    int more;
    uint32_t code;
    uint8_t low = 0x80, high = 0xBF; // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        code = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;  // shorter forms exist
        if (lead == 0xED) high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        code = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F; // above 0x10FFFF
    } else {
        return TEXT_REPLACEMENT; // a stray continuation byte, or a lead that is never valid
    }
    for (int i = 0; i < more; ++i) {
        if (!continuation(p, end)) return TEXT_REPLACEMENT;
        const uint8_t byte = static_cast<uint8_t>(*p);
        if (i == 0 && (byte < low || byte > high)) return TEXT_REPLACEMENT;
        code = code << 6 | (byte & 0x3F);
        ++p;
    }
    return code > 0xFFFF ? TEXT_REPLACEMENT : static_cast<uint16_t>(code);
}

uint16_t TextCursor::next() {
    if (atEnd()) return 0;
    if (!utf8) return static_cast<uint8_t>(*p++);
    return decodeUtf8(p, end);
}

TextCursor skipCharacters(TextCursor cursor, int64_t count) {
    for (int64_t i = 0; i < count && !cursor.atEnd(); ++i)
        cursor.next();
    return cursor;
}
