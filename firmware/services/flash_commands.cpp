/*
 * Lets the host identify, read, erase, test-write and compare the serial Data Flash by typed
 * commands. Each handler parses what it needs from its line, calls the flash driver, reports
 * through pout or perr and returns RESULT_OK or RESULT_ERROR. Those calls return only once the
 * text is sent, so a progress message reaches the host before the slow driver call behind it
 * starts. Codes from writes and erases go through refuseFlashFault, which turns them into the
 * error reply.
 */
#include "flash_commands.h"

#include <cstdarg>
#include <cstdio>

#include "firmware/common/result_codes.h"
#include "firmware/resources/ext_mem.h"
#include "firmware/serial/transmit.h"
#include "firmware/storage/serial_flash.h"

namespace {

// The resource image in RAM and its length from its header; no data without the magic.
struct ImageInRam {
    const uint8_t* data;
    uint32_t length;
};
// Null data means there is no image, so a caller tests `data` before it uses `length`.
ImageInRam resourceImageInRam() {
    if (!extMemValid()) return {nullptr, 0};
    return {ExtMemBuffer, extImageSize()};
}

constexpr uint32_t READ_SHOWN = 16;
constexpr uint32_t COMPARE_STEP = 8;
// The longest read line fits: 35 characters of heading, 16 bytes at 3 characters each and the
// return make 84.
constexpr unsigned LINE_SIZE = 128;

// Sent one entry per pout, since a single call is cut at 126 characters.
constexpr const char* HELP_LINES[] = {
    ":Serial Flash Commands: \r",
    ":  *fid      Display Serial FLASH ID (m25p32=202016)\r",
    ":  *fst      Display status (b0=WIP, b1=WEN, 2-4=BlkProt, 7=SWRP\r",
    ":  *frd [#]  Read from 0x0 or optional address\r",
    ":  *fwr      Write specific location\r",
    ":  *fer      Block erase whole flash (~20 seconds)\r",
    ":  *fser #   Erase sector # (64 sectors of 64K each in m25p32)\r",
    ":  *fwe      Set write enable bit(WEN) in status register\r",
    ":  *fwd      Clear write enable bit(WEN) in status register\r",
};

struct TestWrite {
    uint32_t address;
    uint8_t bytes[8];
};
// The second address is 64K, so the two patterns land in sectors 0 and 1.
constexpr TestWrite TEST_WRITES[] = {
    {0x00000, {0xC5, 0x5C, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
    {0x10000, {0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}},
};

// One line of output built piece by piece, cut to the line buffer.
struct LineBuilder {
    char text[LINE_SIZE] = {};
    unsigned used = 0;

    // Keeps `used` at 127 or below and on the terminating NUL, so the next piece overwrites that
    // NUL and the text stays terminated.
    __attribute__((format(printf, 2, 3))) void add(const char* format, ...) {
        if (used >= LINE_SIZE - 1) return;
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(text + used, LINE_SIZE - used, format, args);
        va_end(args);
        // vsnprintf returns the length it wanted, not what it stored. With 120 used and a piece of
        // 20 the sum is 140, so `used` becomes 127 and later pieces are dropped.
        if (n > 0) used = used + unsigned(n) < LINE_SIZE ? used + unsigned(n) : LINE_SIZE - 1;
    }
    void addBytes(const uint8_t* bytes, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i)
            add(" %02X", unsigned(bytes[i]));
    }
};

// The driver only returns its code; the host hears of a device that stayed busy here.
unsigned refuseFlashFault(unsigned code) {
    // Any other fault code gives the error reply without a text.
    if (code == FLASH_BUSY_TOO_LONG) pout(":Data Flash busy too long\r");
    return RESULT_ERROR;
}

} // namespace

unsigned CmdFlashHelp(char*) {
    for (const char* text : HELP_LINES)
        pout("%s", text);
    return RESULT_OK;
}

unsigned CmdFlashId(char*) {
    pout(":Serial Flash ID = %08x\r", unsigned(ReadSerialFlashID()));
    return RESULT_OK;
}

unsigned CmdFlashStatus(char*) {
    pout(":Serial Flash Status = 0x%02X\r", unsigned(SerialFlashStatus()));
    return RESULT_OK;
}

unsigned CmdFlashRead(char* line) {
    int given = 0;
    uint32_t address = 0;
    // %i takes decimal, 0x hex and octal with a leading 0, so "*frd 0x100" reads at 256. Without a
    // number the address stays 0; a negative one turns into a huge unsigned value and fails the
    // range check below.
    if (std::sscanf(line, "*frd %i", &given) == 1) address = uint32_t(given);
    if (address > Flash1Size) {
        perr(":Address to large.  Max size is 0x%X(%d decimal)\r", unsigned(Flash1Size), int(Flash1Size));
        return RESULT_ERROR;
    }
    // Shortened near the end of the device: 4 bytes before it, count is 4 instead of 16. An
    // address equal to the size gives 0.
    uint32_t count = Flash1Size - address < READ_SHOWN ? Flash1Size - address : READ_SHOWN;
    uint8_t bytes[READ_SHOWN];
    ReadSerialFlash(address, count, bytes);
    LineBuilder out;
    out.add(":Data Flash %d bytes at 0x%08X:", int(count), unsigned(address));
    out.addBytes(bytes, count);
    out.add("\r");
    pout("%s", out.text);
    return RESULT_OK;
}

unsigned compareFlashWithImage(const uint8_t* image, uint32_t length) {
    if (length > Flash1Size) return RESULT_ERROR;
    uint8_t bytes[COMPARE_STEP];
    for (uint32_t offset = 0; offset < length; offset += COMPARE_STEP) {
        // The last step may be short: a length of 20 is read as 8, 8 and 4, which keeps the image
        // from being read past its end.
        uint32_t count = length - offset < COMPARE_STEP ? length - offset : COMPARE_STEP;
        ReadSerialFlash(offset, count, bytes);
        for (uint32_t i = 0; i < count; ++i) {
            if (bytes[i] == image[offset + i]) continue;
            int at = int(offset + i);
            pout(":Data Flash[%d] = 0x%02X, but ExtMemBuffer[%d] = 0x%02X\r", at, unsigned(bytes[i]), at,
                 unsigned(image[offset + i]));
            return RESULT_ERROR;
        }
    }
    pout(":Data Flash and ExtMemBuffer seem identical\r");
    return RESULT_OK;
}

// With no image in RAM there is nothing to compare with: refused rather than called identical.
unsigned CmdFlashCompare(char*) {
    ImageInRam image = resourceImageInRam();
    if (!image.data) return RESULT_ERROR;
    return compareFlashWithImage(image.data, image.length);
}

unsigned CmdFlashWrite(char*) {
    // Stops at the first fault, so the first pattern may already be written when the error reply
    // comes.
    for (const TestWrite& w : TEST_WRITES) {
        LineBuilder out;
        out.add(":Writing Serial Flash addr0x%08X/len=%d: ", unsigned(w.address), int(sizeof w.bytes));
        out.addBytes(w.bytes, sizeof w.bytes);
        // No return at the end here: "done!" or the busy message completes the same line.
        pout("%s", out.text);
        if (unsigned code = WriteSerialFlash(w.address, sizeof w.bytes, w.bytes); code != FLASH_OK)
            return refuseFlashFault(code);
        pout("   done!\r");
    }
    return RESULT_OK;
}

unsigned CmdFlashErase(char*) {
    pout(":Erasing Serial Flash...  ");
    if (unsigned code = EraseSerialFlash(); code != FLASH_OK) return refuseFlashFault(code);
    pout("done!\r");
    return RESULT_OK;
}

// Without a number, or with one outside the Data Flash, no sector is named: nothing is erased.
unsigned CmdFlashSectorErase(char* line) {
    int index = -1;
    // Decimal only, unlike the address of CmdFlashRead.
    if (std::sscanf(line, "*fser %d", &index) != 1) return RESULT_ERROR;
    // The sign is tested before the cast, which would make a negative index large. With 64 sectors
    // the highest index accepted is 63.
    if (index < 0 || uint32_t(index) >= Flash1Size / FLASH_ERASE_UNIT) return RESULT_ERROR;
    pout(":Erasing 64KByte sector %d of serial flash... ", index);
    if (unsigned code = SectorEraseSerialFlash(unsigned(index)); code != FLASH_OK)
        return refuseFlashFault(code);
    pout("  done!\r");
    return RESULT_OK;
}

unsigned CmdFlashWriteEnable(char*) {
    // Success only says that the call was made; "*fst" shows the bit itself as b1.
    SetWriteEnable();
    return RESULT_OK;
}

unsigned CmdFlashWriteDisable(char*) {
    ClearWriteEnable();
    return RESULT_OK;
}
