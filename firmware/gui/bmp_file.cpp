// Windows BMP pictures (from a card, so every field is distrusted) and the screen as a 16-bit BMP.
//
// Taken: the 40-byte or longer information header; 1, 4, 8, 24 and 32 bits per pixel with no
// compression, 8 bits run-length (BI_RLE8) and 4 bits run-length (BI_RLE4); rows bottom-up or,
// with a negative height, top-down. Everything is checked before the first pixel is written, so
// a picture that is refused leaves the screen as it was.
#include "firmware/gui/bmp_file.h"

#include "firmware/gui/raster.h"

namespace {

constexpr uint32_t FILE_HEADER = 14;
constexpr uint32_t INFO_HEADER = 40;
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2;

uint32_t le16(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8;
}
// A BMP pixel's bytes are blue, green, red; the library's 0xBBGGRR keeps red lowest.
GUI_COLOR colorOfBgr(const uint8_t* p) {
    return static_cast<GUI_COLOR>(p[2] | p[1] << 8 | p[0] << 16);
}

uint32_t le32(const uint8_t* p) {
    return le16(p) | le16(p + 2) << 16;
}

// The parsed headers, all within the file.
struct Picture {
    const uint8_t* bytes;
    uint64_t size;
    int64_t width, height; // height > 0
    bool topDown;
    uint32_t bitsPerPixel, compression;
    const uint8_t* palette; // 4 bytes an entry: blue, green, red, unused
    uint32_t paletteEntries;
    uint64_t dataOffset;
};

bool parse(const uint8_t* bytes, uint64_t size, Picture& pic) {
    if (size < FILE_HEADER + INFO_HEADER) return false;
    if (bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint64_t infoSize = le32(bytes + 14);
    if (infoSize < INFO_HEADER || FILE_HEADER + infoSize > size) return false;
    const auto width = static_cast<int32_t>(le32(bytes + 18));
    const auto height = static_cast<int32_t>(le32(bytes + 22));
    if (width <= 0 || height == 0 || le16(bytes + 26) != 1) return false;
    pic.bytes = bytes;
    pic.size = size;
    pic.width = width;
    pic.topDown = height < 0;
    pic.height = height < 0 ? -int64_t{height} : int64_t{height};
    pic.bitsPerPixel = le16(bytes + 28);
    pic.compression = le32(bytes + 30);
    const uint32_t bpp = pic.bitsPerPixel;
    const bool formTaken =
        (pic.compression == BI_RGB && (bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32)) ||
        (pic.compression == BI_RLE8 && bpp == 8) || (pic.compression == BI_RLE4 && bpp == 4);
    if (!formTaken) return false;
    pic.palette = nullptr;
    pic.paletteEntries = 0;
    if (bpp <= 8) {
        // Colours used, 0 meaning all; a longer table than the depth can index is only partly read.
        const uint32_t full = 1u << bpp;
        const uint32_t used = le32(bytes + 46);
        pic.paletteEntries = used == 0 || used > full ? full : used;
        if (FILE_HEADER + infoSize + 4ull * pic.paletteEntries > size) return false;
        pic.palette = bytes + FILE_HEADER + infoSize;
    }
    pic.dataOffset = le32(bytes + 10);
    return pic.dataOffset <= size;
}

// Where picture pixels land: the visible box, the picture's top-left and its row order.
struct Target {
    Painter box;
    const Picture* pic;
    int64_t x, y;

    void put(int64_t column, int64_t row, uint16_t index) const {
        if (column >= pic->width || row >= pic->height) return;
        const int64_t sx = x + column;
        const int64_t sy = y + (pic->topDown ? row : pic->height - 1 - row);
        if (sx < box.x0 || sx > box.x1 || sy < box.y0 || sy > box.y1) return;
        *pixelAddress(static_cast<int>(sx), static_cast<int>(sy)) = index;
    }
    // An index past the palette has no colour: that pixel is left as it is.
    void putPaletted(int64_t column, int64_t row, uint32_t entry) const {
        if (entry >= pic->paletteEntries) return;
        const uint8_t* p = pic->palette + 4u * entry;
        put(column, row, LCD_L0_Color2Index(colorOfBgr(p)));
    }
};

uint64_t rowBytes(const Picture& pic) {
    return (static_cast<uint64_t>(pic.width) * pic.bitsPerPixel + 31) / 32 * 4;
}

void drawUncompressed(const Picture& pic, const Target& target) {
    const uint64_t stride = rowBytes(pic);
    // Only the rows and columns that can reach the box are visited.
    const int64_t c0 = target.box.x0 - target.x > 0 ? target.box.x0 - target.x : 0;
    const int64_t c1 = target.box.x1 - target.x < pic.width - 1 ? target.box.x1 - target.x : pic.width - 1;
    for (int64_t sy = target.box.y0; sy <= target.box.y1; ++sy) {
        const int64_t down = sy - target.y; // rows below the picture's top
        if (down < 0 || down >= pic.height) continue;
        const int64_t row = pic.topDown ? down : pic.height - 1 - down;
        const uint8_t* line = pic.bytes + pic.dataOffset + static_cast<uint64_t>(row) * stride;
        for (int64_t c = c0; c <= c1; ++c) {
            const auto u = static_cast<uint64_t>(c);
            switch (pic.bitsPerPixel) {
            case 1: target.putPaletted(c, row, line[u / 8] >> (7 - u % 8) & 1); break;
            case 4: target.putPaletted(c, row, line[u / 2] >> (u % 2 ? 0 : 4) & 0xF); break;
            case 8: target.putPaletted(c, row, line[u]); break;
            default: {
                const uint8_t* p = line + u * (pic.bitsPerPixel / 8);
                target.put(c, row, LCD_L0_Color2Index(colorOfBgr(p)));
            }
            }
        }
    }
}

// Walks a run-length stream, giving each pixel it sets to `emit(column, row, index)`. Returns
// whether the stream ends (end of bitmap, or past the last row) before the data do; every loop
// turn takes at least two bytes, so it cannot run on.
template <typename Emit> bool walkRle(const Picture& pic, Emit emit) {
    const bool nibbles = pic.compression == BI_RLE4;
    const uint8_t* in = pic.bytes + pic.dataOffset;
    const uint64_t size = pic.size - pic.dataOffset;
    uint64_t pos = 0;
    int64_t column = 0, row = 0;
    while (row < pic.height) {
        if (size - pos < 2) return false;
        const uint32_t first = in[pos], second = in[pos + 1];
        pos += 2;
        if (first != 0) { // a run of `first` pixels
            for (uint32_t i = 0; i < first; ++i, ++column)
                if (column < pic.width)
                    emit(column, row, nibbles ? (i % 2 ? second & 0xF : second >> 4) : second);
            continue;
        }
        if (second == 0) { // end of line
            column = 0;
            ++row;
        } else if (second == 1) { // end of bitmap
            return true;
        } else if (second == 2) { // delta: right and up the picture
            if (size - pos < 2) return false;
            column += in[pos];
            row += in[pos + 1];
            pos += 2;
        } else { // absolute: `second` pixels follow, padded to a 16-bit boundary
            const uint64_t bytes = nibbles ? (second + 1) / 2 : second;
            const uint64_t padded = (bytes + 1) / 2 * 2;
            if (size - pos < padded) return false;
            for (uint32_t i = 0; i < second; ++i, ++column) {
                const uint8_t b = in[pos + (nibbles ? i / 2 : i)];
                if (column < pic.width) emit(column, row, nibbles ? (i % 2 ? b & 0xF : b >> 4) : b);
            }
            pos += padded;
        }
    }
    return true;
}

} // namespace

int GUI_BMP_Draw(const void* file, uint32_t size, int x, int y) {
    if (file == nullptr) return 1;
    Picture pic;
    if (!parse(static_cast<const uint8_t*>(file), size, pic)) return 1;
    if (pic.compression == BI_RGB) {
        if (pic.dataOffset + rowBytes(pic) * static_cast<uint64_t>(pic.height) > pic.size) return 1;
    } else if (!walkRle(pic, [](int64_t, int64_t, uint32_t) {})) {
        return 1;
    }
    Painter box = foregroundPainter();
    if (box.hidden()) return 0;
    const Target target{box, &pic, x, y};
    if (pic.compression == BI_RGB)
        drawUncompressed(pic, target);
    else
        walkRle(pic, [&](int64_t c, int64_t r, uint32_t entry) { target.putPaletted(c, r, entry); });
    return 0;
}

void GUI_BMP_Serialize(void (*writeByte)(uint8_t byte, void* context), void* context) {
    const auto put16 = [&](uint32_t v) {
        writeByte(static_cast<uint8_t>(v), context);
        writeByte(static_cast<uint8_t>(v >> 8), context);
    };
    const auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16('B' | 'M' << 8);
    put32(BMP_SCREEN_FILE_SIZE);
    put32(0);
    put32(FILE_HEADER + INFO_HEADER);
    put32(INFO_HEADER);
    put32(LCD_WIDTH);
    put32(LCD_HEIGHT);
    put16(1);  // planes
    put16(16); // bits per pixel
    for (int i = 0; i < 6; ++i)
        put32(0); // no compression, image size, resolutions, colours
    const auto to5 = [](uint32_t v) { return (v * 31 + 127) / 255; };
    for (int y = LCD_HEIGHT - 1; y >= 0; --y)
        for (int x = 0; x < LCD_WIDTH; ++x) {
            const GUI_COLOR c = LCD_L0_Index2Color(*pixelAddress(x, y));
            put16(to5(c & 0xFF) << 10 | to5(c >> 8 & 0xFF) << 5 | to5(c >> 16 & 0xFF));
        }
}
