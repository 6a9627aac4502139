#include "leds.h"

#include "hal.h"

volatile uint32_t userLedState;

void InitGPIO() {
    // Idle levels: LEDs dark, panel unpowered and its data lines off, card power off.
    hal_gpio_write(HalPin::UserLed, true);
    hal_gpio_write(HalPin::SdLed, false);
    hal_gpio_write(HalPin::PanelPower, true);
    hal_gpio_write(HalPin::LcdDataEnable, true);
    hal_gpio_write(HalPin::FlashSelect, true);
    hal_gpio_write(HalPin::TouchSelect, true);
}

void Led(bool on) { hal_gpio_write(HalPin::UserLed, !on); }
