// The built-in fonts the firmware carries: which free face each one is drawn from, how, and at
// what height.
#pragma once

#include <span>

namespace fontgen {

enum class Depth { One, Four }; // bits a pixel: 1 (hard edges) or 4 (anti-aliased)

struct FontRecipe {
    const char* symbol;   // the firmware's name of the font record
    const char* fileStem; // the generated file, firmware/graphics/fonts/<fileStem>.cpp
    const char* face;     // the face file, relative to the font root
    Depth depth;
    bool monospaced;
    int height; // line distance = cell height in pixels
};

// Where Debian installs the faces the table names.
inline constexpr const char* DEFAULT_FONT_ROOT = "/usr/share/fonts/truetype";

// Every built-in font, in the order the generated header declares them.
std::span<const FontRecipe> builtinFonts();

} // namespace fontgen
