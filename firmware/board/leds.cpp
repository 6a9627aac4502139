/*
 * Drives the board's single-purpose output pins and flashes the user LED. `FlashLed` only arms the
 * shared flash variables; the timer interrupt then calls `ledFlashService`, which counts the ticks
 * and toggles the pin. The user LED is lit by a low level, and `Led` does that inversion for its
 * callers.
 */
#include "leds.h"

#include "hal.h"
#include "timer.h"

volatile uint32_t userLedState;
volatile uint32_t ledState;
volatile uint32_t ledFlashActive;
volatile uint32_t ledFlashVal;

void InitGPIO() {
    // Idle levels: LEDs dark, panel unpowered and its data lines off, chip selects released.
    hal_gpio_write(HalPin::UserLed, true);
    hal_gpio_write(HalPin::SdLed, false);
    hal_gpio_write(HalPin::Vq, false);
    hal_gpio_write(HalPin::Orient0, false);
    hal_gpio_write(HalPin::Orient1, false);
    hal_gpio_write(HalPin::PanelPower, true);
    hal_gpio_write(HalPin::LcdDataEnable, true);
    hal_gpio_write(HalPin::FlashSelect, true);
    hal_gpio_write(HalPin::TouchSelect, true);
}

void Led(bool on) {
    hal_gpio_write(HalPin::UserLed, !on);
}

void FlashLed(uint32_t period) {
    if (period == 0) {
        ledFlashActive = 0;
        Led(false);
        return;
    }
    ledFlashActive = 1;
    ledFlashVal = period;
    ledFlashTimer = period;
}

void ledFlashService() {
    if (!ledFlashActive) return;
    // The tick that finds zero does the toggling: a period of 3 counts down on three ticks and
    // toggles on the fourth.
    if (ledFlashTimer != 0) {
        ledFlashTimer = ledFlashTimer - 1;
        return;
    }
    ledState = ledState ^ 1;
    Led(ledState & 1);
    ledFlashTimer = ledFlashVal;
}

void setSDled(bool on) {
    hal_gpio_write(HalPin::SdLed, on);
}

void setVQpin(uint32_t value) {
    hal_gpio_write(HalPin::Vq, value & 1);
}

uint32_t getVQpin() {
    return hal_gpio_read(HalPin::Vq) ? 1 : 0;
}

void setOrient(uint32_t value) {
    // Only the two low bits count: 2 gives Orient0 low and Orient1 high.
    hal_gpio_write(HalPin::Orient0, value & 1);
    hal_gpio_write(HalPin::Orient1, (value >> 1) & 1);
}
