#include "startup.h"

#include "firmware/board/hal.h"
#include "firmware/board/interrupt.h"
#include "firmware/board/leds.h"
#include "firmware/board/panel_power.h"
#include "firmware/board/timer.h"
#include "firmware/config/settings.h"
#include "firmware/gui/gui.h"
#include "firmware/core/main_loop.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/serial/transmit.h"
#include "firmware/storage/i2c_eeprom.h"
#include "firmware/storage/serial_flash.h"

namespace {

[[noreturn]] void resetEntry() {
    interrupt_init();
    InitEverything();
    ZQ_main();
    GUIDEMO_main();
}

} // namespace

void InitEverything() {
    InitGPIO();
    InitSerialFlash();
    ZQ_SerialFlash_Identify();
    InitI2C();
    ZQ_TimerInit();
}

void ZQ_main() {
    // The ports open on the stored rates before anything else of the record is looked at.
    ZQ_EEPROM_Load();
    ZQ_COM_Init0();
    ZQ_COM_Init1();
    ZQ_EEPROM_Init();
    if (!rs485ModeOn() && eepromData.mainPort == 1) {
        makeUart1Main();
        prevMain = 1;
    }
    GUI_Init();   // the graphics library starts the display controller
    powerUpPanel();
}

void GUIDEMO_main() {
    ZQ_Visibility_Init();
    EEpromWrite(EEPROM_START_MARKER, 0xA5);   // nothing reads it; units in the field expect it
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
