// CRC-16/MODBUS of the byte-table routine against known values and a bitwise reference.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "firmware/serial/crc16.h"

namespace {

uint16_t crcOf(const char* text) {
    return CalcCRC(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text)));
}

// The same CRC a bit at a time, written independently of the tables.
uint16_t bitwiseCrc(const std::vector<uint8_t>& data) {
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : data) {
        crc ^= byte;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    return crc;
}

TEST(Crc16, KnownValues) {
    EXPECT_EQ(crcOf("123456789"), 0x4B37);
    EXPECT_EQ(crcOf("z\r"), 0x15E3);
    EXPECT_EQ(CalcCRC(nullptr, 0), 0xFFFF);
    const uint8_t modbusRequest[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A}; // read 10 registers
    EXPECT_EQ(CalcCRC(modbusRequest, sizeof modbusRequest), 0xCDC5);
}

TEST(Crc16, MatchesTheBitwiseFormForEveryByteValue) {
    std::vector<uint8_t> data;
    for (int i = 0; i < 256; ++i) {
        data.push_back(static_cast<uint8_t>(i));
        const std::vector<uint8_t> single{static_cast<uint8_t>(i)};
        ASSERT_EQ(CalcCRC(single.data(), 1), bitwiseCrc(single)) << i;
    }
    EXPECT_EQ(CalcCRC(data.data(), static_cast<uint32_t>(data.size())), bitwiseCrc(data));
}

} // namespace
