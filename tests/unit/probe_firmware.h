// A tiny program for the simulated board, for tests of the machinery around it (board process,
// scenario runner) that must not depend on what the real firmware says. It lives in this
// header, included by those tests only, under names of its own, so it can never stand in for
// the firmware.
//
// It announces each start as "start S seen N\r" (S: starts of this process, N: bytes seen
// since power-on; the parent never runs it, so a real reset shows "start 1 seen 0" again),
// echoes what it receives on port 0, and on these bytes:
//   'W' restarts through the watchdog     'A' aborts
//   'F' starts the LCD on a red frame     'X' holds the host with XOFF for 10 ms
//   'Z' holds the host with XOFF for good 'L' toggles the user LED
//   'G' turns the frame green
// With `listenAfterMs` set (in the parent, before power-on), port 0 starts listening only after
// that many milliseconds, after its start text; NEVER_LISTEN keeps it deaf.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "firmware/board/hal.h"
#include "sim/board/board_process.h"

namespace sim {

namespace probe {

inline int starts = 0;
inline unsigned seen = 0;
inline volatile unsigned ticks = 0;
inline uint8_t ring[64];
inline volatile unsigned head = 0;
inline unsigned tail = 0;
inline uint16_t frame[HAL_LCD_WIDTH * HAL_LCD_HEIGHT];
inline unsigned listenAfterMs = 0;
constexpr unsigned NEVER_LISTEN = ~0u;

inline void irq() {
    int source = hal_intc_pending();
    if (source == HAL_IRQ_TIMER) {
        hal_timer_ack();
        ticks = ticks + 1;
    } else if (source == HAL_IRQ_UART0) {
        while (hal_uart_rx_ready(0)) {
            ring[head % sizeof ring] = hal_uart_read(0);
            head = head + 1;
        }
    }
}

inline void put(uint8_t c) {
    while (!hal_uart_tx_ready(0))
        hal_idle();
    hal_uart_write(0, c);
}

inline void entry() {
    ++starts;
    hal_intc_disable_all();
    hal_uart_init(0);
    hal_uart_set_baud(0, 115200);
    if (listenAfterMs == 0) hal_uart_rx_irq(0, true);
    hal_intc_enable(HAL_IRQ_UART0, false);
    hal_intc_enable(HAL_IRQ_TIMER, false);
    hal_timer_start(HAL_TIMER_CLOCK_HZ / 1000);
    hal_irq_enable();
    char text[48];
    std::snprintf(text, sizeof text, "start %d seen %u\r", starts, seen);
    for (const char* p = text; *p; ++p)
        put(static_cast<uint8_t>(*p));
    if (listenAfterMs != 0) {
        while (listenAfterMs == NEVER_LISTEN || ticks < listenAfterMs)
            hal_idle();
        hal_uart_rx_irq(0, true);
    }
    unsigned releaseAt = 0;
    bool led = false;
    for (;;) {
        while (head == tail && !(releaseAt && ticks >= releaseAt))
            hal_idle();
        if (releaseAt && ticks >= releaseAt) {
            put(0x11);
            releaseAt = 0;
            continue;
        }
        uint8_t c = ring[tail % sizeof ring];
        ++tail;
        ++seen;
        switch (c) {
        case 'W': hal_watchdog_restart();
        case 'A': std::abort();
        case 'F':
            for (uint16_t& px : frame)
                px = 0xF800;
            hal_lcd_start(frame, HalLcdTiming{40, 48, 40, 13, 3, 29}, false);
            break;
        case 'G': // the buffer green, without starting the LCD again
            for (uint16_t& px : frame)
                px = 0x07E0;
            break;
        case 'X':
            put(0x13);
            releaseAt = ticks + 10;
            break;
        case 'Z': put(0x13); break;
        case 'L':
            led = !led;
            hal_gpio_write(HalPin::UserLed, !led); // low = lit
            break;
        default: put(c);
        }
    }
}

} // namespace probe

inline Firmware probeFirmware() {
    return Firmware{probe::entry, probe::irq};
}

} // namespace sim
