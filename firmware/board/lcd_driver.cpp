#include "lcd_driver.h"

#include "firmware/common/settings_record.h"
#include "leds.h"
#include "panel_power.h"

uint16_t vram[LCD_PIXELS];
uint32_t msPerFrame;

namespace {

void fillBuiltIn(uint8_t& field, uint8_t builtIn) {
    if (field == TIMING_BUILT_IN) field = builtIn;
}

} // namespace

HalLcdTiming lcdTimingFromSettings() {
    const EepromRecord& r = eepromData;
    return HalLcdTiming{r.hfp, r.hpw, r.hbp, r.vfp, r.vpw, r.vbp};
}

void InitLCD(int width, int, int) {
    setOrient(eepromData.orient);
    // A 320-pixel-wide panel keeps VQ as it is.
    if (width != 320) setVQpin(1);
    InitLCD_VGA();
}

void InitLCD_VGA() {
    EepromRecord& r = eepromData;
    fillBuiltIn(r.hfp, BUILT_IN_TIMING.hfp);
    fillBuiltIn(r.hpw, BUILT_IN_TIMING.hpw);
    fillBuiltIn(r.hbp, BUILT_IN_TIMING.hbp);
    fillBuiltIn(r.vfp, BUILT_IN_TIMING.vfp);
    fillBuiltIn(r.vpw, BUILT_IN_TIMING.vpw);
    fillBuiltIn(r.vbp, BUILT_IN_TIMING.vbp);
    HalLcdTiming timing = lcdTimingFromSettings();
    msPerFrame = framePeriodMs(timing);
    // The backlight stays dark until the first screen is ready.
    if (!screenLit) hal_pwm_set_width(0);
    setLCDpwmClock();
    hal_lcd_start(vram, timing, r.LCDshiftclock != 0);
}

void setLCDtiming() {
    hal_lcd_set_timing(lcdTimingFromSettings());
}

void setLCDpwmClock() {
    bool switched = eepromData.pwmIsEnable != 0;
    hal_pwm_select_source(switched);
    // Not switched with the inverter: the output runs all the time and the inverter alone
    // turns the light on and off.
    if (!switched) hal_pwm_enable(true);
}
