#include "i2c_eeprom.h"

#include "firmware/board/hal.h"
#include "firmware/board/timer.h"

namespace {

// The device needs at most 5 ms for a write cycle; four times that is a fault, not a slow part.
constexpr unsigned POLL_INTERVAL_US = 100;
constexpr unsigned POLL_LIMIT_US = 20000;
constexpr unsigned POLLS = POLL_LIMIT_US / POLL_INTERVAL_US;

bool silent;
bool silenceNoticed; // the caller has been told of the silence since bring-up

// Repeats a transaction until the device acknowledges it. A device already found silent gets
// one try, so that a board without the part does not wait at every byte.
bool untilAcknowledged(unsigned sendCount, unsigned receiveCount, uint8_t* buffer) {
    unsigned tries = silent ? 1 : POLLS;
    for (unsigned t = 0; t < tries; ++t) {
        if (t) ZQ_Delay_uSec(POLL_INTERVAL_US);
        if (!(I2Cio(EEPROM_DEVICE, sendCount, receiveCount, buffer) & HAL_I2C_NACK)) {
            silent = false;
            return true;
        }
    }
    silent = true;
    return false;
}

} // namespace

// Bus set-up is the start of the driver's acquaintance with the device.
void InitI2C() {
    hal_i2c_init();
    silent = false;
    silenceNoticed = false;
}

// The controller sends the whole buffer before it receives into it, so one buffer serves both.
uint32_t I2Cio(uint8_t device, unsigned sendCount, unsigned receiveCount, uint8_t* buffer) {
    return hal_i2c_transfer(static_cast<uint8_t>(device >> 1), buffer, sendCount, buffer, receiveCount);
}

bool EEpromWrite(unsigned address, uint8_t value) {
    uint8_t message[3] = {0x00, static_cast<uint8_t>(address), value};
    // The write itself is retried as well: a device still busy refuses its address.
    bool stored = untilAcknowledged(3, 0, message) && untilAcknowledged(0, 0, message);
    return stored;
}

uint8_t EEpromRead(unsigned address) {
    uint8_t buffer[2] = {0x00, static_cast<uint8_t>(address)};
    if (!untilAcknowledged(2, 1, buffer)) return 0xFF;
    return buffer[0];
}

bool EEpromSilent() {
    return silent;
}

bool EEpromTakeSilenceNotice() {
    if (!silent || silenceNoticed) return false;
    silenceNoticed = true;
    return true;
}
