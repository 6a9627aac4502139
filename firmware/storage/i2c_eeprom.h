// The settings EEPROM on the I2C bus: one transaction at a time, and single-byte reads and
// writes of its 256 bytes (word address high byte always 0).
//
// Every wait for the device is bounded by a few times its longest write cycle. A device that
// does not answer within it is taken as silent: reads give 0xFF, writes are tried once and
// dropped; the caller tells the host. Waiting uses the busy-wait delay,
// so the tick timer must be running before the first read or write.
#pragma once

#include <cstdint>

constexpr uint8_t EEPROM_DEVICE = 0xA0; // address byte with the write bit; 0xA1 reads
constexpr unsigned EEPROM_BYTES = 256;
constexpr unsigned EEPROM_START_MARKER = 254; // written with 0xA5 on every start

// Hands the bus pins to the I2C controller and sets its clock, and forgets what the driver knew
// of the device; once, during board bring-up.
void InitI2C();

// One transaction with `device` (the address byte; its read/write bit is ignored): sends
// `sendCount` bytes of `buffer`, then, when `receiveCount` is not 0, receives that many into
// `buffer` from its start. Returns the controller's status bits (HAL_I2C_NACK: the last byte
// sent was not acknowledged).
uint32_t I2Cio(uint8_t device, unsigned sendCount, unsigned receiveCount, uint8_t* buffer);

// Stores `value` at `address` (taken modulo 256) and returns when the device has finished
// its write cycle (true), or has failed to answer (false).
bool EEpromWrite(unsigned address, uint8_t value);
// The byte at `address` (modulo 256); 0xFF from a silent device.
uint8_t EEpromRead(unsigned address);

// True while the device is taken as silent (it did not answer the last time it was asked).
bool EEpromSilent();
// True the first time it is asked while the device is silent (once per bring-up): the caller
// then tells the host.
bool EEpromTakeSilenceNotice();
