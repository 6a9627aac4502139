// The user LED, the SD activity LED and the panel's single-purpose outputs.
#pragma once

#include <cstdint>

// Owner of the user LED: 0 the system shows activity on it, 1 forced on, 2 forced off.
extern volatile uint32_t userLedState;
extern volatile uint32_t ledState; // bit 0: the state the flashing service last wrote
extern volatile uint32_t ledFlashActive;
extern volatile uint32_t ledFlashVal; // half-period in ms

void InitGPIO();
void Led(bool on);
// period > 0: the LED toggles every period + 1 ms from the tick; 0: flashing stops, LED dark.
void FlashLed(uint32_t period);
void setSDled(bool on);
void setVQpin(uint32_t value);
uint32_t getVQpin();
void setOrient(uint32_t value);

// The tick's LED step.
void ledFlashService();
