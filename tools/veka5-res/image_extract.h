// The "extract" command: an image's records back as files in a folder.
#pragma once

#include <filesystem>
#include <ostream>

namespace veka5res {

// bitmapNNN.png for each bitmap (NNN its record index; transparent ones as RGBA with the key
// pixels at alpha 0), macroNNN.txt for each macro (NNN its number; one line per macro line),
// fontNNN.txt describing each user font, and manifest.toml, which rebuilds the bitmaps and macros
// with their stores, keys and names. Reads the image as the controller does.
void extractImage(const std::filesystem::path& image, const std::filesystem::path& folder, std::ostream& out);

} // namespace veka5res
