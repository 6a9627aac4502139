// The simulated board: the device models, the processor's interrupt state and the passage of
// virtual time as the firmware sees it.
//
// Time moves only inside HAL operations: each costs a little, and hal_idle jumps straight to
// the next event. Interrupts are taken at those points when the processor has them enabled.
// A run limit keeps the clock from passing a time the host side has not allowed yet; on
// reaching it the board calls its yield hook, which hands control to the host side.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "devices/beeper.h"
#include "devices/gpio.h"
#include "devices/host_port.h"
#include "devices/i2c_eeprom.h"
#include "devices/interrupt_controller.h"
#include "devices/lcd.h"
#include "devices/panel.h"
#include "devices/register_area.h"
#include "devices/sd_host.h"
#include "devices/spi_flash.h"
#include "devices/tick_timer.h"
#include "devices/touch_controller.h"
#include "devices/uart.h"
#include "event.h"
#include "scheduler.h"
#include "storage.h"

namespace sim {

class Board {
  public:
    static constexpr Time HAL_CALL_COST = NS_PER_US;
    // An on-chip register of a bus controller that the drivers poll byte by byte (SPI): a fraction
    // of the general cost, so that streaming a resource image takes about as long as on the board.
    static constexpr Time REGISTER_ACCESS_COST = NS_PER_US / 10;
    static constexpr unsigned PORTS = 2;

    struct Options {
        Time start = 0;
        std::function<void()> irqEntry; // the firmware's interrupt entry
        BoardStorage storage;           // EEPROM and Data Flash contents (blank when not given)
    };

    explicit Board(Options options);
    ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    Scheduler& scheduler() { return scheduler_; }
    Time now() const { return scheduler_.now(); }

    InterruptController& intc() { return intc_; }
    TickTimer& timer() { return timer_; }
    Uart& uart(unsigned port) { return *uarts_[port & 1]; }
    HostPort& host(unsigned port) { return *hosts_[port & 1]; }
    Gpio& gpio() { return gpio_; }
    Lcd& lcd() { return lcd_; }
    RegisterArea& registers() { return registers_; }
    Backlight& backlight() { return backlight_; }
    Beeper& beeper() { return beeper_; }
    SdHost& sd() { return sd_; }
    I2cEeprom& eeprom() { return eeprom_; }
    SpiFlash& flash() { return flash_; }
    TouchController& touch() { return touch_; }

    // --- the processor, as the HAL sees it
    void halCall(Time cost = HAL_CALL_COST); // the cost of one HAL operation, then pending interrupts
    void idle();                             // on to the next event, then pending interrupts
    void busy(Time duration);                // a HAL operation that keeps the processor for a while
    uint32_t irqDisable();
    void irqRestore(uint32_t previous);
    void irqEnable();
    bool inInterrupt() const { return inHandler_; }
    [[noreturn]] void watchdogRestart();

    // --- run control, for the host side
    void setLimit(Time limit) { limit_ = limit; }
    Time limit() const { return limit_; }
    // Called when the clock reaches the limit. It must raise the limit or not return.
    std::function<void()> yieldHook;
    // Makes the board yield at the next opportunity (a stop condition was met).
    void stopSoon() {
        if (limit_ > now()) limit_ = now();
    }
    // Runs the devices and interrupts up to `t` with no firmware main line running.
    void runUntil(Time t);
    // Called by the watchdog restart; must not return.
    std::function<void()> onWatchdog;

    // A port listens from the moment its UART interrupts on a received byte, the interrupt
    // controller passes that interrupt on and the processor takes interrupts: a byte the host
    // sends from then on reaches the firmware; one sent earlier is lost, as on the wire. It stays
    // so for the rest of the power-on (the firmware masks interrupts only for moments, and the
    // UART keeps the byte meanwhile). `onListening` is told once per port, at that moment.
    bool listening(unsigned port) const { return listening_[port & 1]; }
    std::function<void(unsigned port)> onListening;

    std::function<void(const Event&)> onEvent;
    void emit(EventKind kind, uint8_t port, uint8_t value, uint32_t hz = 0) {
        if (onEvent) onEvent(Event{now(), kind, port, value, hz});
    }
    // The beeper's tone event for what it sounds now.
    void emitTone() {
        if (beeper_.sounding())
            emit(EventKind::ToneOn, beeper_.external(), beeper_.volume(), beeper_.frequency());
        else
            emit(EventKind::ToneOff, 0, 0);
    }

  private:
    void advanceTo(Time target);
    void deliverInterrupts();
    void reachLimit();
    void noteListening();

    Scheduler scheduler_;
    InterruptController intc_;
    TickTimer timer_;
    std::array<Uart*, PORTS> uarts_{};
    std::array<HostPort*, PORTS> hosts_{};
    Gpio gpio_;
    Lcd lcd_;
    RegisterArea registers_;
    Backlight backlight_;
    Beeper beeper_;
    SdHost sd_;
    bool ownsStorage_ = false;
    BoardStorage storage_;
    I2cEeprom eeprom_;
    SpiFlash flash_;
    TouchController touch_;
    std::function<void()> irqEntry_;
    bool irqEnabled_ = false; // the processor starts with interrupts masked
    bool inHandler_ = false;
    Time limit_ = TIME_NEVER;
    std::array<bool, PORTS> listening_{};
    bool allListening_ = false;
};

// The board of this process; HAL operations act on it.
Board& currentBoard();

} // namespace sim
