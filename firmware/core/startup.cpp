#include "startup.h"

#include <cstring>

#include "firmware/board/hal.h"
#include "firmware/board/interrupt.h"
#include "firmware/board/leds.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/core/main_loop.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/serial/transmit.h"

namespace {

// The settings the controller starts with while the record cannot be read: a blank device
// holds 0xFF everywhere, and every field with a built-in default takes it.
void loadSettings() {
    std::memset(&eepromData, 0xFF, sizeof eepromData);
    fillSettingsDefaults(eepromData);
}

[[noreturn]] void resetEntry() {
    interrupt_init();
    InitEverything();
    ZQ_main();
    GUIDEMO_main();
}

} // namespace

void InitEverything() {
    InitGPIO();
    ZQ_TimerInit();
}

void ZQ_main() {
    loadSettings();
    ZQ_COM_Init0();
    ZQ_COM_Init1();
    if (!rs485ModeOn() && eepromData.mainPort == 1) {
        makeUart1Main();
        prevMain = 1;
    }
}

void GUIDEMO_main() {
    if (!rs485ModeOn()) txString(">\r");
    if (eepromData.demoMac == 0xFF) eepromData.demoMac = 1;
    for (;;) {
        if (!mainLoopPass()) hal_idle();
    }
}

#ifdef VEKA5_HOSTED
void veka5_board_entry() { resetEntry(); }
#else
int main() { resetEntry(); }
#endif
