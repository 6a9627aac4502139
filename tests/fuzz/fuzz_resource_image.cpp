// Arbitrary bytes as the resource image in RAM: relocation, listings, lookups, bitmap drawing
// in every form and text in every user font. The buffer past the image's own size is poisoned, so
// a read there is caught as surely as one outside the buffer.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/graphics/font_table.h"
#include "firmware/gui/context.h"
#include "firmware/gui/gui.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/resources/listing.h"

namespace {

constexpr size_t MAX_INPUT = 1 << 20;
constexpr uint32_t MAX_TAIL = 4096; // zero bytes a header may claim past the input
constexpr unsigned MAX_RECORDS = 64;

void ignoreLine(const char*, void*) {}

// The image as a load leaves it: the input, then zeros up to the size its header gives.
uint32_t place(const uint8_t* data, size_t size) {
    std::memcpy(ExtMemBuffer, data, size);
    if (size >= image_format::HEADER_SIZE) {
        uint32_t claimed = image_format::readLe32(ExtMemBuffer + image_format::HEADER_IMAGE_SIZE);
        if (claimed > size + MAX_TAIL) claimed = static_cast<uint32_t>(size + MAX_TAIL);
        image_format::writeLe32(ExtMemBuffer + image_format::HEADER_IMAGE_SIZE, claimed);
    }
    const uint32_t readable =
        extImageSize() > image_format::HEADER_SIZE ? extImageSize() : image_format::HEADER_SIZE;
    if (readable > size) std::memset(ExtMemBuffer + size, 0, readable - size);
    return readable;
}

void drawEveryWay(const ExtDirEntry* entry) {
    static constexpr int PLACES[][2] = {{0, 0}, {-3, -3}, {798, 478}, {-2147483600, 2147483600}};
    for (const auto& p : PLACES) {
        ZQ_DrawBitmap(entry, p[0], p[1]);
        ZQ_DrawBitmapTr(entry, p[0], p[1], 0);
        ZQ_DrawBitmapTrClipAbs(entry, p[0], p[1], p[0] + 1, p[1] + 1, p[0] + 5, p[1] + 5, 0xFFFF);
        ZQ_DrawBitmapCutOff(entry, p[0], p[1], 1, 1, 70000, 70000);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_INPUT) return 0;
    guiResetContext();
    const uint32_t readable = place(data, size);
    ASAN_POISON_MEMORY_REGION(ExtMemBuffer + readable, ExtMemSize - readable);

    ZQ_Fixup_ExtMem();
    extCheckMagic(ignoreLine, nullptr);
    // Long directories are listed at their ends only, to keep each run short.
    const unsigned records = extRecordCount() < MAX_RECORDS ? extRecordCount() : MAX_RECORDS;
    if (records == extRecordCount()) {
        extListBitmaps(-1, ignoreLine, nullptr);
    } else {
        extListBitmaps(1, ignoreLine, nullptr);
        extListBitmaps(static_cast<int>(extRecordCount()) - 1, ignoreLine, nullptr);
    }
    if (extMacroCount() <= MAX_RECORDS) extListMacros(-1, ignoreLine, nullptr);
    extListMacros(static_cast<int>(extMacroCount()), ignoreLine, nullptr);
    extListFontNames(ignoreLine, nullptr);
    for (unsigned n = 0; n < records; ++n)
        drawEveryWay(ZQ_GetExtBitmap(static_cast<int>(n)));
    for (unsigned i = 0; const FontEntry* font = storedFontAt(i); ++i) {
        if (i >= MAX_RECORDS) break;
        if (ZQ_SetFont(font, &CmdFont)) GUI_DispStringAt("Ag\xe4!", 10, 10);
    }

    ASAN_UNPOISON_MEMORY_REGION(ExtMemBuffer + readable, ExtMemSize - readable);
    return 0;
}
