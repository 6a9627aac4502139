/*
 * Turns an image's size and font names into warning texts, and collects such names from the
 * firmware's memory. The checks read no image themselves, so they work alike on names from a
 * loaded image or from elsewhere.
 */
#include "tools/veka5-res/image_warnings.h"

#include <iterator>

#include "builtin_font_names.h"

#include "firmware/graphics/font_table.h"
#include "firmware/resources/ext_mem.h"

namespace veka5res {

namespace {

// A name absent from this list would let a hidden user font pass without a warning.
static_assert(std::size(BUILTIN_FONT_NAMES) == FONT_TABLE_ROWS,
              "every row of the font table, read at configure time");

// Font lookup tries the built-in names first, the aliases after "dummy" among them.
bool builtInName(const std::string& name) {
    for (const char* builtIn : BUILTIN_FONT_NAMES)
        if (name == builtIn) return true;
    return false;
}

} // namespace

std::vector<std::string> imageWarnings(uint64_t imageBytes, const std::vector<std::string>& fontNames) {
    std::vector<std::string> warnings;
    // An image of exactly 4194304 bytes still fits and gives no warning.
    if (imageBytes > STANDARD_FLASH_BYTES)
        warnings.push_back("the image is " + std::to_string(imageBytes) +
                           " bytes, more than the standard Data " +
                           "Flash holds (4 MiB, 4194304 bytes): the controller loads it from the SD card, " +
                           "or from a larger Data Flash");
    for (const std::string& name : fontNames)
        if (builtInName(name))
            warnings.push_back("user font '" + name + "' is hidden by the built-in font of that name: \"f " +
                               name + "\" selects the built-in one");
    return warnings;
}

std::vector<std::string> loadedFontNames() {
    std::vector<std::string> names;
    // Starting from -1 asks for the first user font; a negative index ends the walk.
    for (int i = extNextUserFont(-1); i >= 0; i = extNextUserFont(i)) {
        const char* name;
        const uint8_t* data;
        uint32_t bytes;
        // `name` is read only after success, and copied into the vector's own string.
        if (extUserFont(static_cast<unsigned>(i), name, data, bytes)) names.emplace_back(name);
    }
    return names;
}

} // namespace veka5res
