#include "panel_adjust.h"

#include <cstdint>

#include "firmware/board/lcd_driver.h"
#include "firmware/common/result_codes.h"
#include "firmware/config/settings.h"
#include "firmware/gui/gui.h"
#include "firmware/serial/line_input.h"
#include "firmware/serial/transmit.h"

namespace {

constexpr uint8_t KEY_ESC = 0x1B;
constexpr uint8_t KEY_RETURN = '\r';
constexpr uint8_t KEY_SAVE = '!';
constexpr uint8_t TIMING_MIN = 1;
constexpr uint8_t TIMING_MAX = 200;

// Which pair of settings the arrow keys move.
struct TimingPair {
    uint8_t EepromRecord::*horizontal;
    uint8_t EepromRecord::*vertical;
};

constexpr TimingPair BACK_PORCHES{&EepromRecord::hbp, &EepromRecord::vbp};
constexpr TimingPair FRONT_PORCHES{&EepromRecord::hfp, &EepromRecord::vfp};
constexpr TimingPair PULSE_WIDTHS{&EepromRecord::hpw, &EepromRecord::vpw};

// Diagonals and the diamond through the edge middles: the panel's edges show where the
// timing cuts them off.
constexpr GUI_RECT FIGURE[] = {
    {0, 0, 799, 479},   {799, 0, 0, 479},   {0, 240, 400, 0},
    {400, 0, 799, 240}, {0, 240, 400, 479}, {400, 479, 799, 240},
};

void sendTimingLine() {
    const EepromRecord& s = eepromData;
    pout("hfp %2d  hpw %2d  hbp %2d (HTOT %3d) / vfp %2d  vpw %2d  vbp %2d (VTOT %3d)\r", s.hfp, s.hpw, s.hbp,
         s.hfp + s.hpw + s.hbp + LCD_WIDTH, s.vfp, s.vpw, s.vbp, s.vfp + s.vpw + s.vbp + LCD_HEIGHT);
}

void drawFigure() {
    const uint16_t pen = GUI_SetPenSize(1);
    for (const GUI_RECT& line : FIGURE)
        GUI_DrawLine(line.x0, line.y0, line.x1, line.y1);
    GUI_SetPenSize(pen);
}

// One step within 1..200; a value already outside only moves back towards the range.
void nudge(uint8_t& value, int step) {
    if (step < 0 && value > TIMING_MIN) --value;
    if (step > 0 && value < TIMING_MAX) ++value;
}

// What a key does to the selection or the values; keys without a meaning change nothing.
void adjust(uint8_t key, TimingPair& pair) {
    switch (key) {
    case 'b': pair = BACK_PORCHES; break;
    case 'f': pair = FRONT_PORCHES; break;
    case 'w': pair = PULSE_WIDTHS; break;
    case '4': nudge(eepromData.*pair.horizontal, -1); break;
    case '6': nudge(eepromData.*pair.horizontal, +1); break;
    case '8': nudge(eepromData.*pair.vertical, -1); break;
    case '2': nudge(eepromData.*pair.vertical, +1); break;
    default: break;
    }
}

// The screen both commands share; with `adjustable` false the keys leave every value alone.
unsigned runAdjustScreen(const char* title, bool adjustable) {
    txString(":\r");
    txString(title);
    txString(":Hit w for pulse width, f for front porch b for back porch\r");
    txString(":(return or escape to end, ! to save changes and quit)\r");
    txString("\r");
    sendTimingLine();
    drawFigure();

    TimingPair pair = BACK_PORCHES;
    for (;;) {
        uint8_t key = waitChar();
        txString("\r");
        if (key == KEY_RETURN || key == KEY_ESC) break;
        if (key == KEY_SAVE) {
            ZQ_EEPROM_Save();
            break;
        }
        if (adjustable) adjust(key, pair);
        sendTimingLine();
        setLCDtiming();
    }
    return RESULT_OK;
}

} // namespace

unsigned CmdPanelAdjust(char*) {
    return runAdjustScreen(":Panel Timing Adjustment\r", true);
}

unsigned CmdTouchAdjust(char*) {
    return runAdjustScreen(":Touch Operation Adjustment\r", false);
}
