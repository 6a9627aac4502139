#include "serial_flash.h"

#include "firmware/board/hal.h"
#include "firmware/board/timer.h"

uint32_t Flash1Size = 0x400000;
uint32_t Flash1SectorSize = 0x10000;
uint32_t Flash1NumSectors = 64;

namespace {

constexpr uint8_t READ_ID = 0x9F;
constexpr uint8_t READ_STATUS = 0x05;
constexpr uint8_t WRITE_ENABLE = 0x06;
constexpr uint8_t WRITE_DISABLE = 0x04;
constexpr uint8_t PAGE_PROGRAM = 0x02;
constexpr uint8_t FAST_READ = 0x0B;
constexpr uint8_t SECTOR_ERASE = 0xD8;
constexpr uint8_t BULK_ERASE = 0xC7;

constexpr uint8_t NOTHING_RECEIVED = 0xFF; // what an undriven data line reads

// Maximum times of the M25P32; the bigger parts take longer in proportion to what they erase.
constexpr uint32_t POLL_INTERVAL_US = 100;
constexpr uint32_t PAGE_PROGRAM_MAX_US = 5000;
constexpr uint32_t SECTOR_ERASE_MAX_US = 3000000; // per 64 KiB
constexpr uint32_t BULK_ERASE_MAX_US = 80000000;  // per 4 MiB

struct Geometry {
    uint8_t capacity;
    uint32_t size;
    uint32_t sectorSize;
    uint32_t sectors;
    uint32_t deviceFourMiB; // the whole device in units of 4 MiB, for the bulk-erase bound
};

// The last row serves every capacity byte not listed.
constexpr Geometry GEOMETRIES[] = {
    {0x17, 0x800000, 0x20000, 64, 2},
    {0x18, EXT_MEM_SIZE, 0x40000, 64, 4}, // the 16 MiB part, used as far as the RAM image goes
    {0x00, 0x400000, 0x10000, 64, 1},
};

constexpr const Geometry& geometryFor(uint8_t capacity) {
    for (const Geometry& g : GEOMETRIES)
        if (g.capacity == capacity) return g;
    return GEOMETRIES[sizeof GEOMETRIES / sizeof GEOMETRIES[0] - 1];
}

constexpr uint8_t STANDARD_CAPACITY = 0x16; // the M25P32
const Geometry* geometry = &geometryFor(STANDARD_CAPACITY);

// ---------------------------------------------------------------- one transfer

void selectDevice() {
    hal_gpio_write(HalPin::FlashSelect, false);
}

void sendByte(uint8_t byte) {
    while (!hal_spib_tx_room())
        hal_idle();
    hal_spib_write(byte);
}

void waitQueueEmpty() {
    while (!hal_spib_idle())
        hal_idle();
}

void deselectDevice() {
    waitQueueEmpty();
    hal_gpio_write(HalPin::FlashSelect, true);
}

// Selects the device and sends the command with its address bytes; what came back meanwhile
// is of no use.
void startCommand(uint8_t opcode, const uint8_t* header = nullptr, unsigned headerCount = 0) {
    selectDevice();
    sendByte(opcode);
    for (unsigned i = 0; i < headerCount; ++i)
        sendByte(header[i]);
    waitQueueEmpty();
    while (hal_spib_rx_ready())
        hal_spib_read();
}

uint8_t exchangeByte(uint8_t out) {
    sendByte(out);
    waitQueueEmpty();
    return hal_spib_rx_ready() ? hal_spib_read() : NOTHING_RECEIVED;
}

void sendCommand(uint8_t opcode) {
    startCommand(opcode);
    deselectDevice();
}

struct AddressBytes {
    uint8_t bytes[4];
};
AddressBytes addressBytes(uint32_t address) {
    return {{uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address), 0x00}};
}

// Polls the status between pauses until the device has finished or the bound has passed.
unsigned waitWhileBusy(uint32_t limitUs) {
    for (uint32_t waited = 0;; waited += POLL_INTERVAL_US) {
        if ((SerialFlashStatus() & FLASH_STATUS_WIP) == 0) return FLASH_OK;
        if (waited >= limitUs) break;
        ZQ_Delay_uSec(POLL_INTERVAL_US);
    }
    return FLASH_BUSY_TOO_LONG;
}

// Write enable, the command, the wait for its end, write disable.
unsigned programOrErase(uint8_t opcode, const uint8_t* header, unsigned headerCount, const uint8_t* data,
                        uint32_t count, uint32_t limitUs) {
    SetWriteEnable();
    startCommand(opcode, header, headerCount);
    for (uint32_t i = 0; i < count; ++i)
        sendByte(data[i]);
    deselectDevice();
    unsigned result = waitWhileBusy(limitUs);
    ClearWriteEnable();
    return result;
}

} // namespace

void InitSerialFlash() {
    hal_gpio_write(HalPin::FlashSelect, true);
    hal_spib_init();
}

uint32_t ReadSerialFlashID() {
    startCommand(READ_ID);
    uint32_t id = 0;
    for (int i = 0; i < 3; ++i)
        id = (id << 8) | exchangeByte(0x00);
    deselectDevice();
    return id;
}

uint32_t ZQ_SerialFlash_Identify() {
    uint32_t id = ReadSerialFlashID();
    geometry = &geometryFor(uint8_t(id));
    Flash1Size = geometry->size;
    Flash1SectorSize = geometry->sectorSize;
    Flash1NumSectors = geometry->sectors;
    return id;
}

uint8_t SerialFlashStatus() {
    startCommand(READ_STATUS);
    uint8_t status = exchangeByte(0x00);
    deselectDevice();
    return status;
}

void SetWriteEnable() {
    sendCommand(WRITE_ENABLE);
}
void ClearWriteEnable() {
    sendCommand(WRITE_DISABLE);
}

unsigned WriteSerialFlash(uint32_t address, uint32_t count, const uint8_t* data) {
    AddressBytes a = addressBytes(address);
    return programOrErase(PAGE_PROGRAM, a.bytes, 3, data, count, PAGE_PROGRAM_MAX_US);
}

void ReadSerialFlash(uint32_t address, uint32_t count, uint8_t* buffer) {
    AddressBytes a = addressBytes(address); // its fourth byte is the dummy
    startCommand(FAST_READ, a.bytes, 4);
    for (uint32_t i = 0; i < count; ++i)
        buffer[i] = exchangeByte(0x00);
    deselectDevice();
}

unsigned SectorEraseSerialFlash(unsigned index) {
    const uint8_t header[3] = {uint8_t(index), 0x00, 0x01};
    uint32_t limit =
        SECTOR_ERASE_MAX_US * (Flash1SectorSize > FLASH_ERASE_UNIT ? Flash1SectorSize / FLASH_ERASE_UNIT : 1);
    return programOrErase(SECTOR_ERASE, header, 3, nullptr, 0, limit);
}

unsigned EraseSerialFlash() {
    return programOrErase(BULK_ERASE, nullptr, 0, nullptr, 0, BULK_ERASE_MAX_US * geometry->deviceFourMiB);
}
