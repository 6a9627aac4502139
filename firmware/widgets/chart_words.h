// The words of the chart and level-bar command lines: numbers and colour words separated by blanks.
#pragma once

#include <cstdint>

#include "firmware/gui/gui.h"

// A cursor over the words after the keyword (the line's first word). Works in place.
class CommandWords {
  public:
    explicit CommandWords(char* line);
    // The next word as a number (leading digits with an optional sign, as atoi reads them, held
    // within 32 bits); false when no word is left.
    bool number(int32_t& value);
    // The next word as a colour word of exactly 3 or 6 hexadecimal digits, as a library colour;
    // false when no word is left or the word is not a colour.
    bool color(GUI_COLOR& value);
    // True when a further word follows.
    bool more() const { return rest != nullptr && *rest != '\0'; }

  private:
    char* next();
    char* rest;
};

// The low 8 bits, as the table operations take chart, bar, pen and step numbers.
inline uint8_t lowByte(int32_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}
