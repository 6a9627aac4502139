// What the board's start-up code calls besides the firmware's entry.
#pragma once

// Clocks, watchdog, SDRAM controller and pin directions. Called by the reset code before .data
// is copied and .bss cleared, so it touches registers and locals only.
extern "C" void board_early_init();

// The processor's IRQ entry, after the start-up code has saved the registers: the firmware's
// `irq_handler`, then the end of the interrupt at the controller.
extern "C" void board_irq();
