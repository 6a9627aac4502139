// What the board keeps while it is off: the EEPROM and the Data Flash contents.
//
// The host side maps them once, shared, before any power-on; every board process inherits
// the mapping, so whatever one power-on writes is there for the next, and a board killed
// mid-write loses nothing that had reached the memory. With a state folder the mappings are
// the files eeprom.bin and flash.bin; without one they are fresh blank memory for this run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

struct BoardStorage {
    uint8_t* eeprom = nullptr; // EEPROM_SIZE bytes
    bool eepromPresent = true; // false: nothing answers on the I2C bus
    uint8_t* flash = nullptr;  // flashSize bytes
    size_t flashSize = 0;
    uint32_t flashId = 0; // the Data Flash identification: manufacturer, type, capacity
};

constexpr size_t EEPROM_SIZE = 256;
constexpr uint32_t FLASH_ID_M25P32 = 0x202016;

// Bytes of a 25-series flash with this capacity code (2^code bytes), or 0 when the code is
// not one the board can carry.
size_t flashBytesForCapacity(uint8_t capacityCode);

struct StorageOptions {
    std::string folder; // empty: blank storage for this run only
    bool eepromPresent = true;
    uint8_t flashCapacity = 0x16; // the capacity byte of the identification
};

// Unmaps what openBoardStorage mapped.
void closeBoardStorage(BoardStorage& storage);

// Maps the board's storage; on failure returns false with a one-line reason in `error`.
bool openBoardStorage(const StorageOptions& options, BoardStorage& storage, std::string& error);

} // namespace sim
