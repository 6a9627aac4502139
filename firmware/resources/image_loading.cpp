#include "image_loading.h"

#include "firmware/board/panel_power.h"
#include "firmware/common/result_codes.h"
#include "firmware/common/settings_record.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/graphics/stored_fonts.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/serial/transmit.h"
#include "firmware/storage/serial_flash.h"

using namespace image_format;

uint8_t splashShown;

namespace {

constexpr uint32_t FIRST_READ = 32; // the header and directory entries 0 and 1
constexpr uint32_t READ_BLOCK = 256;

// Reads the Data Flash from `from` up to `to` (exclusive) in blocks, never past `capacity`.
void readFlashInto(uint8_t* buffer, uint32_t capacity, uint32_t from, uint64_t to) {
    if (to > capacity) to = capacity;
    for (uint32_t at = from; at < to;) {
        const uint32_t count = to - at < READ_BLOCK ? static_cast<uint32_t>(to - at) : READ_BLOCK;
        ReadSerialFlash(at, count, buffer + at);
        at += count;
    }
}

bool headerValid(const uint8_t* buffer) {
    const uint16_t magic = readLe16(buffer);
    if (magic != MAGIC) {
        perr("!Data Flash header is not valid!  Magic was 0x%04X, not 0x%04X\r", unsigned(magic),
             unsigned(MAGIC));
        return false;
    }
    return true;
}

// The splash picture as soon as its bytes are in, before the rest of the image arrives.
void earlySplash(uint8_t* buffer, uint32_t capacity) {
    if (eepromData.splashOn != MARKER_ON || eepromData.SPL != 1) return;
    const uint8_t* entry = buffer + DIRECTORY_AT + ENTRY_SIZE;
    const uint8_t type = entry[ENTRY_TYPE];
    if (type != RECORD_BITMAP && type != RECORD_COMPRESSED_BITMAP && type != RECORD_TRANSPARENT_BITMAP)
        return;
    const uint64_t end = uint64_t{readLe32(entry + ENTRY_DATA)} + readLe32(entry + ENTRY_SIZE_FIELD);
    if (end < FIRST_READ || end - FIRST_READ >= ExtMemSize) return;
    readFlashInto(buffer, capacity, FIRST_READ, end);
    const ExtDirEntry* splash = ZQ_GetExtBitmap(1);
    if (!splash || !ZQ_DrawBitmap(splash, 0, 0)) return;
    splashShown = 1;
    ZQ_Visibility_Init();
}

// A load that fails after the header came in must not leave its magic behind: the lookups
// would take whatever else arrived (a download cut short, say) for an image.
int failedLoad(uint8_t* buffer) {
    if (readLe16(buffer) == MAGIC) writeLe16(buffer, 0);
    return 1;
}

} // namespace

int Flash1LoadFile(uint8_t* buffer, uint32_t size) {
    if (size < FIRST_READ) return 1;
    extMemInvalidate();
    ReadSerialFlash(0, FIRST_READ, buffer);
    if (!headerValid(buffer)) return failedLoad(buffer);
    const uint32_t imageSize = readLe32(buffer + HEADER_IMAGE_SIZE);
    if (imageSize > ExtMemSize) {
        perr("!Data Flash size is not valid! (%d)\r", int(imageSize));
        return failedLoad(buffer);
    }
    earlySplash(buffer, size);
    ReadSerialFlash(0, HEADER_SIZE, buffer);
    if (!headerValid(buffer)) return failedLoad(buffer);
    pout(":loading %dKB bitmap/macro file from data flash\r", int(imageSize / 1024));
    readFlashInto(buffer, size, HEADER_SIZE, imageSize);
    return 0;
}

// Without a card (the card slot joins later) the image comes from the Data Flash.
int ZQ_Load_ExtMem() {
    storedFontsBeforeLoad();
    const int failed = Flash1LoadFile(ExtMemBuffer, ExtMemSize);
    if (failed) {
        perr("!No SD Card and failed to load from Data Flash(%d)\r\n", failed);
        storedFontsAfterLoad();
        return 0;
    }
    ZQ_Fixup_ExtMem();
    storedFontsAfterLoad();
    return 1;
}

unsigned CmdLoadExtMem(char*) {
    return ZQ_Load_ExtMem() == 1 ? RESULT_OK : RESULT_ERROR;
}
