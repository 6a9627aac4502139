// The board's hardware interface on the system-on-chip's registers: SPI buses, I2C master, SD
// host controller, LCD controller, backlight and beeper PWM.
#include "firmware/board/arm/registers.h"
#include "firmware/board/hal.h"

using namespace board;

namespace {

// Bit clocks: the touch controller takes at most 2 MHz, the Data Flash far more.
constexpr uint32_t SPI_A_DIVIDER = 31;    // 98.304 MHz / 64 = 1.536 MHz
constexpr uint32_t SPI_B_DIVIDER = 1;     // 98.304 MHz / 4 = 24.576 MHz
// I2C divides by 4 x divider with no added one, unlike SPI and SD. 62 is the smallest divider that
// stays under 400 kHz: 4 x 62 = 248 gives 396.4 kHz, while 61 would give 402.9 kHz.
constexpr uint32_t I2C_DIVIDER = 62;      // 98.304 MHz / 248: just under 400 kHz
constexpr uint32_t SD_SLOW_DIVIDER = 122; // 98.304 MHz / 246: 400 kHz for identification
constexpr uint32_t SD_FAST_DIVIDER = 1;   // 98.304 MHz / 4 = 24.576 MHz
constexpr uint32_t LCD_CLOCK_DIVIDER = 6; // 16.384 MHz pixel clock
// 1.024 MHz, the rate that PRESCALE_96 selects in the beeper's control register; the two must
// change together or every tone is off pitch.
constexpr uint32_t BEEP_CLOCK_HZ = PERIPHERAL_CLOCK_HZ / 96;
constexpr uint32_t BACKLIGHT = pwm::BASE;
constexpr uint32_t BEEPER = pwm::BASE + pwm::CHANNEL;

void spiInit(uint32_t base, uint32_t divider) {
    reg(base + spi::CONTROL) = 0;
    reg(base + spi::CONTROL) = divider << spi::DIVIDER_SHIFT | spi::EIGHT_BITS | spi::MASTER | spi::ENABLE;
}

// Each field is a byte, so none can spill into the next: porches 8 and 16 with a pulse of 4 pack
// to 0x00100408.
uint32_t timingWord(uint8_t frontPorch, uint8_t pulse, uint8_t backPorch) {
    return uint32_t{frontPorch} | uint32_t{pulse} << 8 | uint32_t{backPorch} << 16;
}

// One byte command on the I2C bus, waited for; false when the byte sent was not acknowledged.
bool i2cCommand(uint32_t command) {
    // A DONE left from the previous command would end the wait below at once, so it is cleared
    // before the new command starts.
    reg(i2c::STATUS) = i2c::DONE | i2c::GOT_NACK;
    reg(i2c::COMMAND) = command;
    while (!(reg(i2c::STATUS) & i2c::DONE))
        hal_idle();
    return !(reg(i2c::STATUS) & i2c::GOT_NACK);
}

bool i2cSend(uint8_t byte, bool start) {
    // The byte has to be in DATA first, because writing COMMAND starts the transfer.
    reg(i2c::DATA) = byte;
    return i2cCommand(i2c::WRITE | (start ? i2c::START : 0));
}

} // namespace

// ---------------------------------------------------------------- SPI bus A (touch controller)

void hal_spia_init() {
    spiInit(spi::BASE_A, SPI_A_DIVIDER);
}

// SPI receives a byte for every byte it sends. Taking the reply here keeps the receive side in
// step, so the next call does not pick up an old answer; to only read, the caller still has to
// send something.
uint8_t hal_spia_exchange(uint8_t out) {
    while (!(reg(spi::BASE_A + spi::STATUS) & spi::TX_ROOM))
        hal_idle();
    reg(spi::BASE_A + spi::DATA) = out;
    while (!(reg(spi::BASE_A + spi::STATUS) & spi::RX_READY))
        hal_idle();
    return static_cast<uint8_t>(reg(spi::BASE_A + spi::DATA));
}

// ---------------------------------------------------------------- SPI bus B (Data Flash)

void hal_spib_init() {
    spiInit(spi::BASE_B, SPI_B_DIVIDER);
}

bool hal_spib_tx_room() {
    return reg(spi::BASE_B + spi::STATUS) & spi::TX_ROOM;
}

void hal_spib_write(uint8_t byte) {
    reg(spi::BASE_B + spi::DATA) = byte;
}

bool hal_spib_rx_ready() {
    return reg(spi::BASE_B + spi::STATUS) & spi::RX_READY;
}

uint8_t hal_spib_read() {
    return static_cast<uint8_t>(reg(spi::BASE_B + spi::DATA));
}

// Room in the transmit queue does not mean the last frame has left the wire; this does, so it is
// the test to use before releasing the chip select.
bool hal_spib_idle() {
    const uint32_t status = reg(spi::BASE_B + spi::STATUS);
    return !(status & spi::BUSY);
}

// ---------------------------------------------------------------- I2C master

void hal_i2c_init() {
    reg(i2c::CONTROL) = 0;
    reg(i2c::DIVIDER) = I2C_DIVIDER;
    reg(i2c::CONTROL) = i2c::ENABLE;
}

// The write address goes out even when out_count is 0, so a call with both counts 0 just probes
// for the device. Address 0x50 is sent as 0xA0 for writing and, after a repeated START, as 0xA1
// for reading. The first byte not acknowledged ends the transfer.
uint32_t hal_i2c_transfer(uint8_t address7, const uint8_t* out, unsigned out_count, uint8_t* in,
                          unsigned in_count) {
    const uint8_t address = static_cast<uint8_t>(address7 << 1);
    bool acknowledged = i2cSend(address, true);
    for (unsigned i = 0; acknowledged && i < out_count; ++i)
        acknowledged = i2cSend(out[i], false);
    if (acknowledged && in_count) {
        acknowledged = i2cSend(address | 1, true);
        for (unsigned i = 0; acknowledged && i < in_count; ++i) {
            // While reading, the master gives the acknowledge, so the result is not checked.
            // Refusing the last byte tells the device to let go of the data line, which the STOP
            // needs.
            i2cCommand(i2c::READ | (i + 1 == in_count ? i2c::NACK : 0));
            in[i] = static_cast<uint8_t>(reg(i2c::DATA));
        }
    }
    // Sent after a failure too, so that the bus is free for the next transfer.
    i2cCommand(i2c::STOP);
    return acknowledged ? 0 : HAL_I2C_NACK;
}

// ---------------------------------------------------------------- SD host controller

bool hal_sd_enabled() {
    return reg(sd::CONTROL) & sd::HOST_OWNS_LINES;
}

// Taking the lines back also ends driving them low.
void hal_sd_enable(bool on) {
    volatile uint32_t& control = reg(sd::CONTROL);
    // Switching on writes the whole register and so drops LINES_LOW; switching off clears only the
    // ownership bit.
    control = on ? sd::HOST_OWNS_LINES : (control & ~sd::HOST_OWNS_LINES);
}

// The host lets go of the lines and holds them all low (card power cycling).
void hal_sd_lines_low() {
    reg(sd::CONTROL) = sd::LINES_LOW;
}

void hal_sd_set_clock(bool transfer_rate) {
    reg(sd::CLOCK) = sd::CLOCK_ON | (transfer_rate ? SD_FAST_DIVIDER : SD_SLOW_DIVIDER);
}

void hal_sd_command(uint8_t index, uint32_t argument, HalSdResponse response, HalSdData data) {
    // The argument goes first because writing COMMAND sends it. The call does not wait: completion
    // and errors show in hal_sd_status().
    reg(sd::ARGUMENT) = argument;
    reg(sd::COMMAND) = (index & 0x3Fu) | static_cast<uint32_t>(response) << sd::RESPONSE_SHIFT |
                       static_cast<uint32_t>(data) << sd::DATA_SHIFT;
}

uint32_t hal_sd_response(unsigned word) {
    return reg(sd::RESPONSE + 4 * (word & 3));
}

uint32_t hal_sd_status() {
    return reg(sd::STATUS);
}

void hal_sd_clear_status(uint32_t bits) {
    reg(sd::STATUS_CLEAR) = bits;
}

void hal_sd_read_block(uint8_t* block512) {
    // Each word comes from the same register, lowest byte first: 0x44332211 is stored as 11 22 33
    // 44. Storing single bytes lets the caller's buffer have any alignment.
    for (unsigned i = 0; i < 512; i += 4) {
        const uint32_t word = reg(sd::BUFFER);
        for (unsigned b = 0; b < 4; ++b)
            block512[i + b] = static_cast<uint8_t>(word >> (8 * b));
    }
}

void hal_sd_write_block(const uint8_t* block512) {
    for (unsigned i = 0; i < 512; i += 4)
        reg(sd::BUFFER) = uint32_t{block512[i]} | uint32_t{block512[i + 1]} << 8 |
                          uint32_t{block512[i + 2]} << 16 | uint32_t{block512[i + 3]} << 24;
}

// ---------------------------------------------------------------- LCD controller and backlight

void hal_lcd_start(const uint16_t* frame, const HalLcdTiming& timing, bool clock_on_falling_edge) {
    // The controller stays off until size, timing and frame address are all set; the last write
    // starts it.
    reg(lcd::CONTROL) = 0;
    reg(lcd::CLOCK) = LCD_CLOCK_DIVIDER;
    reg(lcd::SIZE) = (HAL_LCD_WIDTH - 1) | (HAL_LCD_HEIGHT - 1) << 16;
    hal_lcd_set_timing(timing);
    reg(lcd::FRAME) = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame));
    // Drops an old frame start, so hal_lcd_take_frame_start() does not report one from before this
    // setup.
    reg(lcd::STATUS) = lcd::FRAME_START;
    reg(lcd::CONTROL) = lcd::RGB565 | (clock_on_falling_edge ? lcd::FALLING_EDGE : 0) | lcd::ENABLE;
}

void hal_lcd_set_timing(const HalLcdTiming& timing) {
    reg(lcd::HORIZONTAL) = timingWord(timing.hfp, timing.hpw, timing.hbp);
    reg(lcd::VERTICAL) = timingWord(timing.vfp, timing.vpw, timing.vbp);
}

// Reports a frame start once, then clears it; several that pass between two calls count as one.
bool hal_lcd_take_frame_start() {
    if (!(reg(lcd::STATUS) & lcd::FRAME_START)) return false;
    reg(lcd::STATUS) = lcd::FRAME_START;
    return true;
}

void hal_pwm_set_width(uint8_t width) {
    reg(BACKLIGHT + pwm::PERIOD) = 255;
    reg(BACKLIGHT + pwm::WIDTH) = width;
}

void hal_pwm_enable(bool on) {
    volatile uint32_t& control = reg(BACKLIGHT + pwm::CONTROL);
    control = on ? (control | pwm::ENABLE) : (control & ~pwm::ENABLE);
}

void hal_pwm_select_source(bool alternate) {
    volatile uint32_t& control = reg(BACKLIGHT + pwm::CONTROL);
    control = alternate ? (control | pwm::ALTERNATE_SOURCE) : (control & ~pwm::ALTERNATE_SOURCE);
}

// ---------------------------------------------------------------- beeper

void hal_beep_start(uint32_t frequency_hz) {
    // Zero would divide by zero below, and above 512 kHz the period would be 1 and the width 0.
    // Both count as silence.
    if (frequency_hz == 0 || frequency_hz > BEEP_CLOCK_HZ / 2) {
        hal_beep_stop();
        return;
    }
    // 1000 Hz gives a period of 1024 and a width of 512, a square wave. The division rounds down,
    // so a tone may come out slightly high.
    const uint32_t period = BEEP_CLOCK_HZ / frequency_hz;
    reg(BEEPER + pwm::PERIOD) = period;
    reg(BEEPER + pwm::WIDTH) = period / 2;
    reg(BEEPER + pwm::CONTROL) = pwm::PRESCALE_96 | pwm::ENABLE;
}

// A disabled channel holds its output low.
void hal_beep_stop() {
    reg(BEEPER + pwm::CONTROL) = pwm::PRESCALE_96;
}

void hal_beep_volume(uint8_t level) {
    reg(pwm::VOLUME) = level;
}
