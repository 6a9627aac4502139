/*
 * Answers the host's commands on the settings EEPROM and on the splash bitmap. Read, write and
 * dump work on the device's bytes and leave `eepromData` alone, while save and the splash setting
 * go from the record in RAM to the device. A handler returns 0 for a line it can't parse or a
 * value it refuses, else 1.
 */
#include "settings_commands.h"

#include <cstdint>
#include <cstdio>

#include "firmware/resources/ext_mem.h"
#include "firmware/serial/transmit.h"
#include "firmware/storage/i2c_eeprom.h"
#include "settings.h"

namespace {

constexpr unsigned DUMP_BYTES = 136; // the record and the four bytes behind it
constexpr unsigned DUMP_PER_LINE = 8;

char shown(uint8_t c) {
    return c >= 0x21 && c <= 0x79 ? static_cast<char>(c) : '.';
}

} // namespace

unsigned CmdEepromRead(char* line) {
    unsigned address = 0;
    if (std::sscanf(line, EEPROM_READ_FORMAT, &address) != 1) return 0;
    address %= EEPROM_BYTES;
    pout("%02X = %02X\r", address, EEpromRead(address));
    return 1;
}

unsigned CmdEepromWrite(char* line) {
    unsigned address = 0;
    unsigned value = 0;
    if (std::sscanf(line, EEPROM_WRITE_FORMAT, &address, &value) != 2) return 0;
    address %= EEPROM_BYTES;
    // The RAM record keeps its old byte, so within the record's addresses a later save writes that
    // old byte back over this one.
    settingsEepromWrite(address, static_cast<uint8_t>(value));
    pout("%02X = %02X\r", address, EEpromRead(address));
    return 1;
}

unsigned CmdEepromDump(char*) {
    for (unsigned first = 0; first < DUMP_BYTES; first += DUMP_PER_LINE) {
        uint8_t bytes[DUMP_PER_LINE];
        for (unsigned i = 0; i < DUMP_PER_LINE; ++i)
            bytes[i] = EEpromRead(first + i);
        // "AA:" + 8 x " VV" + " " + 8 characters + "\r"
        char text[4 + 3 * DUMP_PER_LINE + 1 + DUMP_PER_LINE + 2];
        size_t n = static_cast<size_t>(std::snprintf(text, sizeof text, "%02X:", first));
        for (unsigned i = 0; i < DUMP_PER_LINE; ++i)
            n += static_cast<size_t>(std::snprintf(text + n, sizeof text - n, " %02X", bytes[i]));
        text[n++] = ' ';
        for (unsigned i = 0; i < DUMP_PER_LINE; ++i)
            text[n++] = shown(bytes[i]);
        text[n++] = '\r';
        text[n] = 0;
        // Passed as an argument because a stored 0x25 shows as a percent sign, which pout would
        // otherwise read as a conversion.
        pout("%s", text);
    }
    return 1;
}

unsigned CmdEepromClear(char*) {
    return static_cast<unsigned>(ZQ_EEPROM_Clear());
}

unsigned CmdEepromSave(char*) {
    return static_cast<unsigned>(ZQ_EEPROM_Save());
}

unsigned CmdSplash(char* line) {
    int n = 0;
    // Any line without a number after the keyword counts as a query, and nothing is saved.
    if (std::sscanf(line, "*SPL %d", &n) != 1) {
        pout("%d\r", eepromData.splashOn == MARKER_ON ? eepromData.SPL : 0);
        return 1;
    }
    if (n == 0) {
        eepromData.SPL = 0;
        eepromData.splashOn = 0;
    } else if (n > 0 && n <= UINT8_MAX && ZQ_GetExtBitmap(n)) {
        eepromData.SPL = static_cast<uint8_t>(n);
        eepromData.splashOn = MARKER_ON;
    } else {
        // A number outside 0..255, or one without a bitmap, leaves record and EEPROM unchanged.
        return 0;
    }
    ZQ_EEPROM_Save();
    return 1;
}
