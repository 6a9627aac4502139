/*
 * Switches the panel supply, data lines and backlight, taking polarity and brightness limits from
 * the settings record.
 */
#include "panel_power.h"

#include "firmware/common/settings_record.h"
#include "hal.h"
#include "timer.h"

uint8_t screenLit;

void ZQ_Panel_Power(bool on) {
    hal_gpio_write(HalPin::PanelPower, !on);
}

void ZQ_LCD_Data(bool on) {
    hal_gpio_write(HalPin::LcdDataEnable, !on);
}

void ZQ_External_Inverter_On() {
    if (eepromData.pwmIsEnable) hal_pwm_enable(true);
    hal_gpio_write(HalPin::InverterEnable, eepromData.invEnaHiTrue == 0);
}

void ZQ_External_Inverter_Off() {
    if (eepromData.pwmIsEnable) hal_pwm_enable(false);
    hal_gpio_write(HalPin::InverterEnable, eepromData.invEnaHiTrue != 0);
}

void ZQ_Brite_Set(uint8_t b) {
    eepromData.brite = b;
    hal_pwm_set_width(briteToPwmWidth(b, eepromData.maxBrite, eepromData.minBrite));
}

void ZQ_Visibility_Init() {
    if (screenLit) return;
    screenLit = 1;
    ZQ_External_Inverter_On();
    // `InitLCD_VGA` sets the width to 0 while `screenLit` is clear, so the stored brightness must
    // be applied again here.
    ZQ_Brite_Set(eepromData.brite);
}

void powerUpPanel() {
    ZQ_Panel_Power(true);
    // The delay polls the running tick timer, so `ZQ_TimerInit` must come first.
    ZQ_Delay(70);
    ZQ_LCD_Data(true);
    ZQ_Delay(200);
}
