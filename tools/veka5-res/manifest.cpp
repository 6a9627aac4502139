/*
 * Turns manifest text into a checked list of bitmaps, macros and fonts, stopping with an
 * InputError at the first problem. parseManifest hands the text to a Reader, which parses the
 * TOML, checks the top-level keys, then converts the tables one kind at a time and checks the
 * totals last. Each entry carries an EntryPlace made before its fields are read, and messages
 * about the entry take their label from it. The files that entries name are not opened here; their
 * paths are joined to the manifest's folder.
 */
#include "tools/veka5-res/manifest.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <toml++/toml.h>

#include "firmware/resources/image_format.h"
#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/input_error.h"

namespace veka5res {

namespace {

constexpr uint64_t MAX_MANIFEST_BYTES = 16 << 20;
constexpr size_t MAX_MACRO_NAME = 31;
constexpr size_t MAX_FONT_NAME = 9; // what the font command reads
constexpr int64_t MAX_FONT_HEIGHT = 480;
constexpr size_t MAX_RECORDS = 65535; // the header's 16-bit count, record 0 included
constexpr uint32_t MAX_CODES = 65535; // the firmware counts a font's glyphs in 16 bits

// Holds what stays the same for one manifest: the path as shown in messages and the folder that
// relative file names start from.
class Reader {
  public:
    Reader(const std::filesystem::path& path) : shownPath_(shown(path)), folder_(path.parent_path()) {}

    Manifest read(std::string_view text) {
        toml::table root;
        try {
            root = toml::parse(text, shownPath_);
        } catch (const toml::parse_error& e) {
            fail(e.source().begin.line, std::string(e.description()));
        }
        // This check comes before the tables are read because forEachTable takes it as given that
        // each list item is a table.
        for (auto&& [key, node] : root) {
            const std::string name(key.str());
            if (name != "bitmap" && name != "macro" && name != "font")
                fail(key.source().begin.line,
                     "unknown key \"" + name + "\"; use [[bitmap]], [[macro]] or [[font]]");
            if (!node.is_array_of_tables())
                fail(node.source().begin.line,
                     name + " must be a list of tables, each written [[" + name + "]]");
        }
        Manifest manifest;
        // Kinds are read in this fixed order, whatever their order in the file, so an error in a
        // bitmap is reported before one in a font that stands above it.
        forEachTable(root, "bitmap", [&](const toml::table& t, EntryPlace place) {
            manifest.bitmaps.push_back(bitmap(t, std::move(place)));
        });
        forEachTable(root, "macro", [&](const toml::table& t, EntryPlace place) {
            // The new macro is built before push_back adds it, so `earlier` holds just the ones
            // before it and a name cannot clash with itself.
            manifest.macros.push_back(macro(t, std::move(place), manifest.macros));
        });
        forEachTable(root, "font", [&](const toml::table& t, EntryPlace place) {
            manifest.fonts.push_back(font(t, std::move(place), manifest.fonts));
        });
        checkCounts(manifest);
        return manifest;
    }

  private:
    [[noreturn]] void fail(long line, const std::string& what) const {
        throw InputError(fileLine(shownPath_, line) + ": " + what, true);
    }
    // Points at the value's own line, which can lie below the entry's; a missing key has no node,
    // so those cases use place.line with the other overload.
    [[noreturn]] void fail(const toml::node& node, const EntryPlace& place, const std::string& what) const {
        fail(node.source().begin.line, place.label + ": " + what);
    }

    // Calls `each` in file order with a label counted from 1 for each kind, such as "bitmap 2". A
    // kind absent from the manifest is no error.
    template <typename Each> void forEachTable(const toml::table& root, const char* kind, Each each) {
        const toml::array* list = root[kind].as_array();
        if (!list) return;
        unsigned number = 0;
        for (const toml::node& node : *list) {
            const toml::table& table = *node.as_table();
            std::string what = kind;
            what += ' ';
            what += std::to_string(++number);
            each(table, EntryPlace{shownPath_, table.source().begin.line, what});
        }
    }

    // Refuses a misspelt key instead of ignoring it, so callers must list each key they read.
    void onlyKeys(const toml::table& table, const EntryPlace& place,
                  std::initializer_list<std::string_view> keys) {
        for (auto&& [key, node] : table) {
            if (std::find(keys.begin(), keys.end(), key.str()) != keys.end()) continue;
            std::string known;
            // Three keys read "file, store or key", two read "file or name".
            for (size_t i = 0; i < keys.size(); ++i)
                known += (i == 0 ? "" : i + 1 == keys.size() ? " or " : ", ") + std::string(keys.begin()[i]);
            fail(key.source().begin.line,
                 place.label + ": unknown key \"" + std::string(key.str()) + "\"; use " + known);
        }
    }

    const toml::node* optional(const toml::table& table, std::string_view key) { return table.get(key); }

    std::string text(const toml::node& node, const EntryPlace& place, std::string_view key) {
        if (!node.is_string()) fail(node, place, std::string(key) + " must be a text in double quotes");
        return node.as_string()->get();
    }

    std::filesystem::path file(const toml::table& table, const EntryPlace& place) {
        const toml::node* node = optional(table, "file");
        if (!node) fail(place.line, place.label + ": file is missing");
        const std::string name = text(*node, place, "file");
        if (name.empty()) fail(*node, place, "file is empty");
        // An absolute name replaces the folder, as the path operator / does; whether the file
        // exists is not tested.
        return folder_ / name;
    }

    // Names are plain printable ASCII without blanks.
    static bool unfitForName(char c) {
        const auto u = static_cast<unsigned char>(c);
        // UTF-8 bytes of other letters are 0x80 or more, so they are refused along with blanks,
        // control characters and DEL.
        return u <= 0x20 || u >= 0x7F;
    }

    BitmapSource bitmap(const toml::table& table, EntryPlace place) {
        onlyKeys(table, place, {"file", "store", "key"});
        BitmapSource entry{place, file(table, place)};
        if (const toml::node* node = optional(table, "store")) {
            const std::string store = text(*node, place, "store");
            if (store == "plain")
                entry.store = Store::Plain;
            else if (store == "compressed")
                entry.store = Store::Compressed;
            else if (store == "transparent")
                entry.store = Store::Transparent;
            else
                fail(*node, place,
                     "unknown store \"" + store + "\"; use \"plain\", \"compressed\" or \"transparent\"");
        }
        // `store` is read first because the key depends on it, so the two may stand in either
        // order in the table.
        if (const toml::node* node = optional(table, "key")) {
            if (entry.store != Store::Transparent)
                fail(*node, place, "key is only for store = \"transparent\"");
            const std::string key = text(*node, place, "key");
            uint32_t value = 0;
            const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value, 16);
            // The length alone is not enough: "0x12AB" has six characters, but parsing stops at
            // the "x" and `end` falls short. In turn, "FF" parses well and is refused by its
            // length.
            if (key.size() != 6 || error != std::errc{} || end != key.data() + key.size())
                fail(*node, place, "key \"" + key + "\" must be six hexadecimal digits RRGGBB");
            entry.key = rgbOf(value);
        }
        return entry;
    }

    MacroSource macro(const toml::table& table, EntryPlace place, const std::vector<MacroSource>& earlier) {
        onlyKeys(table, place, {"file", "name"});
        MacroSource entry{place, file(table, place)};
        if (const toml::node* node = optional(table, "name")) {
            const std::string name = text(*node, place, "name");
            // The controller finds a macro by a name that starts with a letter or "_" and ends at
            // a blank or a colon; any other name could never be called.
            if (name.empty()) fail(*node, place, "name is empty; leave it out for a macro without a name");
            if (name.size() > MAX_MACRO_NAME)
                fail(*node, place,
                     "name \"" + name + "\" is " + std::to_string(name.size()) + " characters; at most 31");
            if (std::any_of(name.begin(), name.end(), unfitForName))
                fail(*node, place, "name \"" + name + "\" must be printable characters without blanks");
            if (!std::isalpha(static_cast<unsigned char>(name[0])) && name[0] != '_')
                fail(*node, place, "name \"" + name + "\" must start with a letter or \"_\"");
            if (name.find(':') != std::string::npos)
                fail(*node, place, "name \"" + name + "\" must not hold a colon");
            // The comparison is exact, so names that differ in case count as two.
            for (const MacroSource& other : earlier)
                if (other.name == name)
                    fail(*node, place,
                         "name \"" + name + "\" is already " + other.place.label + "'s (line " +
                             std::to_string(other.place.line) + ")");
            entry.name = name;
        }
        return entry;
    }

    // The name is checked before the file and the file before the height, because the file's
    // extension decides whether a height is required or refused.
    FontSource font(const toml::table& table, EntryPlace place, const std::vector<FontSource>& earlier) {
        onlyKeys(table, place, {"name", "file", "height", "ranges"});
        FontSource entry{place};
        const toml::node* nameNode = optional(table, "name");
        if (!nameNode) fail(place.line, place.label + ": name is missing");
        entry.name = text(*nameNode, place, "name");
        if (entry.name.empty() || entry.name.size() > MAX_FONT_NAME)
            fail(*nameNode, place, "name \"" + entry.name + "\" must be 1 to 9 characters");
        if (std::any_of(entry.name.begin(), entry.name.end(), unfitForName))
            fail(*nameNode, place, "name \"" + entry.name + "\" must be printable characters without blanks");
        for (const FontSource& other : earlier)
            if (other.name == entry.name)
                fail(*nameNode, place,
                     "name \"" + entry.name + "\" is already " + other.place.label + "'s (line " +
                         std::to_string(other.place.line) + ")");

        entry.file = file(table, place);
        std::string extension = entry.file.extension().string();
        // ".TTF" counts as ".ttf". The lambda takes unsigned char because tolower is undefined for
        // negative values other than EOF.
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".ttf" || extension == ".otf")
            entry.format = FontFormat::TrueType;
        else if (extension == ".bdf")
            entry.format = FontFormat::Bdf;
        else
            fail(*table.get("file"), place,
                 "file \"" + entry.file.filename().string() +
                     "\" is neither TrueType/OpenType (.ttf, .otf) nor BDF (.bdf)");

        const toml::node* height = optional(table, "height");
        if (entry.format == FontFormat::Bdf && height)
            fail(*height, place, "height is not used for a BDF font, whose size is its own");
        if (entry.format == FontFormat::TrueType) {
            if (!height) fail(place.line, place.label + ": height is missing; give the pixel height");
            // The type test comes first because as_integer is null for other types, so 12.0 or
            // "12" is refused before its value is read.
            if (!height->is_integer() || height->as_integer()->get() < 1 ||
                height->as_integer()->get() > MAX_FONT_HEIGHT)
                fail(*height, place, "height must be a whole number of pixels from 1 to 480");
            entry.height = static_cast<int>(height->as_integer()->get());
        }

        // Without ranges, a font gets the 95 codes of printable ASCII, 0x20 to 0x7E.
        if (const toml::node* ranges = optional(table, "ranges"))
            entry.ranges = codeRanges(*ranges, place);
        else
            entry.ranges = {{0x20, 0x7E}};
        return entry;
    }

    // Reads one code, decimal or with a 0x prefix, ignoring spaces around it: " 0x41 " gives 65
    // and "010" gives 10. `code` may have changed even when the result is false.
    static bool parseCode(std::string_view text, uint32_t& code) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        int base = 10;
        // A bare "0x" stays decimal and fails, since parsing stops after the 0.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            base = 16;
        }
        if (text.empty()) return false;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code, base);
        // The end test refuses trailing characters such as those in "12ab"; numbers too big for 32
        // bits come back as an error, and smaller ones above 0xFFFF fail the last test.
        return error == std::errc{} && end == text.data() + text.size() && code <= 0xFFFF;
    }

    std::vector<CodeRange> codeRanges(const toml::node& node, const EntryPlace& place) {
        const toml::array* list = node.as_array();
        if (!list) fail(node, place, "ranges must be a list such as [\"0x20-0x7E\", \"0xA0\"]");
        if (list->empty()) fail(node, place, "ranges is empty");
        std::vector<CodeRange> ranges;
        for (const toml::node& item : *list) {
            uint32_t first = 0, last = 0;
            if (const auto* number = item.as_integer()) {
                if (number->get() < 0 || number->get() > 0xFFFF)
                    fail(item, place, "ranges: codes go from 0 to 0xFFFF");
                first = last = static_cast<uint32_t>(number->get());
            } else if (const auto* range = item.as_string()) {
                const std::string& t = range->get();
                const size_t dash = t.find('-');
                // A single code is parsed into both ends. In "-5" the part before the dash is
                // empty, so parseCode refuses it.
                const bool good = dash == std::string::npos
                                      ? parseCode(t, first) && parseCode(t, last)
                                      : parseCode(std::string_view(t).substr(0, dash), first) &&
                                            parseCode(std::string_view(t).substr(dash + 1), last);
                if (!good)
                    fail(item, place,
                         "ranges: \"" + t +
                             "\" is not a code (0 to 0xFFFF) or a range such as \"0x20-0x7E\"");
                if (last < first) fail(item, place, "ranges: \"" + t + "\" ends before it starts");
            } else {
                fail(item, place, "ranges: each item is a text such as \"0x20-0x7E\" or \"0x41\"");
            }
            // Two ranges overlap when each starts no later than the other ends: 0x7E-0xA0 after
            // 0x20-0x7E shares 0x7E, the code the message names, while 0x7F-0xA0 passes.
            for (const CodeRange& other : ranges)
                if (first <= other.last && other.first <= last)
                    fail(item, place,
                         "ranges: codes " + hex(std::max<uint32_t>(first, other.first)) +
                             " and on are in two ranges");
            ranges.push_back({static_cast<uint16_t>(first), static_cast<uint16_t>(last)});
        }
        // As no code is in two ranges, the sum counts distinct codes, and just the full set 0 to
        // 0xFFFF, 65536 codes, goes over the limit.
        uint32_t codes = 0;
        for (const CodeRange& range : ranges)
            codes += range.last - range.first + 1u;
        if (codes > MAX_CODES)
            fail(node, place, "ranges hold " + std::to_string(codes) + " codes; at most 65535");
        return ranges;
    }

    // Pads to two digits and lets longer codes run on: 7 gives "0x07", 0x20AC gives "0x20AC".
    static std::string hex(uint32_t code) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%02X", code);
        return text;
    }

    // Runs after all entries are read, so an error within an entry is reported before an excess of
    // entries.
    void checkCounts(const Manifest& manifest) {
        if (manifest.macros.size() > image_format::MAX_MACROS) {
            const EntryPlace& place = manifest.macros[image_format::MAX_MACROS].place;
            fail(place.line, place.label + ": the macro table holds at most 255 macros");
        }
        const size_t records = 1 + manifest.bitmaps.size() + manifest.fonts.size();
        if (records > MAX_RECORDS) {
            const size_t first = MAX_RECORDS - 1; // the first entry that would be record 65535
            // Fonts are numbered after the bitmaps: with 65000 bitmaps, entry 65534 is fonts[534].
            const EntryPlace& place = first < manifest.bitmaps.size()
                                          ? manifest.bitmaps[first].place
                                          : manifest.fonts[first - manifest.bitmaps.size()].place;
            fail(place.line,
                 place.label + ": an image holds at most 65535 records, the macro table included");
        }
    }

    std::string shownPath_;
    std::filesystem::path folder_;
};

} // namespace

// Gives, for instance, "res.toml:12: bitmap 2", the start of a message about the entry.
std::string EntryPlace::prefix() const {
    return fileLine(file, line) + ": " + label;
}

// `path` is not read: it supplies the name in messages and the folder for relative files.
Manifest parseManifest(std::string_view text, const std::filesystem::path& path) {
    return Reader(path).read(text);
}

Manifest readManifest(const std::filesystem::path& path) {
    return parseManifest(readFileText(path, MAX_MANIFEST_BYTES), path);
}

} // namespace veka5res
