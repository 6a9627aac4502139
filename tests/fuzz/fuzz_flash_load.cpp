// Arbitrary bytes as the Data Flash at start-up, through the load from it: the header checks,
// the early splash (bitmap 1 read, relocated and drawn before the rest of the image arrives),
// the rest of the image and the relocation pass. No crash, no hang, no access outside a buffer.
//
// Input layout: byte 0 chooses the splash settings (bit 0: splash on, bit 1: splash bitmap 1
// rather than 2); the rest is the Data Flash from address 0.
#include <cstdint>
#include <cstring>

#include "firmware/board/interrupt.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/core/startup.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/gui/context.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/resources/image_format.h"
#include "firmware/resources/image_loading.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/storage/serial_flash.h"
#include "sim/board/board.h"
#include "tests/fuzz/fuzz_storage.h"

namespace {

using namespace image_format;

struct BudgetSpent {};

constexpr size_t MAX_INPUT = 64 * 1024;
// Sizes in the header and in record 1 may claim up to this much past the input: each byte
// read costs its time on the SPI bus, and a claim of megabytes only repeats the same reads.
constexpr uint32_t MAX_TAIL = 1024;
constexpr sim::Time BUDGET = 2 * sim::NS_PER_S;

uint32_t bounded(uint32_t value, uint32_t limit) {
    return value < limit ? value : limit;
}

// Keeps the reads the sizes ask for short, and leaves every size the loader refuses as it is.
void boundClaims(uint8_t* flash, size_t size) {
    const uint32_t limit = static_cast<uint32_t>(size + MAX_TAIL);
    if (size >= HEADER_SIZE) {
        const uint32_t imageSize = readLe32(flash + HEADER_IMAGE_SIZE);
        if (imageSize <= ExtMemSize) writeLe32(flash + HEADER_IMAGE_SIZE, bounded(imageSize, limit));
    }
    uint8_t* entry = flash + DIRECTORY_AT + ENTRY_SIZE;
    if (size >= DIRECTORY_AT + 2 * ENTRY_SIZE) {
        const uint64_t data = readLe32(entry + ENTRY_DATA);
        const uint64_t end = data + readLe32(entry + ENTRY_SIZE_FIELD);
        if (end <= uint64_t(ExtMemSize) + 32 && end > limit) {
            const uint32_t start = bounded(static_cast<uint32_t>(data), limit);
            writeLe32(entry + ENTRY_DATA, start);
            writeLe32(entry + ENTRY_SIZE_FIELD, limit - start);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > MAX_INPUT + 1) return 0;
    const uint8_t control = data[0];
    ++data;
    --size;
    sim::BoardStorage& storage = fuzz::boardStorage();
    // What the last input left is blanked again; so is the part of the buffer a load can reach.
    std::memset(storage.flash, 0xFF, MAX_INPUT + MAX_TAIL);
    std::memcpy(storage.flash, data, size);
    boundClaims(storage.flash, size);
    std::memset(ExtMemBuffer, 0, MAX_INPUT + MAX_TAIL);

    sim::Board board({0, irq_handler, storage});
    board.setLimit(BUDGET);
    board.yieldHook = [] { throw BudgetSpent{}; };
    try {
        std::memset(&eepromData, 0xFF, sizeof eepromData);
        fillSettingsDefaults(eepromData);
        eepromData.splashOn = (control & 1) ? MARKER_ON : 0xFF;
        eepromData.SPL = (control & 2) ? 2 : 1;
        splashShown = 0;
        interrupt_init();
        ZQ_TimerInit();
        ZQ_COM_Init0();
        InitSerialFlash();
        ZQ_SerialFlash_Identify();
        guiResetContext();
        startupDrawingState();
        GUIDEMO_SetFont("16");
        ZQ_Load_ExtMem();
        // What the loaded image offers is looked up at once, as the start-up screen does.
        ZQ_GetExtBitmap(eepromData.SPL);
        ZQ_GetMacro(1);
    } catch (const BudgetSpent&) {
    }
    return 0;
}
