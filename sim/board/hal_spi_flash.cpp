// SPI bus B of the board's hardware interface, on the Data Flash model.
#include "board.h"
#include "firmware/board/hal.h"

namespace {
sim::SpiFlash& flash() {
    sim::Board& b = sim::currentBoard();
    b.halCall(sim::Board::REGISTER_ACCESS_COST);
    return b.flash();
}
} // namespace

void hal_spib_init() {
    flash().setUp();
}
bool hal_spib_tx_room() {
    return flash().txRoom();
}
void hal_spib_write(uint8_t byte) {
    flash().write(byte);
}
bool hal_spib_rx_ready() {
    return flash().rxReady();
}
uint8_t hal_spib_read() {
    return flash().read();
}
bool hal_spib_idle() {
    return flash().idle();
}
