/*
 * Walks a command line with strtokr, keeping only a pointer to what is left, and converts each
 * word as it is taken.
 */
#include "chart_words.h"

#include "firmware/common/text_utils.h"
#include "firmware/graphics/color_syntax.h"

CommandWords::CommandWords(char* line) : rest(nullptr) {
    strtokr(line, ' ', &rest);
}

char* CommandWords::next() {
    return rest ? strtokr(rest, ' ', &rest) : nullptr;
}

bool CommandWords::number(int32_t& value) {
    const char* word = next();
    if (!word) return false;
    const bool negative = *word == '-';
    if (*word == '-' || *word == '+') ++word;
    int64_t magnitude = 0;
    // Digits are no longer added once the magnitude exceeds INT32_MAX, so 64 bits cannot overflow:
    // 99999999999 stops at 9999999999 and is then held to 2147483647.
    for (; *word >= '0' && *word <= '9'; ++word)
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*word - '0');
    const int64_t v = negative ? -magnitude : magnitude;
    value = static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    return true;
}

bool CommandWords::color(GUI_COLOR& value) {
    const char* word = next();
    if (!word || atoRGB(word) < 0) return false;
    value = atoBGR(word);
    return true;
}
