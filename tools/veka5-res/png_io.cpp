/*
 * Decodes PNG files to RGBA pixels and encodes them again, with the coded bytes held in memory on
 * libpng's side of the work. Reading takes two guarded steps, header then pixels, and pixel memory
 * is allocated between them, once the size has passed the limits. A libpng error jumps to the
 * setjmp last set on the shared PngFailure, so each step sets its own and returns a status that
 * becomes an InputError. Buffers belong to the callers of these steps, because jumping past a C++
 * object with a destructor is undefined.
 */
#include "tools/veka5-res/png_io.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <string>

#include "tools/common/png_failure.h"
#include "tools/veka5-res/file_io.h"
#include "tools/veka5-res/input_error.h"

namespace veka5res {

namespace {

constexpr uint32_t MAX_SIDE = 65535; // the bitmap record's 16-bit sizes

struct MemoryReader {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    // `at` stays within the size, so the subtraction cannot wrap. png_error does not return, so
    // the copy runs only when all `length` bytes are there.
    if (reader->bytes->size() - reader->at < length) png_error(png, "the file ends early");
    std::memcpy(out, reader->bytes->data() + reader->at, length);
    reader->at += length;
}

struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStruct() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

struct Growing {
    std::vector<uint8_t> bytes;
};

void writeToMemory(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Growing*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + length);
}

// Memory needs no flushing, but with a null callback libpng would fall back on its stdio flush.
void flushMemory(png_structp) {}

enum class HeaderCheck { Fine, TooWide, TooLarge, Failed };

// Reads the header and sets up the conversion to 8-bit RGBA; the sizes come back in `picture`.
HeaderCheck readHeader(ReadStruct& in, PngFailure& failure, MemoryReader& reader, RgbaPicture& picture,
                       uint64_t maxPixelBytes) {
    if (setjmp(failure.jump)) return HeaderCheck::Failed;
    png_set_read_fn(in.png, &reader, readFromMemory);
    png_read_info(in.png, in.info);
    picture.width = png_get_image_width(in.png, in.info);
    picture.height = png_get_image_height(in.png, in.info);
    if (picture.width > MAX_SIDE || picture.height > MAX_SIDE) return HeaderCheck::TooWide;
    // Counting in 64 bits keeps the product from wrapping: 65535 x 65535 at 2 bytes is 8589672450.
    // A picture of 1000 x 600 counts as 1200000 bytes.
    if (uint64_t{picture.width} * picture.height * 2 > maxPixelBytes) return HeaderCheck::TooLarge;
    const int colourType = png_get_color_type(in.png, in.info);
    // 16-bit samples shrink to 8 bits and samples of 1, 2 or 4 bits get a byte each; the palette
    // and grey steps then widen to three channels.
    png_set_scale_16(in.png);
    png_set_packing(in.png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(in.png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_expand_gray_1_2_4_to_8(in.png);
        png_set_gray_to_rgb(in.png);
    }
    // A transparency chunk becomes real alpha; only a picture with neither that nor an alpha
    // channel gets an opaque fourth byte.
    if (png_get_valid(in.png, in.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(in.png);
    else if (!(colourType & PNG_COLOR_MASK_ALPHA))
        png_set_add_alpha(in.png, 0xFF, PNG_FILLER_AFTER);
    // Must come before png_read_update_info. The number of passes it returns is not needed, since
    // png_read_image makes them all itself.
    png_set_interlace_handling(in.png);
    png_read_update_info(in.png, in.info);
    // The row size now includes the conversions, so this proves the 4 bytes a pixel on which
    // readPng bases its buffer and row pointers.
    if (png_get_rowbytes(in.png, in.info) != size_t{picture.width} * 4) {
        failure.message = "unsupported pixel layout";
        return HeaderCheck::Failed;
    }
    return HeaderCheck::Fine;
}

bool readPixels(ReadStruct& in, PngFailure& failure, std::vector<png_bytep>& rows) {
    if (setjmp(failure.jump)) return false;
    png_read_image(in.png, rows.data());
    // Reads on to the end chunk, so a file cut off after its last pixel row still fails.
    png_read_end(in.png, nullptr);
    return true;
}

bool writeRows(WriteStruct& out, PngFailure& failure, Growing& sink, const RgbaPicture& picture, bool alpha,
               std::vector<uint8_t>& row) {
    if (setjmp(failure.jump)) return false;
    png_set_write_fn(out.png, &sink, writeToMemory, flushMemory);
    png_set_IHDR(out.png, out.info, picture.width, picture.height, 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out.png, out.info);
    const size_t channels = alpha ? 4 : 3;
    for (uint32_t y = 0; y < picture.height; ++y) {
        const uint8_t* from = picture.rgba.data() + size_t{y} * picture.width * 4;
        for (uint32_t x = 0; x < picture.width; ++x)
            std::memcpy(&row[x * channels], from + 4 * x, channels);
        png_write_row(out.png, row.data());
    }
    png_write_end(out.png, out.info);
    return true;
}

} // namespace

RgbaPicture readPng(const std::filesystem::path& path, uint64_t maxPixelBytes) {
    const std::vector<uint8_t> bytes = readFileBytes(path);
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        throw InputError(shown(path) + ": not a PNG file");

    // Declared before the libpng struct, which keeps a pointer to it, so that it is destroyed
    // after it.
    PngFailure failure;
    ReadStruct in;
    in.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (in.png) in.info = png_create_info_struct(in.png);
    if (!in.png || !in.info) throw InputError(shown(path) + ": out of memory");
    // Both reading steps fetch their bytes through this reader, so it must stay in place until the
    // pixels are read.
    MemoryReader reader{&bytes};
    RgbaPicture picture;
    switch (readHeader(in, failure, reader, picture, maxPixelBytes)) {
    case HeaderCheck::Failed: throw InputError(shown(path) + ": unreadable PNG: " + failure.message);
    case HeaderCheck::TooWide:
        throw InputError(shown(path) + ": " + std::to_string(picture.width) + "x" +
                         std::to_string(picture.height) +
                         " pixels; a bitmap is at most 65535 pixels wide and high");
    case HeaderCheck::TooLarge:
        throw InputError(shown(path) + ": " + std::to_string(picture.width) + "x" +
                         std::to_string(picture.height) + " pixels do not fit in the image");
    case HeaderCheck::Fine: break;
    }
    picture.rgba.resize(size_t{picture.width} * picture.height * 4);
    std::vector<png_bytep> rows(picture.height);
    for (uint32_t y = 0; y < picture.height; ++y)
        rows[y] = picture.rgba.data() + size_t{y} * picture.width * 4;
    if (!readPixels(in, failure, rows))
        throw InputError(shown(path) + ": unreadable PNG: " + failure.message);
    return picture;
}

void writePng(const std::filesystem::path& path, const RgbaPicture& picture, bool alpha) {
    PngFailure failure;
    WriteStruct out;
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (out.png) out.info = png_create_info_struct(out.png);
    if (!out.png || !out.info) throw InputError(shown(path) + ": out of memory");
    Growing sink;
    std::vector<uint8_t> row(size_t{picture.width} * 4);
    if (!writeRows(out, failure, sink, picture, alpha, row))
        throw InputError(shown(path) + ": cannot write PNG: " + failure.message);
    // Reached only with a complete PNG in `sink`; a failed encoding throws before the file is
    // touched.
    writeFileBytes(path, sink.bytes);
}

} // namespace veka5res
