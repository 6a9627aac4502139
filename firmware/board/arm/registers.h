// Peripheral registers of the board's ARM926EJ-S system-on-chip, as the board port uses them.
//
// Every block is a set of 32-bit registers at fixed offsets from its base. The system blocks
// (interrupt controller, tick timer, GPIO, watchdog, clock and memory controller) sit in the
// 64 KiB area at 0xFFFF0000 that the register commands may read and write; the bus peripherals
// (serial ports, SPI, I2C, SD host, LCD controller, PWM) sit below it.
//
// Clocks: the peripheral clock runs at 98.304 MHz; the tick timer and the LCD pixel clock take
// it divided by six (16.384 MHz); the serial ports have their own 14.7456 MHz reference, which
// divides evenly into every standard rate.
#pragma once

#include <cstdint>

namespace board {

constexpr uint32_t PERIPHERAL_CLOCK_HZ = 98304000;
constexpr uint32_t UART_CLOCK_HZ = 14745600;

inline volatile uint32_t& reg(uint32_t address) {
    return *reinterpret_cast<volatile uint32_t*>(static_cast<uintptr_t>(address));
}

// ---------------------------------------------------------------- system area

constexpr uint32_t SYSTEM_AREA_BASE = 0xFFFF0000;
constexpr uint32_t SYSTEM_AREA_SIZE = 0x10000;

// Clock and SDRAM controller.
namespace sysc {
constexpr uint32_t BASE = 0xFFFFB000;
constexpr uint32_t PLL = BASE + 0x00;               // multiplier and divider of the main PLL
constexpr uint32_t PLL_STATUS = BASE + 0x04;        // bit 0: locked
constexpr uint32_t PERIPHERAL_CLOCKS = BASE + 0x08; // one enable bit per peripheral
constexpr uint32_t SDRAM_CONFIG = BASE + 0x20;      // columns, rows, banks, bus width, CAS latency
constexpr uint32_t SDRAM_TIMING = BASE + 0x24;      // tRP, tRCD, tRAS, tRC in clocks
constexpr uint32_t SDRAM_REFRESH = BASE + 0x28;     // clocks between auto-refresh commands
constexpr uint32_t SDRAM_COMMAND = BASE + 0x2C;     // the next command the controller issues
constexpr uint32_t SDRAM_MODE = BASE + 0x30;        // value written to the chips' mode register
constexpr uint32_t PLL_LOCKED = 1u << 0;
// SDRAM_COMMAND values.
constexpr uint32_t SDRAM_NORMAL = 0, SDRAM_NOP = 1, SDRAM_PRECHARGE_ALL = 2, SDRAM_LOAD_MODE = 3,
                   SDRAM_AUTO_REFRESH = 4;
} // namespace sysc

namespace wdt {
constexpr uint32_t BASE = 0xFFFFC000;
constexpr uint32_t CONTROL = BASE + 0x00; // writes need KEY in bits 31-24
constexpr uint32_t TIMEOUT = BASE + 0x04; // in 32.768 kHz periods
constexpr uint32_t KEY = 0xA5u << 24;
constexpr uint32_t ENABLE = 1u << 0;
constexpr uint32_t RESET_ON_TIMEOUT = 1u << 1;
} // namespace wdt

namespace gpio {
constexpr uint32_t BASE = 0xFFFFD000;
constexpr uint32_t SET = BASE + 0x00;       // write 1s: outputs high
constexpr uint32_t CLEAR = BASE + 0x04;     // write 1s: outputs low
constexpr uint32_t OUTPUT = BASE + 0x08;    // the output latch
constexpr uint32_t DIRECTION = BASE + 0x0C; // 1 = output
constexpr uint32_t INPUT = BASE + 0x10;     // pin levels
} // namespace gpio

namespace timer {
constexpr uint32_t BASE = 0xFFFFE000;
constexpr uint32_t CONTROL = BASE + 0x00;
constexpr uint32_t PERIOD = BASE + 0x04;  // counts 0 .. PERIOD - 1, then restarts
constexpr uint32_t COUNTER = BASE + 0x08; // the running count
constexpr uint32_t STATUS = BASE + 0x0C;  // write 1s to clear
constexpr uint32_t ENABLE = 1u << 0;
constexpr uint32_t IRQ_ON_RESTART = 1u << 1;
constexpr uint32_t PRESCALE_6 = 5u << 8; // peripheral clock / 6 = 16.384 MHz
constexpr uint32_t RESTARTED = 1u << 0;
} // namespace timer

// Interrupt controller: 64 sources in two banks of 32.
namespace intc {
constexpr uint32_t BASE = 0xFFFFF000;
constexpr uint32_t ENABLE_SET = BASE + 0x00;   // + 4 x bank; write 1s
constexpr uint32_t ENABLE_CLEAR = BASE + 0x08; // + 4 x bank; write 1s
constexpr uint32_t FAST_SELECT = BASE + 0x10;  // + 4 x bank; 1 = routed to FIQ
constexpr uint32_t CURRENT = BASE + 0x20;      // highest-priority pending enabled source
constexpr uint32_t END_OF_INTERRUPT = BASE + 0x24;
constexpr uint32_t NONE_PENDING = 1u << 31;
} // namespace intc

// ---------------------------------------------------------------- bus peripherals

// Serial ports: receive and transmit holding registers, no FIFOs.
namespace uart {
constexpr uint32_t BASE[2] = {0xFFF80000, 0xFFF81000};
constexpr uint32_t DATA = 0x00; // read: received byte; write: byte to send
constexpr uint32_t IRQ_ENABLE = 0x04;
constexpr uint32_t LINE_CONTROL = 0x0C;
constexpr uint32_t MODEM_CONTROL = 0x10;
constexpr uint32_t LINE_STATUS = 0x14;
constexpr uint32_t DIVISOR = 0x20;   // UART clock / (16 x rate)
constexpr uint32_t IRQ_RX = 1u << 0; // a received byte waits
constexpr uint32_t IRQ_TX = 1u << 1; // the transmit holding register is free
constexpr uint32_t EIGHT_N_ONE = 0x03;
constexpr uint32_t RTS_HIGH = 1u << 1;
constexpr uint32_t RX_READY = 1u << 0;
constexpr uint32_t TX_READY = 1u << 5;
constexpr uint32_t TX_EMPTY = 1u << 6;
} // namespace uart

namespace spi {
constexpr uint32_t BASE_A = 0xFFF84000; // touch controller
constexpr uint32_t BASE_B = 0xFFF85000; // Data Flash
constexpr uint32_t CONTROL = 0x00;
constexpr uint32_t STATUS = 0x04;
constexpr uint32_t DATA = 0x08; // write: queue a frame; read: oldest received frame
constexpr uint32_t ENABLE = 1u << 0;
constexpr uint32_t MASTER = 1u << 1;
constexpr uint32_t EIGHT_BITS = 7u << 4;
constexpr uint32_t DIVIDER_SHIFT = 8; // bit clock = peripheral clock / (2 x (divider + 1))
constexpr uint32_t TX_ROOM = 1u << 0;
constexpr uint32_t RX_READY = 1u << 1;
constexpr uint32_t BUSY = 1u << 2;
} // namespace spi

// I2C master, one byte a command.
namespace i2c {
constexpr uint32_t BASE = 0xFFF88000;
constexpr uint32_t CONTROL = BASE + 0x00;
constexpr uint32_t DIVIDER = BASE + 0x04; // bit clock = peripheral clock / (4 x divider)
constexpr uint32_t COMMAND = BASE + 0x08;
constexpr uint32_t DATA = BASE + 0x0C;
constexpr uint32_t STATUS = BASE + 0x10; // write 1s to clear DONE
constexpr uint32_t ENABLE = 1u << 0;
constexpr uint32_t START = 1u << 0; // (repeated) START before the byte
constexpr uint32_t STOP = 1u << 1;  // STOP on its own
constexpr uint32_t WRITE = 1u << 2; // send DATA, take the acknowledge
constexpr uint32_t READ = 1u << 3;  // receive into DATA
constexpr uint32_t NACK = 1u << 4;  // with READ: answer with no-acknowledge
constexpr uint32_t DONE = 1u << 0;
constexpr uint32_t GOT_NACK = 1u << 1;
} // namespace i2c

// SD host controller with a one-block data buffer.
namespace sd {
constexpr uint32_t BASE = 0xFFF8C000;
constexpr uint32_t CLOCK = BASE + 0x00; // bit clock = peripheral clock / (2 x (divider + 1))
constexpr uint32_t CONTROL = BASE + 0x04;
constexpr uint32_t ARGUMENT = BASE + 0x08;
constexpr uint32_t COMMAND = BASE + 0x0C;  // writing it sends the command
constexpr uint32_t RESPONSE = BASE + 0x10; // + 4 x word
constexpr uint32_t STATUS = BASE + 0x20;   // bits as HalSdStatus
constexpr uint32_t STATUS_CLEAR = BASE + 0x24;
constexpr uint32_t BUFFER = BASE + 0x28; // 128 words a block, first byte in bits 7-0
constexpr uint32_t CLOCK_ON = 1u << 31;
constexpr uint32_t HOST_OWNS_LINES = 1u << 0;
constexpr uint32_t LINES_LOW = 1u << 1;
constexpr uint32_t RESPONSE_SHIFT = 8; // HalSdResponse in bits 9-8
constexpr uint32_t DATA_SHIFT = 10;    // HalSdData in bits 11-10
} // namespace sd

namespace lcd {
constexpr uint32_t BASE = 0xFFF90000;
constexpr uint32_t CONTROL = BASE + 0x00;
constexpr uint32_t HORIZONTAL = BASE + 0x04; // front porch 7-0, pulse 15-8, back porch 23-16
constexpr uint32_t VERTICAL = BASE + 0x08;   // the same for lines
constexpr uint32_t SIZE = BASE + 0x0C;       // width - 1 in 15-0, height - 1 in 31-16
constexpr uint32_t FRAME = BASE + 0x10;      // bus address of the frame buffer
constexpr uint32_t STATUS = BASE + 0x14;     // write 1s to clear
constexpr uint32_t CLOCK = BASE + 0x18;      // pixel clock = peripheral clock / divider
constexpr uint32_t ENABLE = 1u << 0;
constexpr uint32_t RGB565 = 1u << 1;
constexpr uint32_t FALLING_EDGE = 1u << 2;
constexpr uint32_t FRAME_START = 1u << 0;
} // namespace lcd

// Two PWM channels: 0 drives the backlight, 1 the beeper.
namespace pwm {
constexpr uint32_t BASE = 0xFFF94000;
constexpr uint32_t CHANNEL = 0x10; // channel n at BASE + n x CHANNEL
constexpr uint32_t CONTROL = 0x00;
constexpr uint32_t PERIOD = 0x04; // in the channel's clock
constexpr uint32_t WIDTH = 0x08;
constexpr uint32_t VOLUME = BASE + 0x20; // beeper level, 0 .. 255
constexpr uint32_t ENABLE = 1u << 0;
constexpr uint32_t ALTERNATE_SOURCE = 1u << 1;
constexpr uint32_t PRESCALE_96 = 95u << 8; // peripheral clock / 96 = 1.024 MHz
} // namespace pwm

} // namespace board
