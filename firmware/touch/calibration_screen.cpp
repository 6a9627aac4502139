#include "calibration_screen.h"

#include <cstdint>
#include <cstdio>

#include "firmware/board/beeper.h"
#include "firmware/board/hal.h"
#include "firmware/board/timer.h"
#include "firmware/common/settings_record.h"
#include "firmware/config/settings.h"
#include "firmware/graphics/color_syntax.h"
#include "firmware/graphics/drawing_state.h"
#include "firmware/graphics/font_table.h"
#include "firmware/graphics/text_mode.h"
#include "firmware/gui/gui.h"
#include "firmware/serial/transmit.h"
#include "touch_calibration.h"
#include "touch_sensing.h"

int32_t prMin[PRESSURE_RECORDS];
int32_t prMax[PRESSURE_RECORDS];

namespace {

constexpr GUI_COLOR WHITE = 0xFFFFFF;
constexpr GUI_COLOR BLACK = 0x000000;
constexpr unsigned COLOR_BLACK = 0; // entries of the numbered colours
constexpr unsigned COLOR_WHITE = 1;
constexpr unsigned COLOR_RED = 17;
constexpr int TEXT_CENTRED = GUI_TA_HCENTER | GUI_TA_VCENTER;
constexpr int SAMPLES_PER_TARGET = 3;
constexpr uint32_t POLL_MS = 100;
constexpr uint32_t PROMPT_POLL_MS = 10;
constexpr uint32_t BEEP_MS = 100;
constexpr int VERIFY_REACH = 12; // pixels on each axis, inclusive
constexpr unsigned PRESSURE_AT_A = 0;
constexpr unsigned PRESSURE_AT_B = 1;

int shownSeconds = -1; // the countdown text last drawn

void armCountdown(uint32_t ms) {
    gpTimer = ms;
    shownSeconds = -1;
}

// Lets `ms` of the running countdown pass (less when it runs out first).
void countdownStep(uint32_t ms) {
    const uint32_t left = gpTimer;
    const uint32_t until = left > ms ? left - ms : 0;
    while (gpTimer > until)
        hal_idle();
}

// A pause on the countdown, which the procedure owns while it runs.
void idleFor(uint32_t ms) {
    gpTimer = ms;
    while (gpTimer != 0)
        hal_idle();
}

uint32_t secondsToMs(unsigned seconds, uint32_t msPerSecond) {
    return seconds * msPerSecond;
}

// The procedure's fonts by their names, so that the drawing state knows the font in use.
constexpr char FONT_TEXT[] = "x16B";  // GUI_Font16B_1
constexpr char FONT_FAULT[] = "m10";  // GUI_FontMono10AA4
constexpr char FONT_VALUES[] = "x16"; // GUI_Font16_1

void useFont(const char* name = FONT_TEXT) {
    GUIDEMO_SetFont(name);
}

// Every line centred on x: a line feed returns to the left border, so the border goes there.
void showCentred(const char* text, int x, int y) {
    GUI_SetTextAlign(TEXT_CENTRED);
    const int border = GUI_SetLBorder(x);
    GUI_DispStringAt(text, x, y);
    GUI_SetLBorder(border);
}

void clearToWhite() {
    GUI_SetBkColor(WHITE);
    GUI_SetColor(BLACK);
    GUI_Clear();
}

bool touched() {
    uint8_t pressed = 0;
    ZQ_Touch_Get_State(&pressed, nullptr, nullptr);
    return pressed != 0;
}

bool located(int32_t& x, int32_t& y) {
    ZQ_GetLocation(&x, &y);
    return !(x == -1 && y == -1);
}

void capturePressure(unsigned entry) {
    uint32_t low = 0;
    uint32_t high = 0;
    ZQ_Touch_Info(nullptr, &low, &high, nullptr);
    prMin[entry] = static_cast<int32_t>(low);
    prMax[entry] = static_cast<int32_t>(high);
}

// Polls the state until nothing touches; false when `ms` pass first.
bool waitForRelease(uint32_t ms) {
    armCountdown(ms);
    while (touched()) {
        if (gpTimer == 0) return false;
        countdownStep(POLL_MS);
    }
    return true;
}

// Without limit: the panel let go, then touched again.
void waitForFreshTouch() {
    int32_t x = 0;
    int32_t y = 0;
    while (located(x, y))
        idleFor(PROMPT_POLL_MS);
    while (!located(x, y))
        idleFor(PROMPT_POLL_MS);
}

struct RawPoint {
    int32_t first;
    int32_t second;
};

// Three readings of a finger held on a target, averaged; false when the time runs out first.
// It beeps either way.
bool sampleTarget(unsigned pressureEntry, RawPoint& average) {
    armCountdown(secondsToMs(eepromData.tcTimeout, 1000));
    int64_t first = 0;
    int64_t second = 0;
    int taken = 0;
    while (taken < SAMPLES_PER_TARGET) {
        countdownStep(POLL_MS);
        if (gpTimer == 0) break;
        uint8_t pressed = 0;
        int32_t f = 0;
        int32_t s = 0;
        ZQ_Touch_Get_State(&pressed, &f, &s);
        if (pressed) {
            if (taken == 0) capturePressure(pressureEntry);
            first += f;
            second += s;
            ++taken;
        }
        showTimeout();
    }
    BeepImmediate(BEEP_MS);
    if (taken < SAMPLES_PER_TARGET) return false;
    average = {static_cast<int32_t>(first / SAMPLES_PER_TARGET),
               static_cast<int32_t>(second / SAMPLES_PER_TARGET)};
    return true;
}

bool anyBelow(const int32_t* values, int32_t limit) {
    for (unsigned i = 2; i < PRESSURE_RECORDS; ++i)
        if (values[i] < limit) return true;
    return false;
}

bool anyAbove(const int32_t* values, int32_t limit) {
    for (unsigned i = 2; i < PRESSURE_RECORDS; ++i)
        if (values[i] > limit) return true;
    return false;
}

// One side of the pressure fault, on the host line and on the screen.
void reportPressureFault(const char* banner, const char* shown, const char* measured, const int32_t* values,
                         int32_t limit) {
    txString(banner);
    GUI_DispString(shown);
    char line[96];
    std::snprintf(line, sizeof line, ":Measured Pressure %s = %d %d %d %d; limit %d\r", measured,
                  static_cast<int>(values[2]), static_cast<int>(values[3]), static_cast<int>(values[4]),
                  static_cast<int>(values[5]), static_cast<int>(limit));
    txString(line);
    GUI_DispString(line);
    GUI_DispString("\n\n");
}

// The verification touches were lighter or heavier than the pressure window the saved mode
// applies: a warning the user has to acknowledge.
void checkPressure() {
    const bool low = anyBelow(prMin, eepromData.tplo);
    const bool high = anyAbove(prMax, eepromData.tphi);
    if (!low && !high) return;
    GUI_Clear();
    GUI_SetTextAlign(GUI_TA_LEFT);
    useFont(FONT_FAULT);
    GUI_DispStringAt("TouchMode P (pressure) fault: \n\n", 0, 50);
    if (low)
        reportPressureFault(":*** CAL PRESSURE LESS THAN CURRENT LIMIT ***\r",
                            "*** CAL PRESSURE LESS THAN CURRENT LIMIT ***\n", "Min", prMin, eepromData.tplo);
    if (high)
        reportPressureFault(":*** CAL PRESSURE MORE THAN CURRENT LIMIT ***\r",
                            "*** CAL PRESSURE MORE THAN CURRENT LIMIT ***\n", "Max", prMax, eepromData.tphi);
    GUI_DispString("Touch display to continue...");
    waitForFreshTouch();
}

void showCalibrationValues(const TouchCalibration& c, int ox, int oy) {
    perr("Pressure Min = %d %d %d %d\r", static_cast<int>(prMin[2]), static_cast<int>(prMin[3]),
         static_cast<int>(prMin[4]), static_cast<int>(prMin[5]));
    perr("Pressure Max = %d %d %d %d\r", static_cast<int>(prMax[2]), static_cast<int>(prMax[3]),
         static_cast<int>(prMax[4]), static_cast<int>(prMax[5]));
    GUI_Clear();
    GUI_SetTextAlign(GUI_TA_LEFT);
    useFont(FONT_VALUES);
    const struct {
        const char* label;
        int32_t value;
    } rows[] = {{"XLOG0: ", c.XLOG0}, {"XLOG1: ", c.XLOG1}, {"XPHY0: ", c.XPHY0}, {"XPHY1: ", c.XPHY1},
                {"YLOG0: ", c.YLOG0}, {"YLOG1: ", c.YLOG1}, {"YPHY0: ", c.YPHY0}, {"YPHY1: ", c.YPHY1}};
    const int border = GUI_SetLBorder(ox); // each line starts under the first
    GUI_GotoXY(ox, oy);
    for (const auto& row : rows) {
        GUI_DispString(row.label);
        GUI_DispDec(row.value, 4);
        GUI_DispNextLine();
    }
    GUI_DispString("Please touch display to continue...");
    GUI_SetLBorder(border);
    waitForFreshTouch();
}

// The procedure from the default extents on; false when it ended early (the caller puts the
// stored calibration back).
bool runCalibration(uint8_t savedMode) {
    const int ox = originX(0);
    const int oy = originY(0);
    const int left = originX(20);
    const int right = originX(779);
    const int top = originY(20);
    const int bottom = originY(459);

    if (touched()) {
        clearToWhite();
        showCentred("PLEASE REMOVE FINGER\nSO CALIBRATION CAN START", 400, 180);
    }
    if (!waitForRelease(secondsToMs(eepromData.tcTimeout, 500))) {
        clearToWhite();
        showCentred("ERROR - SENSOR BEING TOUCHED\nBEFORE CALIBRATION CAN START", 400, 180);
        idleFor(2000);
        return false;
    }

    clearToWhite();
    showCentred("CALIBRATING TOUCH SCREEN", 400, 180);
    GUI_SetTextAlign(GUI_TA_LEFT);
    doCalCircle(left, bottom);
    GUI_DispStringAt("Press here", originX(40), originY(449));
    RawPoint a{};
    if (!sampleTarget(PRESSURE_AT_A, a)) {
        GUI_Clear();
        return false;
    }
    GUI_Clear();
    GUI_DispStringAt("OK", originX(40), bottom);
    if (!waitForRelease(secondsToMs(eepromData.tcTimeout, 1000))) {
        GUI_Clear();
        return false;
    }

    GUI_Clear();
    doCalCircle(right, top);
    GUI_SetTextAlign(GUI_TA_RIGHT);
    GUI_DispStringAt("Press here", originX(759), top);
    RawPoint b{};
    if (!sampleTarget(PRESSURE_AT_B, b)) {
        GUI_Clear();
        return false;
    }
    GUI_Clear();
    GUI_DispStringAt("OK", originX(759), top);
    waitForRelease(secondsToMs(eepromData.tcTimeout, 1000)); // a finger left on B is no reason to stop

    const TouchCalibration points{left, right, a.first, b.first, bottom, top, a.second, b.second};
    GUI_SetTextAlign(GUI_TA_LEFT);
    // An axis refused keeps the default extents; its verification then normally fails.
    ZQ_Touch_Calibrate(TouchAxis::X, points.XLOG0, points.XLOG1, points.XPHY0, points.XPHY1);
    ZQ_Touch_Calibrate(TouchAxis::Y, points.YLOG0, points.YLOG1, points.YPHY0, points.YPHY1);
    if (debug_touch) {
        perr("Calibrate X args: %d %d %d %d\r", static_cast<int>(points.XLOG0),
             static_cast<int>(points.XLOG1), static_cast<int>(points.XPHY0), static_cast<int>(points.XPHY1));
        perr("Calibrate Y args: %d %d %d %d\r", static_cast<int>(points.YLOG0),
             static_cast<int>(points.YLOG1), static_cast<int>(points.YPHY0), static_cast<int>(points.YPHY1));
    }

    GUI_Clear();
    showCentred("Touch anywhere to see alignment", 400, 180);
    showCentred("Then, touch circles 1 - 4", 400, 216);
    showCentred("to save new calibration", 400, 232);
    const struct { int x, y; } targets[] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
    int n = 1;
    for (const auto& target : targets) {
        if (!doVerify(target.x, target.y, n++, eepromData.tcTimeout)) {
            GUI_SetTextAlign(GUI_TA_LEFT);
            GUI_Clear();
            return false;
        }
    }

    if (savedMode & TOUCH_MODE_P) checkPressure();
    if (debug_touch) showCalibrationValues(points, ox, oy);

    storeCalibration(points);
    eepromData.touchMode = savedMode;
    ZQ_EEPROM_Save();
    ZQ_Touch_Calibrate_from_EEPROM();
    GUI_Clear();
    showCentred("NEW CALIBRATION SAVED", originX(400), originY(240));
    idleFor(1000);
    GUI_SetTextAlign(GUI_TA_LEFT);
    GUI_Clear();
    return true;
}

} // namespace

void doCalibration() {
    setTextMode("N");
    GUI_SetPenSize(2);
    useFont();
    ZQ_Touch_Calibrate_Default(); // the procedure starts from known extents
    const uint8_t savedMode = eepromData.touchMode;
    eepromData.touchMode = 0; // standard filtering while the targets are pressed
    const bool saved = runCalibration(savedMode);
    eepromData.touchMode = savedMode;
    if (!saved) ZQ_Touch_Calibrate_from_EEPROM();
}

int doVerify(int x, int y, int n, int seconds) {
    const uint32_t limit = secondsToMs(seconds > 0 ? static_cast<unsigned>(seconds) : 0, 1000);
    doVerifyCircle(x, y, n);
    armCountdown(limit);
    for (;;) {
        int32_t tx = 0;
        int32_t ty = 0;
        if (located(tx, ty)) {
            doCalMark(static_cast<int>(tx), static_cast<int>(ty));
            gpTimer = limit;
            const int64_t dx = int64_t{tx} - x;
            const int64_t dy = int64_t{ty} - y;
            if (dx >= -VERIFY_REACH && dx <= VERIFY_REACH && dy >= -VERIFY_REACH && dy <= VERIFY_REACH) {
                capturePressure(static_cast<unsigned>(n + 1));
                BeepImmediate(BEEP_MS);
                return 1;
            }
        }
        showTimeout();
        if (gpTimer == 0) return 0;
        hal_idle();
    }
}

void doCalCircle(int x, int y) {
    GUI_SetColor(color_map[COLOR_BLACK]);
    GUI_FillCircle(x, y, 15);
    GUI_SetColor(color_map[COLOR_WHITE]);
    GUI_FillCircle(x, y, 11);
    GUI_SetColor(color_map[COLOR_BLACK]);
}

void doVerifyCircle(int x, int y, int n) {
    GUI_SetColor(color_map[COLOR_RED]);
    GUI_DrawCircle(x, y, 13);
    GUI_DrawCircle(x, y, 12);
    GUI_SetColor(color_map[COLOR_BLACK]);
    useFont();
    GUI_SetTextAlign(GUI_TA_LEFT);
    char number[12];
    std::snprintf(number, sizeof number, "%d", n);
    GUI_DispStringAt(number, x - 3, y - 7);
}

void doCalMark(int x, int y) {
    GUI_DrawLine(x - 5, y - 5, x + 5, y + 5);
    GUI_DrawLine(x - 5, y + 5, x + 5, y - 5);
}

void showTimeout() {
    const int seconds = static_cast<int>(gpTimer / 1000);
    if (seconds == shownSeconds) return;
    shownSeconds = seconds;
    char text[40];
    std::snprintf(text, sizeof text, "(Timeout in %2d seconds) ", seconds + 1);
    useFont();
    GUI_SetTextAlign(TEXT_CENTRED);
    GUI_DispStringAt(text, 400, 253);
    GUI_SetTextAlign(GUI_TA_LEFT);
}
