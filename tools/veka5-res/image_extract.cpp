/*
 * Writes the records of a resource image out as PNG, text and manifest files. The image is loaded
 * first, and one Extractor then walks the directory and the macros, reading through the firmware's
 * own accessors. The bitmap, font and macro handlers each check that their data fit, write a file,
 * raise a counter and append to the manifest text, which is written last. A failed check ends the
 * run with an InputError; files written before it stay in the folder.
 */
#include "tools/veka5-res/image_extract.h"

#include <cstdio>
#include <string>

#include "firmware/resources/ext_mem.h"
#include "firmware/resources/image_format.h"
#include "tools/veka5-res/bitmap_convert.h"
#include "tools/veka5-res/colour.h"
#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/image_loader.h"
#include "tools/veka5-res/input_error.h"
#include "tools/veka5-res/png_io.h"
#include "tools/veka5-res/stored_font.h"

using namespace image_format;

namespace veka5res {

namespace {

// Bounds the RGBA buffer: 64 << 20 is 67108864 pixels, or 256 MiB at 4 bytes each. A small
// compressed record could otherwise ask for far more than its own size.
constexpr uint64_t MAX_EXTRACTED_PIXELS = 64 << 20; // far beyond the 800 x 480 screen

std::string numbered(const char* stem, unsigned n, const char* extension) {
    char name[64];
    // %03u is a minimum width: record 7 gives bitmap007.png, record 1000 gives bitmap1000.png.
    std::snprintf(name, sizeof name, "%s%03u%s", stem, n, extension);
    return name;
}

std::string hexCode(unsigned code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X", code);
    return text;
}

// A TOML basic string.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // be taken for control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Holds the state of one extraction: the manifest text and the counters grow as run() passes over
// the records. run() does not reset the counters, so an object serves for a single run.
class Extractor {
  public:
    Extractor(const std::filesystem::path& image, const std::filesystem::path& folder)
        : image_(shown(image)), folder_(folder) {}

    void run(std::ostream& out) {
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        if (error) throw InputError(shown(folder_) + ": cannot create the folder: " + error.message());
        manifest_ =
            "# Rebuilds the bitmaps and macros of " + image_ +
            ":\n#   veka5-res build manifest.toml -o IMAGE\n" +
            "# The user fonts are described in fontNNN.txt; give them [[font]] tables of their own.\n";
        // Starts at 1 because record 0 is not extracted as a record; macros are numbered from 1 to
        // the count inclusive.
        for (unsigned i = 1; i < extRecordCount(); ++i)
            record(i);
        for (unsigned n = 1; n <= extMacroCount(); ++n)
            macro(n);
        writeFileText(folder_ / "manifest.toml", manifest_);
        out << image_ << ": " << bitmaps_ << (bitmaps_ == 1 ? " bitmap, " : " bitmaps, ") << macros_
            << (macros_ == 1 ? " macro, " : " macros, ") << fonts_ << (fonts_ == 1 ? " font" : " fonts")
            << " written to " << shown(folder_) << "\n";
    }

  private:
    [[noreturn]] void fail(const std::string& what) const { throw InputError(image_ + ": " + what); }

    void record(unsigned i) {
        const ExtDirEntry* entry = extEntry(i);
        if (!entry) fail("record " + std::to_string(i) + ": the directory runs past the image");
        switch (entry->type) {
        case RECORD_BITMAP:
        case RECORD_COMPRESSED_BITMAP:
        case RECORD_TRANSPARENT_BITMAP: bitmap(i, entry); break;
        case RECORD_USER_FONT: font(i, entry); break;
        default: break; // blank and unknown records hold nothing to extract
        }
    }

    void bitmap(unsigned i, const ExtDirEntry* entry) {
        ExtBitmapView view;
        const std::string label = "record " + std::to_string(i);
        if (!extBitmapView(entry, view)) fail(label + ": the bitmap record does not fit in the image");
        // Multiplied in 64 bits, as 65535 x 65535 does not fit a signed 32-bit int. The check
        // comes before bitmapPicture, which allocates 4 bytes per pixel.
        if (uint64_t{view.xSize} * view.ySize > MAX_EXTRACTED_PIXELS)
            fail(label + ": " + std::to_string(view.xSize) + "x" + std::to_string(view.ySize) +
                 " pixels are more than extract writes as a PNG");
        RgbaPicture picture;
        std::string error;
        if (!bitmapPicture(view.type, view.xSize, view.ySize, view.key, {view.pixels, view.pixelBytes},
                           picture, error))
            fail(label + ": " + error);
        // A zero width or height can pass the steps above as an empty picture, but PNG needs at
        // least one pixel each way.
        if (view.xSize == 0 || view.ySize == 0)
            fail(label + ": a bitmap of " + std::to_string(view.xSize) + "x" + std::to_string(view.ySize) +
                 " pixels cannot be a PNG");
        const std::string file = numbered("bitmap", i, ".png");
        writePng(folder_ / file, picture, view.type == RECORD_TRANSPARENT_BITMAP);
        ++bitmaps_;
        manifest_ += "\n[[bitmap]] # record " + std::to_string(i) + "\nfile = " + quoted(file) + "\n";
        // A plain bitmap gets no store line and relies on the manifest's default.
        if (view.type == RECORD_COMPRESSED_BITMAP) manifest_ += "store = \"compressed\"\n";
        if (view.type == RECORD_TRANSPARENT_BITMAP) {
            char key[8];
            // The widened colour narrows back to the same index when the manifest is built: 0xF81F
            // is written as FF00FF, which gives 0xF81F again.
            std::snprintf(key, sizeof key, "%06X", static_cast<unsigned>(valueOf(indexToRgb(view.key))));
            manifest_ += "store = \"transparent\"\nkey = \"" + std::string(key) + "\"\n";
        }
    }

    void font(unsigned i, const ExtDirEntry* entry) {
        const std::string label = "record " + std::to_string(i);
        const uint32_t at = extEntryData(entry);
        // The fixed part up to the name is checked before any field is read, and the name through
        // extText; a null from either means the record does not fit.
        const uint8_t* record = tryFixup(at) ? extBytes(at, FONT_RECORD_NAME_TEXT) : nullptr;
        const char* name = record ? extText(at + FONT_RECORD_NAME_TEXT) : nullptr;
        if (!name) fail(label + ": the user-font record does not fit in the image");
        // An offset into the image, not into the record.
        const uint32_t dataAt = readLe32(record + FONT_RECORD_DATA);
        // The data run to the record's end, or to the image's end when the record says otherwise.
        const uint64_t recordEnd = uint64_t{at} + extEntrySize(entry);
        // With at 1000 and size 500, data at 1040 end at 1500; data at 2000 lie past the record,
        // so the image's end is used instead.
        const uint64_t end =
            dataAt >= at && recordEnd >= dataAt && recordEnd <= extImageSize() ? recordEnd : extImageSize();
        // The comparison keeps end - dataAt from wrapping below zero.
        const uint8_t* data = dataAt <= end ? extBytes(dataAt, end - dataAt) : nullptr;
        StoredFontSummary summary;
        std::string error;
        if (!data) fail(label + ": the font's data lie outside the image");
        if (!readStoredFontSummary({data, static_cast<size_t>(end - dataAt)}, summary, error))
            fail(label + ": " + error);
        std::string text = "name = " + quoted(name) + "\nrecord = " + std::to_string(i) +
                           "\nysize = " + std::to_string(summary.ySize) +
                           "\nydist = " + std::to_string(summary.yDist) +
                           "\nbaseline = " + std::to_string(summary.baseline) +
                           "\nlheight = " + std::to_string(summary.lHeight) +
                           "\ncheight = " + std::to_string(summary.cHeight) + "\nranges = [";
        for (size_t r = 0; r < summary.ranges.size(); ++r) {
            const CodeRange& range = summary.ranges[r];
            text += r ? ", \"" : "\"";
            text += hexCode(range.first);
            // A range of one code is written alone, as "0xA0", the form a manifest's ranges
            // accept.
            if (range.last != range.first) {
                text += '-';
                text += hexCode(range.last);
            }
            text += "\"";
        }
        text +=
            "]\nglyphs = " + std::to_string(summary.glyphsPresent) + " # codes the font has a glyph for\n";
        const std::string file = numbered("font", i, ".txt");
        writeFileText(folder_ / file, text);
        ++fonts_;
        // Written as a comment, so the manifest rebuilds without the font until a [[font]] table
        // is added.
        manifest_ += "\n# [[font]] record " + std::to_string(i) + " " + quoted(name) + ": see " + file + "\n";
    }

    void macro(unsigned n) {
        const ExtMacroItem* item = ZQ_GetMacro(static_cast<int>(n));
        if (!item) fail("macro " + std::to_string(n) + ": its text lies outside the image");
        std::string text;
        for (unsigned k = 0; k < extMacroLineCount(item); ++k) {
            const char* line = extMacroLine(item, k);
            if (!line)
                fail("macro " + std::to_string(n) + ": line " + std::to_string(k + 1) +
                     " runs past the image");
            text += line;
            text += '\n';
        }
        const std::string file = numbered("macro", n, ".txt");
        writeFileText(folder_ / file, text);
        ++macros_;
        manifest_ += "\n[[macro]]\nfile = " + quoted(file) + "\n";
        const char* name = extMacroName(n);
        // A missing or empty name leaves the line out, as the name is optional.
        if (name && *name) manifest_ += "name = " + quoted(name) + "\n";
    }

    std::string image_;
    std::filesystem::path folder_;
    std::string manifest_;
    unsigned bitmaps_ = 0, macros_ = 0, fonts_ = 0;
};

} // namespace

void extractImage(const std::filesystem::path& image, const std::filesystem::path& folder,
                  std::ostream& out) {
    // Must come first: the Extractor keeps just the path for its messages and reads the loaded
    // image.
    loadImage(image);
    Extractor(image, folder).run(out);
}

} // namespace veka5res
