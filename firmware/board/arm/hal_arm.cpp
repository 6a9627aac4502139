// The board's hardware interface on the system-on-chip's registers: processor, interrupt
// controller, tick timer, serial ports, GPIO, watchdog and the register area.
//
// A minimal port: every operation drives the registers of registers.h, enough for the whole
// firmware to link and start on the board; clock trees, pin multiplexing and the chips' exact
// timings are the board bring-up's to confirm.
#include "firmware/board/arm/board_init.h"
#include "firmware/board/arm/registers.h"
#include "firmware/board/hal.h"

using namespace board;

namespace {

constexpr uint32_t CPSR_IRQ_MASK = 1u << 7;

uint32_t readCpsr() {
    uint32_t cpsr;
    asm volatile("mrs %0, cpsr" : "=r"(cpsr));
    return cpsr;
}

void writeCpsrControl(uint32_t cpsr) {
    asm volatile("msr cpsr_c, %0" : : "r"(cpsr) : "memory");
}

// Where each pin of the interface is wired, all on the one GPIO bank.
constexpr uint8_t PIN_BIT[static_cast<unsigned>(HalPin::Count)] = {
    0,  // UserLed
    1,  // SdLed
    2,  // Vq
    3,  // Orient0
    4,  // Orient1
    5,  // PanelPower
    6,  // LcdDataEnable
    7,  // InverterEnable
    8,  // SpeakerSelect
    9,  // SdPower
    10, // FlashSelect
    11, // TouchSelect
    12, // SdDetect (input)
    13, // PenDown (input)
};
constexpr uint32_t OUTPUT_PINS = (1u << 12) - 1; // bits 0 .. 11
// Outputs high from the start, until the firmware sets them: user LED dark, panel, LCD data and
// card power off, internal speaker, both chip selects released.
constexpr uint32_t OUTPUTS_HIGH_AT_RESET =
    1u << 0 | 1u << 5 | 1u << 6 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 11;

uint32_t uartReg(unsigned port, uint32_t offset) {
    return uart::BASE[port & 1] + offset;
}

} // namespace

// ---------------------------------------------------------------- start-up

// Runs from the reset code before .data and .bss exist: registers and locals only.
extern "C" void board_early_init() {
    reg(wdt::CONTROL) = wdt::KEY;   // the watchdog runs after reset; the firmware starts it itself
    reg(sysc::PLL) = 24u << 8 | 1u; // 16.384 MHz crystal x 24 / 2 = 196.608 MHz core clock
    while (!(reg(sysc::PLL_STATUS) & sysc::PLL_LOCKED))
        hal_idle();
    reg(sysc::PERIPHERAL_CLOCKS) = 0xFFFFFFFF;

    // 32 MiB of 16-bit SDRAM at 98.304 MHz: 9 column and 13 row bits, 4 banks, CAS latency 2.
    reg(sysc::SDRAM_CONFIG) = 9u | 13u << 4 | 2u << 8 | 1u << 12 | 2u << 16;
    reg(sysc::SDRAM_TIMING) = 2u | 2u << 4 | 5u << 8 | 7u << 12;
    reg(sysc::SDRAM_COMMAND) = sysc::SDRAM_NOP;
    for (int i = 0; i < 20000; ++i) // at least 200 us of power-up pause
        asm volatile("");
    reg(sysc::SDRAM_COMMAND) = sysc::SDRAM_PRECHARGE_ALL;
    for (int i = 0; i < 8; ++i)
        reg(sysc::SDRAM_COMMAND) = sysc::SDRAM_AUTO_REFRESH;
    reg(sysc::SDRAM_MODE) = 2u << 4 | 1u; // CAS latency 2, burst of 2
    reg(sysc::SDRAM_COMMAND) = sysc::SDRAM_LOAD_MODE;
    reg(sysc::SDRAM_REFRESH) = 760; // 7.8 us
    reg(sysc::SDRAM_COMMAND) = sysc::SDRAM_NORMAL;

    reg(gpio::SET) = OUTPUTS_HIGH_AT_RESET;
    reg(gpio::CLEAR) = OUTPUT_PINS & ~OUTPUTS_HIGH_AT_RESET;
    reg(gpio::DIRECTION) = OUTPUT_PINS;
}

// The processor's IRQ entry (start-up code) lands here with the registers saved.
extern "C" void board_irq() {
    irq_handler();
    reg(intc::END_OF_INTERRUPT) = 0;
}

// ---------------------------------------------------------------- CPU and idling

// Nothing to do: a wait-for-interrupt here would hold a loop that polls a status bit no
// interrupt changes until the next tick.
void hal_idle() {}

uint32_t hal_irq_disable() {
    const uint32_t cpsr = readCpsr();
    writeCpsrControl(cpsr | CPSR_IRQ_MASK);
    return cpsr & CPSR_IRQ_MASK;
}

void hal_irq_restore(uint32_t previous) {
    if (!(previous & CPSR_IRQ_MASK)) hal_irq_enable();
}

void hal_irq_enable() {
    writeCpsrControl(readCpsr() & ~CPSR_IRQ_MASK);
}

// ---------------------------------------------------------------- interrupt controller

void hal_intc_disable_all() {
    reg(intc::ENABLE_CLEAR) = 0xFFFFFFFF;
    reg(intc::ENABLE_CLEAR + 4) = 0xFFFFFFFF;
    reg(intc::FAST_SELECT) = 0;
    reg(intc::FAST_SELECT + 4) = 0;
}

void hal_intc_enable(unsigned source, bool fast) {
    if (source >= HAL_IRQ_SOURCES) return;
    const uint32_t bank = 4 * (source / 32), bit = 1u << (source % 32);
    if (fast)
        reg(intc::FAST_SELECT + bank) |= bit;
    else
        reg(intc::FAST_SELECT + bank) &= ~bit;
    reg(intc::ENABLE_SET + bank) = bit;
}

void hal_intc_disable(unsigned source) {
    if (source >= HAL_IRQ_SOURCES) return;
    reg(intc::ENABLE_CLEAR + 4 * (source / 32)) = 1u << (source % 32);
}

int hal_intc_pending() {
    const uint32_t current = reg(intc::CURRENT);
    return (current & intc::NONE_PENDING) ? -1 : static_cast<int>(current % HAL_IRQ_SOURCES);
}

// ---------------------------------------------------------------- tick timer

void hal_timer_start(uint32_t period) {
    reg(timer::CONTROL) = 0;
    reg(timer::PERIOD) = period;
    reg(timer::STATUS) = timer::RESTARTED;
    reg(timer::CONTROL) = timer::PRESCALE_6 | timer::IRQ_ON_RESTART | timer::ENABLE;
}

uint32_t hal_timer_counter() {
    return reg(timer::COUNTER);
}

void hal_timer_ack() {
    reg(timer::STATUS) = timer::RESTARTED;
}

// ---------------------------------------------------------------- serial ports 0 and 1

void hal_uart_init(unsigned port) {
    reg(uartReg(port, uart::IRQ_ENABLE)) = 0;
    reg(uartReg(port, uart::LINE_CONTROL)) = uart::EIGHT_N_ONE;
    reg(uartReg(port, uart::MODEM_CONTROL)) = 0;
}

void hal_uart_set_baud(unsigned port, uint32_t baud) {
    if (baud == 0) return;
    const uint32_t divisor = (UART_CLOCK_HZ + 8 * baud) / (16 * baud);
    reg(uartReg(port, uart::DIVISOR)) = divisor ? divisor : 1;
}

bool hal_uart_rx_ready(unsigned port) {
    return reg(uartReg(port, uart::LINE_STATUS)) & uart::RX_READY;
}

uint8_t hal_uart_read(unsigned port) {
    return static_cast<uint8_t>(reg(uartReg(port, uart::DATA)));
}

bool hal_uart_tx_ready(unsigned port) {
    return reg(uartReg(port, uart::LINE_STATUS)) & uart::TX_READY;
}

bool hal_uart_tx_empty(unsigned port) {
    return reg(uartReg(port, uart::LINE_STATUS)) & uart::TX_EMPTY;
}

void hal_uart_write(unsigned port, uint8_t byte) {
    reg(uartReg(port, uart::DATA)) = byte;
}

void hal_uart_rx_irq(unsigned port, bool enable) {
    volatile uint32_t& ier = reg(uartReg(port, uart::IRQ_ENABLE));
    ier = enable ? (ier | uart::IRQ_RX) : (ier & ~uart::IRQ_RX);
}

void hal_uart_tx_irq(unsigned port, bool enable) {
    volatile uint32_t& ier = reg(uartReg(port, uart::IRQ_ENABLE));
    ier = enable ? (ier | uart::IRQ_TX) : (ier & ~uart::IRQ_TX);
}

void hal_uart_set_rts(unsigned port, bool high) {
    if ((port & 1) != 1) return; // only port 1 has the output wired
    volatile uint32_t& mcr = reg(uartReg(1, uart::MODEM_CONTROL));
    mcr = high ? (mcr | uart::RTS_HIGH) : (mcr & ~uart::RTS_HIGH);
}

// ---------------------------------------------------------------- GPIO

void hal_gpio_write(HalPin pin, bool high) {
    if (pin >= HalPin::Count) return;
    reg(high ? gpio::SET : gpio::CLEAR) = 1u << PIN_BIT[static_cast<unsigned>(pin)];
}

bool hal_gpio_read(HalPin pin) {
    if (pin >= HalPin::Count) return true;
    const uint32_t bit = 1u << PIN_BIT[static_cast<unsigned>(pin)];
    return reg((bit & OUTPUT_PINS) ? gpio::OUTPUT : gpio::INPUT) & bit;
}

// ---------------------------------------------------------------- watchdog

void hal_watchdog_restart() {
    hal_irq_disable();
    reg(wdt::TIMEOUT) = wdt::KEY | 1;
    reg(wdt::CONTROL) = wdt::KEY | wdt::RESET_ON_TIMEOUT | wdt::ENABLE;
    for (;;)
        hal_idle();
}

// ---------------------------------------------------------------- peripheral register area

uint32_t hal_reg_base() {
    return SYSTEM_AREA_BASE;
}

uint32_t hal_reg_size() {
    return SYSTEM_AREA_SIZE;
}

bool hal_reg_read(uint32_t offset, uint32_t* value) {
    if (offset >= SYSTEM_AREA_SIZE || offset % 4 != 0) return false;
    *value = reg(SYSTEM_AREA_BASE + offset);
    return true;
}

bool hal_reg_write(uint32_t offset, uint32_t value) {
    if (offset >= SYSTEM_AREA_SIZE || offset % 4 != 0) return false;
    reg(SYSTEM_AREA_BASE + offset) = value;
    return true;
}
