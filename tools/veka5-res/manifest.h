// The build manifest (TOML): the bitmaps, macros and user fonts of an image, in record order, with
// the place each entry was written so that errors can point at it. Paths are relative to the
// manifest's folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/veka5-res/colour.h"
#include "tools/veka5-res/stored_font.h"

namespace veka5res {

enum class Store { Plain, Compressed, Transparent };
enum class FontFormat { TrueType, Bdf };

// An entry of the manifest: where it was written and how messages name it ("bitmap 3").
struct EntryPlace {
    std::string file;
    long line = 0;
    std::string label;
    // "file:line: label", the start of every message about the entry.
    std::string prefix() const;
};

struct BitmapSource {
    EntryPlace place;
    std::filesystem::path file;
    Store store = Store::Plain;
    Rgb key{0xFF, 0x00, 0xFF};
};

struct MacroSource {
    EntryPlace place;
    std::filesystem::path file;
    std::string name; // empty: none
};

struct FontSource {
    EntryPlace place;
    std::string name;
    std::filesystem::path file;
    FontFormat format = FontFormat::TrueType;
    int height = 0; // TrueType only
    std::vector<CodeRange> ranges;
};

struct Manifest {
    std::vector<BitmapSource> bitmaps;
    std::vector<MacroSource> macros;
    std::vector<FontSource> fonts;
};

Manifest readManifest(const std::filesystem::path& path);
// The same from text; `path` names the manifest in messages and anchors relative paths.
Manifest parseManifest(std::string_view text, const std::filesystem::path& path);

} // namespace veka5res
