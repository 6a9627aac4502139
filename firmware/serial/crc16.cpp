#include "crc16.h"

#include <array>

namespace {

constexpr uint16_t POLY_REFLECTED = 0xA001;

using ByteTable = std::array<uint8_t, 256>;

// The 16-bit table entry for one index, bit by bit.
constexpr uint16_t tableEntry(unsigned index) {
    uint16_t crc = static_cast<uint16_t>(index);
    for (int bit = 0; bit < 8; ++bit)
        crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ POLY_REFLECTED) : crc >> 1;
    return crc;
}

constexpr ByteTable tableHalf(bool high) {
    ByteTable table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t entry = tableEntry(i);
        table[i] = static_cast<uint8_t>(high ? entry >> 8 : entry & 0xFF);
    }
    return table;
}

// The register is kept as two bytes: the low half meets each data byte, the high half shifts in.
constexpr ByteTable TABLE_LOW = tableHalf(false);
constexpr ByteTable TABLE_HIGH = tableHalf(true);

static_assert(TABLE_LOW[1] == 0xC1 && TABLE_HIGH[1] == 0xC0, "reflected 0x8005 table");
static_assert(TABLE_LOW[255] == 0x40 && TABLE_HIGH[255] == 0x40, "reflected 0x8005 table");

} // namespace

uint16_t CalcCRC(const uint8_t* data, uint32_t length) {
    uint8_t low = 0xFF;
    uint8_t high = 0xFF;
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t index = static_cast<uint8_t>(low ^ data[i]);
        low = static_cast<uint8_t>(high ^ TABLE_LOW[index]);
        high = TABLE_HIGH[index];
    }
    return static_cast<uint16_t>(high << 8 | low);
}
