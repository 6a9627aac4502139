#include "calibration_commands.h"

#include <cstdint>
#include <cstdio>

#include "calibration_screen.h"
#include "firmware/common/settings_record.h"
#include "firmware/config/settings.h"
#include "firmware/graphics/screen_clear.h"
#include "firmware/serial/transmit.h"
#include "touch_calibration.h"

unsigned CmdTouchCalibrate(char*) {
    doCalibration();
    GUIDEMO_Clear(0);
    return 1;
}

unsigned CmdTouchDefaultCal(char*) {
    // The stored points stay: they come back at the next start-up or calibration.
    ZQ_Touch_Calibrate_Default();
    return 1;
}

unsigned CmdAutoCal(char* line) {
    int on = 0;
    if (std::sscanf(line, AUTO_CAL_FORMAT, &on) != 1) {
        pout("%d\r", eepromData.autoCal == MARKER_ON ? 1 : 0);
        return 1;
    }
    eepromData.autoCal = on ? MARKER_ON : 0xFF;
    ZQ_EEPROM_Save();
    return 1;
}

unsigned CmdTouchCalTimeout(char* line) {
    int seconds = 0;
    if (std::sscanf(line, TC_TIMEOUT_FORMAT, &seconds) != 1) {
        pout("%d\r", eepromData.tcTimeout);
        return 1;
    }
    eepromData.tcTimeout = static_cast<uint8_t>(static_cast<unsigned>(seconds));
    ZQ_EEPROM_Save();
    return 1;
}
