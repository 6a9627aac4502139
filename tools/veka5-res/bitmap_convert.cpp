/*
 * Turns RGBA pictures into bitmap records of 16-bit display indexes and back again. On the way in,
 * each pixel becomes an index, transparent ones take the key's index, and the chosen store decides
 * whether the list is written as little-endian pairs or run-length encoded. On the way out, the
 * indexes are read or decoded first and then widened to colours, with alpha taken from a
 * comparison with the key.
 */
#include "tools/veka5-res/bitmap_convert.h"

#include <cstdio>

#include "firmware/resources/image_format.h"
#include "tools/veka5-res/input_error.h"
#include "tools/veka5-res/run_length.h"

using namespace image_format;

namespace veka5res {

namespace {

constexpr uint8_t OPAQUE_FROM = 128;
constexpr uint32_t MAX_WIDTH = 32767; // BytesPerLine, 2 x XSize, is a 16-bit field

std::vector<uint8_t> littleEndian(const std::vector<uint16_t>& indexes) {
    std::vector<uint8_t> bytes(2 * indexes.size());
    for (size_t i = 0; i < indexes.size(); ++i)
        writeLe16(&bytes[2 * i], indexes[i]);
    return bytes;
}

std::string hex16(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

} // namespace

BitmapRecord convertPicture(const RgbaPicture& picture, Store store, Rgb key) {
    if (picture.width > MAX_WIDTH)
        throw InputError(std::to_string(picture.width) +
                         " pixels wide; a bitmap is at most 32767 pixels wide");
    BitmapRecord record;
    record.width = static_cast<uint16_t>(picture.width);
    record.height = static_cast<uint16_t>(picture.height);
    // The key is matched by index, not by 24-bit colour: FF00FF and FE00FF both narrow to 0xF81F,
    // so with either as key an opaque pixel of the other collides.
    const uint16_t keyIndex = rgbToIndex(key);
    std::vector<uint16_t> indexes(size_t{picture.width} * picture.height);
    for (size_t i = 0; i < indexes.size(); ++i) {
        const uint8_t* p = &picture.rgba[4 * i];
        indexes[i] = rgbToIndex({p[0], p[1], p[2]});
        if (store != Store::Transparent) continue;
        if (p[3] < OPAQUE_FROM) {
            indexes[i] = keyIndex;
        } else if (indexes[i] == keyIndex) {
            // Pixels run row by row, so in a picture 10 wide, i = 23 is reported as x 3, y 2.
            throw InputError("the opaque pixel at x " + std::to_string(i % picture.width) + ", y " +
                             std::to_string(i / picture.width) + " has the key's index " + hex16(keyIndex) +
                             " and would vanish; change the pixel or the key");
        }
    }
    switch (store) {
    case Store::Plain:
        record.type = RECORD_BITMAP;
        record.pixels = littleEndian(indexes);
        break;
    case Store::Compressed:
        record.type = RECORD_COMPRESSED_BITMAP;
        record.pixels = encodeRunLength(indexes);
        break;
    case Store::Transparent:
        record.type = RECORD_TRANSPARENT_BITMAP;
        record.key = keyIndex;
        record.pixels = littleEndian(indexes);
        break;
    }
    return record;
}

bool bitmapPicture(uint8_t type, uint16_t width, uint16_t height, uint16_t key,
                   std::span<const uint8_t> pixels, RgbaPicture& picture, std::string& error) {
    const size_t count = size_t{width} * height;
    std::vector<uint16_t> indexes;
    if (type == RECORD_COMPRESSED_BITMAP) {
        if (!decodeRunLength(pixels, count, indexes, error)) return false;
    } else {
        // Only a shortage is refused; bytes beyond 2 * count are ignored.
        if (pixels.size() < 2 * count) {
            error = "the pixels run past the image";
            return false;
        }
        indexes.resize(count);
        for (size_t i = 0; i < count; ++i)
            indexes[i] = readLe16(&pixels[2 * i]);
    }
    picture.width = width;
    picture.height = height;
    picture.rgba.resize(4 * count);
    for (size_t i = 0; i < count; ++i) {
        const Rgb colour = indexToRgb(indexes[i]);
        uint8_t* p = &picture.rgba[4 * i];
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
        // The test is on the index, so it finds the pixels convertPicture set to the key; for the
        // other types the key is ignored and alpha is 0xFF.
        p[3] = type == RECORD_TRANSPARENT_BITMAP && indexes[i] == key ? 0 : 0xFF;
    }
    return true;
}

} // namespace veka5res
