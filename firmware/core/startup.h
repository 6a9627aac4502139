// Start-up of the controller: board bring-up, system start and the start-up screen.
#pragma once

#include <cstdint>

void InitEverything();
void ZQ_main();
[[noreturn]] void GUIDEMO_main();

#ifdef VEKA5_HOSTED
// The entry after reset (the processor's `main` on the board), for the simulated board.
[[noreturn]] void veka5_board_entry();
#endif
