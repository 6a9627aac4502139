// Panel supply, panel data lines, the backlight inverter and its brightness.
#pragma once

#include <cstdint>

// Set once the backlight has been switched on for the first time.
extern uint8_t screenLit;

// Both outputs are active low.
void ZQ_Panel_Power(bool on);
void ZQ_LCD_Data(bool on);

// The inverter-enable output in the sense `invEnaHiTrue` gives it, with the PWM output
// switched along when `pwmIsEnable` asks for it.
void ZQ_External_Inverter_On();
void ZQ_External_Inverter_Off();

// Stores `brite` (in RAM only) and sets the PWM width it maps to.
void ZQ_Brite_Set(uint8_t b);
// The first time only: inverter on at the stored brightness.
void ZQ_Visibility_Init();

// Start-up: panel supply, 70 ms, data lines, 200 ms. The backlight follows later.
void powerUpPanel();

// The PWM width for brightness `b`: 255 - v, v running linearly from `minBrite` at 0 to
// `maxBrite` at 255 in whichever direction the two are ordered.
constexpr uint8_t briteToPwmWidth(uint8_t b, uint8_t maxBrite, uint8_t minBrite) {
    unsigned v = maxBrite > minBrite ? minBrite + unsigned(maxBrite - minBrite) * b / 255
                                     : maxBrite + unsigned(minBrite - maxBrite) * (255u - b) / 255;
    return static_cast<uint8_t>(255 - v);
}
