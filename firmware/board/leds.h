// The user LED and the board's single-purpose outputs.
#pragma once

#include <cstdint>

// Owner of the user LED: 0 the system shows activity on it, 1 forced on, 2 forced off.
extern volatile uint32_t userLedState;

void InitGPIO();
void Led(bool on);
