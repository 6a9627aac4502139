/*
 * Queries and changes panel timing, brightness, backlight, orientation and power by text commands.
 * The handlers from CmdMaxBrite to CmdOrient share one path: a line without a number is a query
 * answered by replyNumber, otherwise the value goes into eepromData and is saved with
 * ZQ_EEPROM_Save, after any hardware call that applies it. CmdPanelTiming applies its change
 * without saving, and CmdBrightness lets the host choose.
 */
#include "panel_commands.h"

#include <cstdio>
#include <cstring>

#include "firmware/board/lcd_driver.h"
#include "firmware/board/leds.h"
#include "firmware/board/panel_power.h"
#include "firmware/board/row_wait.h"
#include "firmware/board/timer.h"
#include "firmware/common/result_codes.h"
#include "firmware/common/version.h"
#include "firmware/config/settings.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/serial/transmit.h"

namespace {

// The member pointer lets one handler serve every timing field of the settings record.
struct TimingField {
    const char* name; // the keyword without its '*'
    uint8_t EepromRecord::*field;
    uint8_t mask;
};

// The mask cuts the number to the field's width: 6 bits for 0x3F, so 70 becomes 6, and 8 bits for
// 0xFF.
constexpr TimingField TIMING_FIELDS[] = {
    {"hpw", &EepromRecord::hpw, 0x3F}, {"vpw", &EepromRecord::vpw, 0x3F}, {"vfp", &EepromRecord::vfp, 0x3F},
    {"vbp", &EepromRecord::vbp, 0x3F}, {"hfp", &EepromRecord::hfp, 0xFF}, {"hbp", &EepromRecord::hbp, 0xFF},
};

// Length of '*' plus the three letters; the number is looked for from here on.
constexpr size_t TIMING_KEYWORD = 4;

unsigned replyNumber(int value) {
    pout("%d\r", value);
    return RESULT_OK;
}

bool isSign(char c) {
    return c == '+' || c == '-';
}

// A relative brightness: the sign stands first or second after the keyword.
const char* signOf(const char* rest) {
    if (isSign(rest[0])) return rest;
    // rest[0] is tested first so that an empty rest is not read beyond its NUL.
    if (rest[0] && isSign(rest[1])) return rest + 1;
    return nullptr;
}

// Takes a long long so that adding any int to the brightness cannot overflow before the clamp.
uint8_t clampToByte(long long v) {
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

unsigned CmdPanelTiming(char* line) {
    // Guarantees that line + TIMING_KEYWORD is still inside the string, at worst on its NUL.
    if (std::strlen(line) < TIMING_KEYWORD) return RESULT_ERROR;
    for (const TimingField& t : TIMING_FIELDS) {
        if (std::strncmp(line + 1, t.name, 3) != 0) continue;
        uint8_t& field = eepromData.*t.field;
        int value = 0;
        if (std::sscanf(line + TIMING_KEYWORD, "%d", &value) != 1) return replyNumber(field);
        // A zero porch or pulse stops the controller.
        uint8_t v = static_cast<uint8_t>(value & t.mask);
        // The test follows the mask, so 64 for a 6-bit field, which masks to 0, is also stored as
        // 1.
        field = v ? v : 1;
        setLCDtiming();
        return RESULT_OK;
    }
    return RESULT_ERROR;
}

unsigned CmdPanelName(char*) {
    // The field need not hold a terminator.
    char name[sizeof eepromData.config + 1];
    std::memcpy(name, eepromData.config, sizeof eepromData.config);
    name[sizeof eepromData.config] = 0;
    pout("%s\r", name[0] ? name : PANEL_IDENTIFIER);
    return RESULT_OK;
}

unsigned CmdMaxBrite(char* line) {
    int value = 0;
    if (std::sscanf(line, "*maxBrite %d", &value) != 1) return replyNumber(eepromData.maxBrite);
    eepromData.maxBrite = static_cast<uint8_t>(value);
    ZQ_EEPROM_Save();
    return RESULT_OK;
}

unsigned CmdMinBrite(char* line) {
    int value = 0;
    if (std::sscanf(line, "*minBrite %d", &value) != 1) return replyNumber(eepromData.minBrite);
    eepromData.minBrite = static_cast<uint8_t>(value);
    ZQ_EEPROM_Save();
    return RESULT_OK;
}

unsigned CmdInverterSense(char* line) {
    int value = 0;
    if (std::sscanf(line, "*invEnaHiTrue %d", &value) != 1) return replyNumber(eepromData.invEnaHiTrue);
    eepromData.invEnaHiTrue = static_cast<uint8_t>(value & 1);
    // CmdBacklightOn makes the same call, so a change of sense also switches the inverter on.
    ZQ_External_Inverter_On();
    ZQ_EEPROM_Save();
    return RESULT_OK;
}

unsigned CmdPwmIsEnable(char* line) {
    int value = 0;
    if (std::sscanf(line, "*pwmIsEnable %d", &value) != 1) return replyNumber(eepromData.pwmIsEnable);
    eepromData.pwmIsEnable = static_cast<uint8_t>(value & 1);
    setLCDpwmClock();
    ZQ_EEPROM_Save();
    return RESULT_OK;
}

unsigned CmdOrient(char* line) {
    int value = 0;
    if (std::sscanf(line, "*orient %d", &value) != 1) return replyNumber(eepromData.orient);
    // Keeps the two low bits, giving 0 to 3: a 5 is stored as 1.
    eepromData.orient = static_cast<uint8_t>(value & 3);
    setOrient(eepromData.orient);
    ZQ_EEPROM_Save();
    return RESULT_OK;
}

unsigned CmdVq(char* line) {
    int value = 0;
    // The answer comes from the pin, as this setting has no copy in eepromData and is not saved.
    if (std::sscanf(line, "*vq %d", &value) != 1) return replyNumber(static_cast<int>(getVQpin()));
    setVQpin(static_cast<uint32_t>(value) & 1);
    return RESULT_OK;
}

unsigned CmdDisplayOn(char*) {
    // Power comes first, then data after 5 ms, and the backlight last, after 50 ms more, so it
    // does not light a panel that is still starting.
    ZQ_Panel_Power(true);
    ZQ_Delay(5);
    ZQ_LCD_Data(true);
    ZQ_Delay(50);
    ZQ_External_Inverter_On();
    return RESULT_OK;
}

unsigned CmdDisplayOff(char*) {
    // The reverse of CmdDisplayOn: backlight out first, power removed last.
    ZQ_External_Inverter_Off();
    ZQ_LCD_Data(false);
    ZQ_Delay(5);
    ZQ_Panel_Power(false);
    return RESULT_OK;
}

unsigned CmdBacklightOn(char*) {
    ZQ_External_Inverter_On();
    return RESULT_OK;
}

unsigned CmdBacklightOff(char*) {
    ZQ_External_Inverter_Off();
    return RESULT_OK;
}

unsigned CmdBrightness(char* line) {
    if (std::strncmp(line, "xbb", 3) != 0) return RESULT_ERROR;
    const char* rest = line + 3;
    // An 's' right behind the keyword, as in "xbbs 100", sets the brightness without saving it.
    bool save = *rest != 's';
    if (!save) ++rest;
    int value = 0;
    uint8_t brite = 0;
    // "xbb+10" and "xbb -10" are relative: from 250, +10 gives 255 by the clamp. A sign further
    // along is not seen here, so the number after it counts as absolute.
    if (const char* sign = signOf(rest)) {
        if (std::sscanf(sign, "%d", &value) != 1) return RESULT_ERROR;
        brite = clampToByte(static_cast<long long>(eepromData.brite) + value);
    } else {
        if (std::sscanf(rest, "%d", &value) != 1) return replyNumber(eepromData.brite);
        // An absolute value out of range is refused, not clamped, and the brightness stays as it
        // was.
        if (value < 0 || value > 255) return RESULT_ERROR;
        brite = static_cast<uint8_t>(value);
    }
    ZQ_Brite_Set(brite);
    if (save) ZQ_EEPROM_Save();
    return RESULT_OK;
}

unsigned CmdWaitRow(char* line) {
    int row = 0;
    // A missing or unreadable number means row 0, not an error.
    if (std::sscanf(line, "wvr %d", &row) != 1) row = 0;
    wvr(row);
    return RESULT_OK;
}

unsigned CmdWaitRowFromOrigin(char* line) {
    int unused = 0;
    int row = 0;
    // Both numbers must be present, though only the second, the row, is passed on.
    if (std::sscanf(line, "wrf %d %d", &unused, &row) != 2) {
        txNotify(":Incorrect parameters\r");
        return RESULT_ERROR;
    }
    wrf(row, Origin_Y);
    return RESULT_OK;
}
