// The settings record's life: loading it from the settings EEPROM, defaults, saving only the
// bytes that changed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "firmware/common/settings_record.h"

// Gives every field that has a built-in default that default; the others keep their bytes.
void fillSettingsDefaults(EepromRecord& record);

// The record and its copy at EEPROM addresses 0..131. Each returns 1.
int ZQ_EEPROM_Load();  // EEPROM into RAM, byte by byte
int ZQ_EEPROM_Save();  // validates the RAM record and writes the bytes the EEPROM holds otherwise
int ZQ_EEPROM_Clear(); // zeroes the EEPROM copy; the running settings stay
// Start-up, once the serial ports are open: the stored record, or the defaults in RAM when it
// is not valid (nothing is written then).
void ZQ_EEPROM_Init();
// Stores the code of `rate` as port 0's or port 1's rate and saves the record. False for
// another port, and for a rate without code (reported to the host).
bool ZQ_save_baudrate_eeprom(unsigned port, unsigned long rate);

// Writes one byte of the settings EEPROM; a device that does not answer is reported to the
// host (once, see below).
void settingsEepromWrite(unsigned address, uint8_t value);
// Sends ":EEPROM not answering\r" the first time it is called while the device is taken as
// silent. The serial ports must be open.
void EEpromReportSilence();
