/*
 * Turns a manifest into image contents and then into the image's bytes. Macros, bitmaps and fonts
 * are converted in that order, and after each one a running size is raised, which stops at the
 * entry that overflows the controller's memory and also limits what a later plain bitmap or font
 * may take. Errors thrown inside a conversion gain the manifest entry's place on their way out.
 */
#include "tools/veka5-res/image_builder.h"

#include "firmware/resources/ext_mem.h"
#include "tools/veka5-res/bdf_font.h"
#include "tools/veka5-res/bitmap_convert.h"
#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/input_error.h"
#include "tools/veka5-res/macro_file.h"
#include "tools/veka5-res/png_io.h"
#include "tools/veka5-res/stored_font.h"
#include "tools/veka5-res/truetype_font.h"

namespace veka5res {

namespace {

// A compressed picture may take far fewer bytes than its pixels; this bounds what is decoded.
constexpr uint64_t MAX_COMPRESSED_PIXEL_BYTES = 4 * uint64_t{ExtMemSize};

// Runs `step` for one manifest entry; messages that do not say where they come from get the
// entry's place in front.
template <typename Step> auto forEntry(const EntryPlace& place, Step step) {
    try {
        return step();
    } catch (const InputError& e) {
        if (e.located()) throw;
        // The true marks the message as located, so a further handler passes it on unchanged.
        throw InputError(place.prefix() + ": " + e.what(), true);
    }
}

class Growth {
  public:
    explicit Growth(uint64_t start) : size_(start) {}
    // Counts from the next aligned offset, where a record would start; the min keeps the
    // subtraction from wrapping once that offset passes ExtMemSize.
    uint64_t room() const { return ExtMemSize - std::min<uint64_t>(alignRecord(size_), ExtMemSize); }
    // Macros are added with aligned false, so they are counted without padding between them;
    // bitmaps and fonts start at an aligned offset.
    void add(uint64_t recordBytes, const EntryPlace& place, bool aligned = true) {
        size_ = (aligned ? alignRecord(size_) : size_) + recordBytes;
        if (size_ > ExtMemSize)
            throw InputError(place.prefix() + ": the image would grow to " + std::to_string(size_) +
                                 " bytes; the controller holds at most " + std::to_string(ExtMemSize) +
                                 " (0xB00000)",
                             true);
    }

  private:
    uint64_t size_;
};

StoredFont buildFont(const FontSource& entry, uint64_t room) {
    if (entry.format == FontFormat::Bdf) return buildBdfFont(entry.file, entry.ranges, room);
    return buildTrueTypeFont(entry.file, entry.height, entry.ranges, room);
}

} // namespace

ImageContents buildContents(const Manifest& manifest) {
    ImageContents contents;
    // The 1 is for record 0, which comes before the bitmaps; the directory and an empty macro
    // table take their space before any entry is added.
    Growth growth(directoryEnd(1 + manifest.bitmaps.size() + manifest.fonts.size()) + macroTableBytes({}));
    for (const MacroSource& entry : manifest.macros) {
        contents.macros.push_back(forEntry(entry.place, [&] {
            return MacroRecord{readMacroLines(entry.file), entry.name};
        }));
        growth.add(macroBytes(contents.macros.back()), entry.place, false);
    }

    contents.bitmaps.reserve(manifest.bitmaps.size());
    for (const BitmapSource& entry : manifest.bitmaps) {
        contents.bitmaps.push_back(forEntry(entry.place, [&] {
            // Compressed pixels may shrink, so their limit does not depend on the room left;
            // growth.add below checks the encoded size.
            const uint64_t limit =
                entry.store == Store::Compressed ? MAX_COMPRESSED_PIXEL_BYTES : growth.room();
            const RgbaPicture picture = readPng(entry.file, limit);
            try {
                return convertPicture(picture, entry.store, entry.key);
            } catch (const InputError& e) {
                // Adds the file, which convertPicture does not know; forEntry then puts the
                // entry's place in front.
                throw InputError(shown(entry.file) + ": " + e.what());
            }
        }));
        growth.add(bitmapRecordBytes(contents.bitmaps.back()), entry.place);
    }

    for (const FontSource& entry : manifest.fonts) {
        contents.fonts.push_back(forEntry(entry.place, [&] {
            return FontRecord{entry.name, storedFontBytes(buildFont(entry, growth.room()))};
        }));
        growth.add(fontRecordBytes(contents.fonts.back()), entry.place);
    }
    return contents;
}

std::vector<uint8_t> buildImage(const std::filesystem::path& manifestPath, ImageContents* contents) {
    ImageContents built = buildContents(readManifest(manifestPath));
    std::vector<uint8_t> image = writeImage(built);
    if (contents) *contents = std::move(built);
    return image;
}

} // namespace veka5res
