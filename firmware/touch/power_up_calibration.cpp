#include "power_up_calibration.h"

#include <cstdint>

#include "calibration_screen.h"
#include "firmware/board/beeper.h"
#include "firmware/board/hal.h"
#include "firmware/board/timer.h"
#include "firmware/common/settings_record.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/gui/gui.h"
#include "touch_controller.h"

namespace {

constexpr uint32_t PEN_WAIT_MS = 50;
constexpr uint32_t SIGNAL_BEEP_MS = 50;
constexpr uint32_t SIGNAL_GAP_MS = 100;
constexpr uint32_t READ_TIME_MS = 2000;

bool penWithin(uint32_t ms) {
    gpTimer = ms;
    while (!GetPenState()) {
        if (gpTimer == 0) return false;
        hal_idle();
    }
    return true;
}

void beep(uint32_t ms) {
    BeepImmediate(ms);
    while (BeepActive())
        hal_idle();
}

} // namespace

void calibrateOnPowerUpTouch() {
    if (eepromData.autoCal != MARKER_ON || !penWithin(PEN_WAIT_MS)) return;
    beep(SIGNAL_BEEP_MS);
    ZQ_Delay(SIGNAL_GAP_MS);
    beep(SIGNAL_BEEP_MS);
    GUI_Clear();
    GUI_DispStringAt("Touch on power-up detected...starting touch calibrate", originX(10), originY(100));
    GUI_DispStringAt("Release touch to begin calibration", originX(10), originY(150));
    ZQ_Delay(READ_TIME_MS);
    doCalibration();
    GUIDEMO_Clear(0);
    // The procedure leaves its own pen, text mode and font; the host starts from the usual state.
    startupDrawingState();
}
