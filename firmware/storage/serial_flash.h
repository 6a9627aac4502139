// The serial Data Flash (a 25-series SPI NOR flash on SPI bus B): identification, sizing from
// the identification, fast read, page program, sector and bulk erase.
//
// Program and erase wait for the device to finish, but no longer than its data sheet allows
// (scaled for the larger parts); a device that is still busy then makes the call return
// FLASH_BUSY_TOO_LONG, which the caller reports.
//
// A resource image in the Data Flash counts as whole only while its magic stands at address 0
// (the image holds no checksum, and the load checks nothing else of its kind). An erase clears
// its range from the start, so it takes the magic first; whatever writes an image programs its
// first two bytes last, after every other byte, so that a write the power cuts short leaves no
// magic and the next start refuses it.
#pragma once

#include <cstdint>

#include "firmware/common/resource_buffer.h"

// Set by ZQ_SerialFlash_Identify; until then those of the standard M25P32.
extern uint32_t Flash1Size;
extern uint32_t Flash1SectorSize;
extern uint32_t Flash1NumSectors;

constexpr uint32_t FLASH_PAGE_SIZE = 256;      // a page program stays inside one of these
constexpr uint32_t FLASH_ERASE_UNIT = 0x10000; // what SectorEraseSerialFlash's index counts

constexpr uint8_t FLASH_STATUS_WIP = 1u << 0; // write in progress
constexpr uint8_t FLASH_STATUS_WEL = 1u << 1; // write enable latch

constexpr unsigned FLASH_OK = 0;
constexpr unsigned FLASH_BUSY_TOO_LONG = 1;

// Sets up the bus (8-bit frames) and deselects the device. Before anything else.
void InitSerialFlash();
// Manufacturer, memory type, capacity (capacity in the low byte).
uint32_t ReadSerialFlashID();
// Reads the identification and sizes the storage from its capacity byte; returns it.
uint32_t ZQ_SerialFlash_Identify();

uint8_t SerialFlashStatus();
void SetWriteEnable();
void ClearWriteEnable();

// Page program of `count` bytes; the range must lie within one FLASH_PAGE_SIZE page (the device
// wraps inside its page), so callers split longer writes.
unsigned WriteSerialFlash(uint32_t address, uint32_t count, const uint8_t* data);
void ReadSerialFlash(uint32_t address, uint32_t count, uint8_t* buffer);
// Erases the device sector that holds address index * FLASH_ERASE_UNIT.
unsigned SectorEraseSerialFlash(unsigned index);
unsigned EraseSerialFlash();
