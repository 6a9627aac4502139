// Start-up of the controller: board bring-up, system start and the start-up screen.
#pragma once

#include <cstdint>

// Start-up from reset, step by step in this order.
enum class StartupStep : uint8_t {
    Board,   // interrupt controller, then InitEverything
    Ports,   // settings record loaded, ports opened, configuration applied, port roles set
    Library, // the graphics library started (it starts the display controller)
    Panel,   // the panel powered
    Image,   // the resource image loaded; the end of ZQ_main
    Screen,  // the start-up screen, the first prompt, the drawing state saved in slot 0
};

// Board bring-up: pins, Data Flash identification, I2C bus, millisecond timer.
void InitEverything();
void ZQ_main();
[[noreturn]] void GUIDEMO_main();

#ifdef VEKA5_HOSTED
// The entry after reset (the processor's `main` on the board), for the simulated board.
[[noreturn]] void veka5_board_entry();
// Start-up from reset through `last`, returning there instead of entering the main loop: for
// the in-process tests, which bring the controller up exactly as far as they need.
void startUpThrough(StartupStep last);
#endif
