// The board's hardware interface: the only door from the firmware to the hardware.
//
// Every driver reaches its device through these operations and nothing else. The simulated
// board implements them on its device models; a port to real silicon implements them again
// on the registers. Pin levels are physical levels ("low = lit" means writing false lights
// the LED); the drivers give them their meaning.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------- CPU and idling

// Waits for the next interrupt (or returns at once). Every loop that waits for something an
// interrupt or a device changes calls this on each turn.
void hal_idle();

// Global interrupt mask of the processor. hal_irq_disable returns the previous state for
// hal_irq_restore, so that holding interrupts off nests.
uint32_t hal_irq_disable();
void hal_irq_restore(uint32_t previous);
void hal_irq_enable();

// Entry of a normal interrupt; provided by the firmware, entered by the processor with
// further interrupts held off until it returns.
void irq_handler();

// ---------------------------------------------------------------- interrupt controller

constexpr unsigned HAL_IRQ_SOURCES = 64;

enum HalIrqSource : unsigned {
    HAL_IRQ_TIMER = 1,
    HAL_IRQ_UART0 = 6,
    HAL_IRQ_UART1 = 7,
    HAL_IRQ_SD = 9,
    HAL_IRQ_I2C = 11,
    HAL_IRQ_SPI_A = 12,
    HAL_IRQ_SPI_B = 13,
    HAL_IRQ_LCD = 21,
};

void hal_intc_disable_all();
void hal_intc_enable(unsigned source, bool fast);
void hal_intc_disable(unsigned source);
// Number of the highest-priority pending and enabled source, or -1 when none is pending.
int hal_intc_pending();

// ---------------------------------------------------------------- tick timer

// The timer counts at 16.384 MHz; hal_timer_start makes it restart every `period` counts and
// raise HAL_IRQ_TIMER at each restart.
constexpr uint32_t HAL_TIMER_CLOCK_HZ = 16384000;
void hal_timer_start(uint32_t period);
// The running count, 0 .. period - 1. Every reading takes a little time.
uint32_t hal_timer_counter();
// Acknowledges the compare event of the tick.
void hal_timer_ack();

// ---------------------------------------------------------------- serial ports 0 and 1

// 8 data bits, no parity, one stop bit, no hardware handshake. One interrupt source per port:
// it is raised while a received byte waits (receive interrupt enabled) or while the transmit
// holding register is free (transmit-ready interrupt enabled).
void hal_uart_init(unsigned port);
void hal_uart_set_baud(unsigned port, uint32_t baud);
bool hal_uart_rx_ready(unsigned port);
uint8_t hal_uart_read(unsigned port);  // takes the received byte
bool hal_uart_tx_ready(unsigned port); // the holding register can take a byte
bool hal_uart_tx_empty(unsigned port); // holding and shift registers are both empty
void hal_uart_write(unsigned port, uint8_t byte);
void hal_uart_rx_irq(unsigned port, bool enable);
void hal_uart_tx_irq(unsigned port, bool enable);
// Port 1's request-to-send output: high while the RS-485 driver must be enabled.
void hal_uart_set_rts(unsigned port, bool high);

// ---------------------------------------------------------------- GPIO

enum class HalPin : uint8_t {
    UserLed,        // out, low = lit
    SdLed,          // out, high = lit
    Vq,             // out, read back
    Orient0,        // out, panel scan direction
    Orient1,        // out, panel scan direction
    PanelPower,     // out, low = on
    LcdDataEnable,  // out, low = on
    InverterEnable, // out, sense set by the settings
    SpeakerSelect,  // out, low = external speaker
    SdPower,        // out, low = on
    FlashSelect,    // out, low = Data Flash selected
    TouchSelect,    // out, low = touch controller selected
    SdDetect,       // in, low = card present
    PenDown,        // in, low = touched
    Count
};

void hal_gpio_write(HalPin pin, bool high);
bool hal_gpio_read(HalPin pin);

// ---------------------------------------------------------------- SPI bus A (touch controller)

void hal_spia_init();
uint8_t hal_spia_exchange(uint8_t out); // one 8-bit frame out, the frame clocked in meanwhile

// ---------------------------------------------------------------- SPI bus B (Data Flash)

void hal_spib_init();
bool hal_spib_tx_room(); // the transmit queue can take a byte
void hal_spib_write(uint8_t byte);
bool hal_spib_rx_ready(); // a received byte waits
uint8_t hal_spib_read();
bool hal_spib_idle(); // every queued exchange is complete

// ---------------------------------------------------------------- I2C master

constexpr uint32_t HAL_I2C_NACK = 1u << 0; // the last byte sent (address or data) was not acknowledged

void hal_i2c_init();
// One transfer: START, address with write bit, `out_count` bytes of `out`; when `in_count` is not
// zero a repeated START, address with read bit and `in_count` bytes into `in` (the last answered
// with no-acknowledge); STOP. Returns the status bits. Every byte is sent before any is received,
// so `in` may be the same buffer as `out`.
uint32_t hal_i2c_transfer(uint8_t address7, const uint8_t* out, unsigned out_count, uint8_t* in,
                          unsigned in_count);

// ---------------------------------------------------------------- SD host controller

enum HalSdStatus : uint32_t {
    HAL_SD_RESPONSE_TIMEOUT = 1u << 0,
    HAL_SD_RESPONSE_CRC = 1u << 1,
    HAL_SD_READ_TIMEOUT = 1u << 2,
    HAL_SD_READ_CRC = 1u << 3,
    HAL_SD_WRITE_CRC = 1u << 4,
    HAL_SD_COMMAND_DONE = 1u << 5,
    HAL_SD_TRANSFER_DONE = 1u << 6,
};
enum class HalSdResponse : uint8_t { None, Short, ShortNoCrc, Long };
enum class HalSdData : uint8_t { None, Read, Write };

bool hal_sd_enabled(); // the host controller owns the card lines
void hal_sd_enable(bool on);
void hal_sd_lines_low(); // drive all card lines low
void hal_sd_set_clock(bool transfer_rate);
void hal_sd_command(uint8_t index, uint32_t argument, HalSdResponse response, HalSdData data);
uint32_t hal_sd_response(unsigned word); // word 0 .. 3 of the last response
uint32_t hal_sd_status();
void hal_sd_clear_status(uint32_t bits);
void hal_sd_read_block(uint8_t* block512);        // after a read command's transfer is done
void hal_sd_write_block(const uint8_t* block512); // data for a write command

// ---------------------------------------------------------------- LCD controller and backlight

constexpr unsigned HAL_LCD_WIDTH = 800;
constexpr unsigned HAL_LCD_HEIGHT = 480;

struct HalLcdTiming {
    uint8_t hfp, hpw, hbp, vfp, vpw, vbp;
};

// Starts continuous scan-out of `frame` (HAL_LCD_WIDTH x HAL_LCD_HEIGHT 16-bit pixels, row after
// row) with the given timing at a 16.384 MHz pixel clock.
void hal_lcd_start(const uint16_t* frame, const HalLcdTiming& timing, bool clock_on_falling_edge);
void hal_lcd_set_timing(const HalLcdTiming& timing);
// The start-of-frame flag; reading clears it.
bool hal_lcd_take_frame_start();

void hal_pwm_set_width(uint8_t width); // backlight pulse width 0..255
void hal_pwm_enable(bool on);
void hal_pwm_select_source(bool alternate);

// ---------------------------------------------------------------- beeper

void hal_beep_start(uint32_t frequency_hz);
void hal_beep_stop(); // output held low
void hal_beep_volume(uint8_t level);

// ---------------------------------------------------------------- watchdog

[[noreturn]] void hal_watchdog_restart();

// ---------------------------------------------------------------- peripheral register area

uint32_t hal_reg_base(); // bus address of the area's first word
uint32_t hal_reg_size(); // its size in bytes
// Word access at a byte offset into the area; false (and nothing touched) outside it or when
// the offset is not word-aligned.
bool hal_reg_read(uint32_t offset, uint32_t* value);
bool hal_reg_write(uint32_t offset, uint32_t value);
