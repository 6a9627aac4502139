// CRC-16/MODBUS (reflected polynomial 0xA001, start 0xFFFF, no final XOR), byte-table form.
#pragma once

#include <cstdint>

uint16_t CalcCRC(const uint8_t* data, uint32_t length);
