#include "i2c_eeprom.h"

#include "firmware/board/hal.h"

namespace sim {

I2cEeprom::I2cEeprom(Scheduler& scheduler, const BoardStorage& storage)
    : scheduler_(scheduler), memory_(storage.eeprom), present_(storage.eepromPresent && storage.eeprom) {}

bool I2cEeprom::busy() const {
    return scheduler_.now() < busyUntil_;
}

bool I2cEeprom::answers(uint8_t address7) const {
    return present_ && address7 == ADDRESS && !busy();
}

// The page's own address bits count on; the page bits stay.
void I2cEeprom::latch(uint8_t value) {
    const uint8_t address = static_cast<uint8_t>(pointer_);
    unsigned i = 0;
    while (i < latchedCount_ && latched_[i].address != address)
        ++i;
    if (i == latchedCount_) latched_[latchedCount_++].address = address;
    latched_[i].value = value;
    pointer_ = static_cast<uint16_t>((pointer_ & ~(PAGE_SIZE - 1)) | ((pointer_ + 1) & (PAGE_SIZE - 1)));
    ++writeCycles_;
}

uint32_t I2cEeprom::transfer(uint8_t address7, const uint8_t* out, unsigned outCount, uint8_t* in,
                             unsigned inCount, Time& duration) {
    unsigned clocks = CONDITION_CLOCKS + BYTE_CLOCKS; // START and the address with the write bit
    if (!answers(address7)) {
        for (unsigned i = 0; i < inCount; ++i)
            in[i] = IDLE_BUS;
        duration = (clocks + CONDITION_CLOCKS) * CLOCK_TIME;
        return HAL_I2C_NACK;
    }

    uint8_t high = 0;
    latchedCount_ = 0;
    for (unsigned i = 0; i < outCount; ++i) {
        clocks += BYTE_CLOCKS;
        if (i == 0) {
            high = out[i];
        } else if (i == 1) {
            pointer_ = static_cast<uint16_t>(((high << 8) | out[i]) % EEPROM_SIZE);
        } else {
            latch(out[i]);
        }
    }
    if (inCount) {
        clocks += CONDITION_CLOCKS + BYTE_CLOCKS; // repeated START and the address with the read bit
        for (unsigned i = 0; i < inCount; ++i) {
            clocks += BYTE_CLOCKS;
            in[i] = memory_[pointer_];
            pointer_ = static_cast<uint16_t>((pointer_ + 1) % EEPROM_SIZE);
        }
    }
    clocks += CONDITION_CLOCKS; // STOP
    duration = clocks * CLOCK_TIME;
    if (latchedCount_ == 0) return 0;
    // The write cycle starts at the STOP; the latched bytes reach the cells in turn across it.
    const Time start = scheduler_.now() + duration;
    for (unsigned k = 0; k < latchedCount_; ++k) {
        const Latched b = latched_[k];
        scheduler_.at(start + (k + 1) * WRITE_CYCLE / latchedCount_, [this, b] { land(b.address, b.value); });
    }
    busyUntil_ = neverFinishes_ ? TIME_NEVER : start + WRITE_CYCLE;
    return 0;
}

} // namespace sim
