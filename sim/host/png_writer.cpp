/*
 * Turns a captured frame into rows of 8-bit RGB and encodes them as a PNG through libpng. The rows
 * are built before the file is opened; then the file and the two libpng structs go one by one into
 * an object whose destructor releases whatever was reached, so an early return cleans up after
 * itself. An error inside libpng comes back as a long jump to the encoding step, which turns it
 * into a false result.
 */
#include "png_writer.h"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <vector>

#include "firmware/board/hal.h"
#include "tools/common/png_failure.h"

namespace sim {

namespace {

// Everything that needs cleaning up lives outside the setjmp frame.
struct PngFile {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The info pointer is passed as null when only the write struct could be made; libpng accepts
    // that.
    ~PngFile() {
        if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
        if (file) std::fclose(file);
    }
};

std::vector<uint8_t> rgbRows(const Frame& frame) {
    // Zero-filled, so the early return below gives a black picture of full size.
    std::vector<uint8_t> rgb(size_t(HAL_LCD_WIDTH) * HAL_LCD_HEIGHT * 3, 0);
    if (!frame.running || !frame.panel.lit()) return rgb;
    for (size_t i = 0; i < size_t(HAL_LCD_WIDTH) * HAL_LCD_HEIGHT; ++i) {
        uint32_t c = seenColour(frame.pixels[i], frame.panel);
        // The colour comes as 0xRRGGBB: 0x123456 is stored as the bytes 12, 34, 56.
        rgb[3 * i] = static_cast<uint8_t>(c >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(c >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(c);
    }
    return rgb;
}

bool write(PngFile& out, PngFailure& failure, std::vector<uint8_t>& rgb) {
    // A long jump runs no destructors, so this function must not own anything that has one; the
    // caller holds the rows, the file and the message.
    if (setjmp(failure.jump)) return false;
    png_init_io(out.png, out.file);
    png_set_IHDR(out.png, out.info, HAL_LCD_WIDTH, HAL_LCD_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(out.png, out.info);
    for (unsigned y = 0; y < HAL_LCD_HEIGHT; ++y)
        png_write_row(out.png, &rgb[size_t(y) * HAL_LCD_WIDTH * 3]);
    png_write_end(out.png, out.info);
    return true;
}

} // namespace

bool writePng(const std::string& path, const Frame& frame, std::string& error) {
    std::vector<uint8_t> rgb = rgbRows(frame);
    PngFile out;
    PngFailure failure;
    out.file = std::fopen(path.c_str(), "wb");
    if (!out.file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    out.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
    if (out.png) out.info = png_create_info_struct(out.png);
    if (!out.png || !out.info) {
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    if (!write(out, failure, rgb)) {
        error = "cannot write " + path + ": " + failure.message;
        return false;
    }
    // Buffered bytes can still fail to reach the disk. The destructor ignores the result of
    // fclose, so this is the last place to notice.
    if (std::fflush(out.file) != 0 || std::ferror(out.file)) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace sim
