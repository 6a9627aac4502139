/*
 * Holds the settings record in RAM, checks its signature and translates port rates to and from
 * their stored codes.
 */
#include "settings_record.h"

EepromRecord eepromData;

namespace {

constexpr uint32_t BAUD_RATES[] = {1200, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800};
constexpr uint32_t DEFAULT_RATE = 115200;

} // namespace

bool ZQ_EEPROMvalid() {
    return eepromData.magic == SETTINGS_MAGIC;
}

uint32_t ZQ_EEPROM_eeVal2Rate(uint8_t code) {
    // A code is the table index plus one, so 7 gives 115200.
    if (code < 1 || code > 9) return DEFAULT_RATE;
    return BAUD_RATES[code - 1];
}

uint8_t ZQ_EEPROM_Rate2eeVal(uint32_t rate) {
    for (uint8_t i = 0; i < 9; ++i)
        if (BAUD_RATES[i] == rate) return static_cast<uint8_t>(i + 1);
    return 0xFF;
}
