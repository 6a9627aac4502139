#include "startup.h"

#include <cstdio>

#include "firmware/board/beeper.h"
#include "firmware/board/hal.h"
#include "firmware/board/interrupt.h"
#include "firmware/board/leds.h"
#include "firmware/board/panel_power.h"
#include "firmware/board/timer.h"
#include "firmware/common/version.h"
#include "firmware/config/settings.h"
#include "firmware/core/interpreter.h"
#include "firmware/core/main_loop.h"
#include "firmware/graphics/bitmap_drawing.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/gui/gui.h"
#include "firmware/macros/macro_engine.h"
#include "firmware/macros/macro_links.h"
#include "firmware/resources/image_loading.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/serial_ports.h"
#include "firmware/serial/transmit.h"
#include "firmware/storage/i2c_eeprom.h"
#include "firmware/storage/serial_flash.h"
#include "firmware/touch/power_up_calibration.h"
#include "firmware/touch/touch_sensing.h"
#include "firmware/widgets/buttons.h"
#include "firmware/widgets/charts.h"
#include "firmware/widgets/circular_sliders.h"
#include "firmware/widgets/level_bars.h"
#include "firmware/widgets/meters.h"
#include "firmware/widgets/sliders.h"

namespace {

constexpr const char* MAKER_LINES[] = {"  Serial display controller, 800 x 480 touch panel",
                                       "  Firmware for the board and the simulated board"};

void showSplash() {
    const ExtDirEntry* splash = ZQ_GetExtBitmap(eepromData.SPL);
    if (!splash) {
        GUI_DispStringAt("(invalid splash bitmap)", Origin_X, Origin_Y + 10);
        return;
    }
    ZQ_DrawBitmap(splash, Origin_X, Origin_Y);
    splashShown = 1;
}

void showBanner() {
    char line[80] = "  ";
    GUIDEMO_SetFont("12");
    GUI_SetTextAlign(GUI_TA_LEFT);
    GUI_SetLBorder(Origin_X);
    ZQ_Copy_Version(line + 2, sizeof line - 2);
    GUI_DispStringAt(line, Origin_X, Origin_Y + 10);
    for (const char* maker : MAKER_LINES) {
        GUI_DispNextLine();
        GUI_DispString(maker);
    }
    std::snprintf(line, sizeof line, "  Baud rate = %d,%03d", static_cast<int>(baudrate0 / 1000),
                  static_cast<int>(baudrate0 % 1000));
    GUI_DispNextLine();
    GUI_DispString(line);
    if (rs485ModeOn()) {
        std::snprintf(line, sizeof line, "  RS485 Mode SOF 0x%02X (%c) ADR %02X", eepromData.rs485Sof,
                      eepromData.rs485Sof, eepromData.rs485Addr);
        GUI_DispNextLine();
        GUI_DispString(line);
    }
    GUI_DispNextLine();
    GUIDEMO_SetFont("16"); // the banner's own font; commands start in "16"
}

// The first steps of the system start: settings, ports, configuration file, port roles.
void loadSettingsAndOpenPorts() {
    // The ports open on the stored rates before anything else of the record is looked at.
    ZQ_EEPROM_Load();
    ZQ_COM_Init0();
    ZQ_COM_Init1();
    ZQ_EEPROM_Init();
    if (!rs485ModeOn() && eepromData.mainPort == 1) {
        makeUart1Main();
        prevMain = 1;
    }
}

void showStartupScreen() {
    startupDrawingState();
    GUIDEMO_Clear(splashShown ? -1 : 0); // a splash shown while loading stays
    GUIDEMO_SetFont("16");
    ZQ_Visibility_Init();
    settingsEepromWrite(EEPROM_START_MARKER, 0xA5); // nothing reads it; units in the field expect it
    calibrateOnPowerUpTouch();
    // A host that sent ESC and CR during start-up skips the power-on macro and the splash.
    bool escaped = checkEscape() != 0;
    if (!escaped && eepromData.PONMAC >= 1 && eepromData.PONMAC <= 254)
        processMacro(eepromData.PONMAC, nullptr, nullptr);
    if (eepromData.splashOn == MARKER_ON && !escaped && !splashShown) {
        showSplash();
    } else if (eepromData.bannerOff != MARKER_ON) {
        showBanner();
    }
    if (!rs485ModeOn()) txString(">\r");
    if (eepromData.demoMac == 0xFF) eepromData.demoMac = 1;
    SaveState(GDIState[0]); // "sr" at top level returns to the start-up state
}

// One step of start-up; the steps run in the order of StartupStep.
void runStartupStep(StartupStep step) {
    switch (step) {
    case StartupStep::Board:
        interrupt_init();
        InitEverything();
        break;
    case StartupStep::Ports: loadSettingsAndOpenPorts(); break;
    case StartupStep::Library:
        ZQ_BeepInit();
        ZQ_Touch_Init();
        ZQ_Slider_Init();
        ZQ_CircSlider_Init();
        ZQ_Meter_Init();
        ZQ_Chart_Init();
        ZQ_LevelBar_Init();
        ZQ_Button_Init();
        linkLineInterpreter(parse_command); // macros and animations run their lines through it
        ZQ_Macros_Init();
        GUI_Init(); // the graphics library starts the display controller
        break;
    case StartupStep::Panel: powerUpPanel(); break;
    case StartupStep::Image:
        ZQ_Load_ExtMem(); // may show the splash already
        break;
    case StartupStep::Screen: showStartupScreen(); break;
    }
}

void runStartupSteps(StartupStep first, StartupStep last) {
    for (unsigned step = unsigned(first); step <= unsigned(last); ++step)
        runStartupStep(StartupStep(step));
}

[[noreturn]] void resetEntry() {
    runStartupStep(StartupStep::Board);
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
    runStartupSteps(StartupStep::Ports, StartupStep::Image);
}

void GUIDEMO_main() {
    runStartupStep(StartupStep::Screen);
    for (;;) {
        if (!mainLoopPass()) hal_idle();
    }
}

#ifdef VEKA5_HOSTED
void veka5_board_entry() {
    resetEntry();
}

void startUpThrough(StartupStep last) {
    runStartupSteps(StartupStep::Board, last);
}
#else
int main() {
    resetEntry();
}
#endif
