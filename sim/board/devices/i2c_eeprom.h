// The settings EEPROM on the I2C bus: 7-bit address 0x50, a two-byte word address (high byte
// first), 256 bytes of storage. After a write it runs an internal write cycle during which it
// does not acknowledge its address, so the firmware finds the end of the cycle by polling.
// An absent device acknowledges nothing.
//
// The word address is taken modulo the 256 bytes (the device ignores the upper bits), a read
// runs on through the whole memory and wraps from 255 to 0, and a write transaction stores its
// data bytes into one page, wrapping inside it as the real parts do. The bytes of a write reach
// the cells one after another across the write cycle, in the order they were latched (byte k of
// n at k+1 n-ths of the cycle), so a board switched off during the cycle keeps a deterministic
// part of the write and the old contents of the rest. The bus runs at standard
// mode, 100 kHz: every byte takes 9 clocks (8 bits and the acknowledge), every START, repeated
// START and STOP one more.
#pragma once

#include <array>
#include <cstdint>

#include "../scheduler.h"
#include "../storage.h"

namespace sim {

class I2cEeprom {
  public:
    static constexpr uint8_t ADDRESS = 0x50;
    static constexpr unsigned PAGE_SIZE = 16;
    static constexpr Time WRITE_CYCLE = 5 * NS_PER_MS; // the data sheet's maximum
    static constexpr uint64_t BUS_CLOCK_HZ = 100000;
    static constexpr Time CLOCK_TIME = NS_PER_S / BUS_CLOCK_HZ;
    static constexpr unsigned BYTE_CLOCKS = 9;
    static constexpr unsigned CONDITION_CLOCKS = 1; // START, repeated START or STOP
    static constexpr uint8_t IDLE_BUS = 0xFF;       // what the master reads when nobody drives SDA

    I2cEeprom(Scheduler& scheduler, const BoardStorage& storage);

    // One bus transfer as the I2C master performs it; returns the HAL_I2C_* status bits and
    // the time the transfer takes on the bus. The master sends every byte of `out` before it
    // receives into `in`, so the two may be the same buffer. A byte that is not acknowledged
    // ends the transfer with a STOP; the bytes not received then read as IDLE_BUS.
    uint32_t transfer(uint8_t address7, const uint8_t* out, unsigned outCount, uint8_t* in, unsigned inCount,
                      Time& duration);

    bool busy() const;                                    // in its write cycle
    uint32_t writeCycles() const { return writeCycles_; } // bytes written since power-on

    // Fault: every write cycle from now on never ends, so after its next write the device
    // never answers again.
    void setNeverFinishes(bool on) { neverFinishes_ = on; }

  private:
    bool answers(uint8_t address7) const;
    void latch(uint8_t value);
    void land(uint8_t address, uint8_t value) { memory_[address] = value; }

    // What a write transaction has latched for its page: the word address of each byte, in the
    // order the bytes first arrived (a byte sent again for the same address replaces the value).
    struct Latched {
        uint8_t address;
        uint8_t value;
    };

    Scheduler& scheduler_;
    uint8_t* memory_;
    bool present_;
    uint16_t pointer_ = 0; // the word address of the next read or write
    std::array<Latched, PAGE_SIZE> latched_{};
    unsigned latchedCount_ = 0;
    Time busyUntil_ = 0;
    uint32_t writeCycles_ = 0;
    bool neverFinishes_ = false;
};

} // namespace sim
