// The board's hardware interface, implemented on the simulated board's device models.
#include "board.h"
#include "firmware/board/hal.h"

using sim::currentBoard;

namespace {
// Charges one halCall at its default price before returning the board, so time is accounted for
// before the device model is touched. Functions needing the board more than once keep the
// reference, since a second cost() would charge again.
sim::Board& cost() {
    sim::Board& b = currentBoard();
    b.halCall();
    return b;
}
} // namespace

void hal_idle() {
    currentBoard().idle();
}
// The result is the state hal_irq_restore takes back as `previous`. These processor-level calls go
// straight to the board without the charge made by cost().
uint32_t hal_irq_disable() {
    return currentBoard().irqDisable();
}
void hal_irq_restore(uint32_t previous) {
    currentBoard().irqRestore(previous);
}
void hal_irq_enable() {
    currentBoard().irqEnable();
}

void hal_intc_disable_all() {
    cost().intc().disableAll();
}
// The unnamed flag has no effect here; the interrupt controller model is given only the source.
void hal_intc_enable(unsigned source, bool) {
    cost().intc().enable(source);
}
void hal_intc_disable(unsigned source) {
    cost().intc().disable(source);
}
int hal_intc_pending() {
    return cost().intc().pending();
}

void hal_timer_start(uint32_t period) {
    cost().timer().start(period);
}
uint32_t hal_timer_counter() {
    return cost().timer().counter();
}
void hal_timer_ack() {
    cost().timer().ack();
}

// Clears just the two interrupt enables. Baud rate, holding registers and request-to-send keep
// whatever state they had.
void hal_uart_init(unsigned port) {
    sim::Uart& u = cost().uart(port);
    u.enableRxIrq(false);
    u.enableTxIrq(false);
}
void hal_uart_set_baud(unsigned port, uint32_t baud) {
    cost().uart(port).setBaud(baud);
}
bool hal_uart_rx_ready(unsigned port) {
    return cost().uart(port).rxReady();
}
uint8_t hal_uart_read(unsigned port) {
    return cost().uart(port).read();
}
bool hal_uart_tx_ready(unsigned port) {
    return cost().uart(port).txReady();
}
// Stricter than hal_uart_tx_ready: the shift register must have finished too. Dropping
// request-to-send on ready alone could cut off the frame still going out, which the UART then
// counts as undriven.
bool hal_uart_tx_empty(unsigned port) {
    return cost().uart(port).txEmpty();
}
void hal_uart_write(unsigned port, uint8_t byte) {
    cost().uart(port).write(byte);
}
void hal_uart_rx_irq(unsigned port, bool enable) {
    cost().uart(port).enableRxIrq(enable);
}
void hal_uart_tx_irq(unsigned port, bool enable) {
    cost().uart(port).enableTxIrq(enable);
}
void hal_uart_set_rts(unsigned port, bool high) {
    sim::Board& b = cost();
    // Only bit 0 of the port is tested, after the charge, so an ignored call still costs time.
    if ((port & 1) != 1) return; // only port 1 has the output
    // Repeating the current level must not emit: an Rts event stands for a change.
    if (b.uart(1).rts() == high) return;
    b.uart(1).setRts(high);
    b.emit(sim::EventKind::Rts, 1, high);
}

void hal_gpio_write(HalPin pin, bool high) {
    // An invalid pin returns before cost(), so it takes no simulated time.
    if (pin >= HalPin::Count) return;
    sim::Board& b = cost();
    b.gpio().write(pin, high);
    // The select pin is active low: writing false selects the controller. A change of level also
    // drops any partly clocked control byte or result.
    if (pin == HalPin::TouchSelect) b.touch().select(!high);
    // A tone moves to the other speaker at once.
    if (pin == HalPin::SpeakerSelect && b.beeper().sounding() &&
        b.beeper().start(b.now(), b.beeper().frequency(), !high))
        b.emitTone();
}
bool hal_gpio_read(HalPin pin) {
    if (pin >= HalPin::Count) return true;
    sim::Board& b = cost();
    // This level comes from the touch model, not the stored GPIO state: low while a finger presses
    // and the pen interrupt is enabled.
    if (pin == HalPin::PenDown) return b.touch().penLineHigh();
    return b.gpio().read(pin);
}

void hal_spia_init() {
    cost();
}
// Eight bits at the bus's 2 MHz clock.
uint8_t hal_spia_exchange(uint8_t out) {
    // 8 bits at 2 MHz take 4 us. That replaces the default charge, so cost() is not used here.
    sim::Board& b = currentBoard();
    b.halCall(4 * sim::NS_PER_US);
    return b.touch().exchange(out);
}

bool hal_sd_enabled() {
    return cost().sd().enabled();
}
void hal_sd_enable(bool on) {
    cost().sd().enable(on);
}
void hal_sd_lines_low() {
    cost();
}
void hal_sd_set_clock(bool) {
    cost();
}
void hal_sd_command(uint8_t, uint32_t, HalSdResponse, HalSdData) {
    cost();
}
uint32_t hal_sd_response(unsigned) {
    // The comma operator charges the call, discards the board reference and yields 0.
    return cost(), 0;
}
uint32_t hal_sd_status() {
    return cost().sd().status();
}
void hal_sd_clear_status(uint32_t) {
    cost();
}
void hal_sd_read_block(uint8_t* block512) {
    cost().sd().readBlock(block512);
}
void hal_sd_write_block(const uint8_t*) {
    cost();
}

void hal_lcd_start(const uint16_t* frame, const HalLcdTiming& timing, bool falling) {
    cost().lcd().start(frame, timing, falling);
}
void hal_lcd_set_timing(const HalLcdTiming& timing) {
    cost().lcd().setTiming(timing);
}
bool hal_lcd_take_frame_start() {
    return cost().lcd().takeFrameStart();
}

void hal_pwm_set_width(uint8_t width) {
    cost().backlight().width = width;
}
void hal_pwm_enable(bool on) {
    cost().backlight().enabled = on;
}
void hal_pwm_select_source(bool alternate) {
    cost().backlight().alternateSource = alternate;
}

// The speaker-select pin is low for the external speaker.
void hal_beep_start(uint32_t hz) {
    sim::Board& b = cost();
    // The speaker is picked from the pin's level at this moment; hal_gpio_write moves a tone
    // already sounding. An event goes out only if the beeper's call returns true, as with stop and
    // volume below.
    if (b.beeper().start(b.now(), hz, !b.gpio().read(HalPin::SpeakerSelect))) b.emitTone();
}
void hal_beep_stop() {
    sim::Board& b = cost();
    if (b.beeper().stop(b.now())) b.emitTone();
}
void hal_beep_volume(uint8_t level) {
    sim::Board& b = cost();
    if (b.beeper().setVolume(b.now(), level)) b.emitTone();
}

void hal_watchdog_restart() {
    currentBoard().watchdogRestart();
}

uint32_t hal_reg_base() {
    return sim::RegisterArea::BASE;
}
uint32_t hal_reg_size() {
    return sim::RegisterArea::SIZE;
}
bool hal_reg_read(uint32_t offset, uint32_t* value) {
    return cost().registers().read(offset, value);
}
bool hal_reg_write(uint32_t offset, uint32_t value) {
    return cost().registers().write(offset, value);
}
