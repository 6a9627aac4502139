// The touch controller on SPI bus A and the pen-down line. Every reading is one frame with the
// controller selected; results come back most significant bit first as 12-bit numbers.
#pragma once

#include <cstdint>

// Control bytes: start bit, channel A2..A0, 8/12-bit mode, single-ended/differential, and the
// power-down bits (10 for the real conversion, 11 for the discarded one of a settled frame).
constexpr uint8_t TOUCH_CTRL_X = 0xD2;
constexpr uint8_t TOUCH_CTRL_X_SETTLE = 0xD3;
constexpr uint8_t TOUCH_CTRL_Y = 0x92;
constexpr uint8_t TOUCH_CTRL_Y_SETTLE = 0x93;
constexpr uint8_t TOUCH_CTRL_Z1 = 0xBA;
constexpr uint8_t TOUCH_CTRL_Z2 = 0xCA;
constexpr uint8_t TOUCH_CTRL_TEMP0 = 0x86;
constexpr uint8_t TOUCH_CTRL_TEMP1 = 0xF6;

// The 12-bit result carried by the two bytes that follow a conversion's control byte.
constexpr uint32_t touchFrameResult(uint8_t r1, uint8_t r2) {
    return uint32_t(r1) * 32 + uint32_t(r2) / 8;
}
// A 12-bit result on the 10-bit scale the sampler works in: 0..1024.
constexpr uint32_t touchScale10(uint32_t result12) {
    return (result12 + 2) / 4;
}

void InitTouch();
// 1 while the pen-down input is low (touched).
int GetPenState();
// Settled frames: a discarded conversion first, then the real one; 10-bit results.
void ReadTouchX2(uint32_t* value);
void ReadTouchY2(uint32_t* value);
// Two single frames each (X then Y; Z1 then Z2), 10-bit results; return 1.
int ReadTouch(uint32_t* x, uint32_t* y);
int ReadTouchZ(uint32_t* z1, uint32_t* z2);
// One single frame of TEMP0 (selector 0) or TEMP1 (any other); the raw 12-bit result.
uint32_t ReadTemp(int selector);
