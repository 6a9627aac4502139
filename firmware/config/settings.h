// The settings record's life: loading it from the settings EEPROM, defaults, saving only the
// bytes that changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/common/settings_record.h"

bool ZQ_EEPROMvalid();
// Gives every field that has a built-in default that default; the others keep their bytes.
void fillSettingsDefaults(EepromRecord& record);

uint32_t ZQ_EEPROM_eeVal2Rate(uint8_t code);
uint8_t ZQ_EEPROM_Rate2eeVal(uint32_t rate);   // 0xFF: no code, the rate is not supported

// The record and its copy at EEPROM addresses 0..131. Each returns 1.
int ZQ_EEPROM_Load();    // EEPROM into RAM, byte by byte
int ZQ_EEPROM_Save();    // validates the RAM record and writes the bytes the EEPROM holds otherwise
int ZQ_EEPROM_Clear();   // zeroes the EEPROM copy; the running settings stay
// Start-up, once the serial ports are open: the stored record, or the defaults in RAM when it
// is not valid (nothing is written then).
void ZQ_EEPROM_Init();
// Stores the code of `rate` as port 0's or port 1's rate and saves the record. False for
// another port, and for a rate without code (reported to the host).
bool ZQ_save_baudrate_eeprom(unsigned port, unsigned long rate);
