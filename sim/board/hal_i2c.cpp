// The I2C master of the simulated board. The settings EEPROM is the only device on its bus; a
// transfer keeps the processor for as long as it takes on the wires.
#include "board.h"
#include "firmware/board/hal.h"

void hal_i2c_init() {
    sim::currentBoard().halCall();
}

uint32_t hal_i2c_transfer(uint8_t address7, const uint8_t* out, unsigned out_count, uint8_t* in,
                          unsigned in_count) {
    sim::Board& b = sim::currentBoard();
    b.halCall();
    sim::Time duration = 0;
    uint32_t status = b.eeprom().transfer(address7, out, out_count, in, in_count, duration);
    b.busy(duration);
    return status;
}
