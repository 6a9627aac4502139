// Commands on the settings EEPROM and the record in it, and the splash-bitmap setting.
#pragma once

unsigned CmdEepromRead(char* line);  // "*eer %x": one byte, "AA = VV"
unsigned CmdEepromWrite(char* line); // "*eew %x %x": writes a byte, replies what reads back
unsigned CmdEepromDump(char* line);  // "*eed": bytes 0..135, 8 to a line
unsigned CmdEepromClear(char* line); // "*eec": invalidates the stored record
unsigned CmdEepromSave(char* line);  // "*ees": stores the running settings
unsigned CmdSplash(char* line);      // "*SPL %d" sets the splash bitmap, "*SPL" reports it

// Scan formats, shared with the dispatch table.
constexpr char EEPROM_READ_FORMAT[] = "*eer %x";
constexpr char EEPROM_WRITE_FORMAT[] = "*eew %x %x";
