#include "touch_commands.h"

#include <cstdio>
#include <cstring>

#include "firmware/board/hal.h"
#include "firmware/board/timer.h"
#include "firmware/common/settings_record.h"
#include "firmware/config/settings.h"
#include "firmware/graphics/fonts/builtin_fonts.h"
#include "firmware/gui/gui.h"
#include "firmware/serial/transmit.h"
#include "touch_sensing.h"

namespace {

constexpr int TOUCH_PARM_LIMIT = 20;

// The sampler's frames run in the tick: a read from the main loop holds the tick off meanwhile.
int readTouchAtomic(uint32_t* x, uint32_t* y) {
    uint32_t held = hal_irq_disable();
    int result = ReadTouch(x, y);
    hal_irq_restore(held);
    return result;
}

uint32_t readTempAtomic(int selector) {
    uint32_t held = hal_irq_disable();
    uint32_t value = ReadTemp(selector);
    hal_irq_restore(held);
    return value;
}

void waitMs(uint32_t ms) {
    gpTimer = ms;
    while (gpTimer != 0)
        hal_idle();
}

// The settings commands of one number: set the field and save, or show it.
template <typename Field> unsigned numberSetting(const char* line, const char* format, Field& field) {
    int n = 0;
    if (std::sscanf(line, format, &n) == 1) {
        field = static_cast<Field>(n);
        ZQ_EEPROM_Save();
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%d\r", static_cast<int>(field));
        txString(text);
    }
    return 1;
}

uint32_t distance(uint32_t a, uint32_t b) {
    return a > b ? a - b : b - a;
}

// The quotient Z2 x 256 / Z1 of the diagnostics, in signed arithmetic; no contact was measured
// when Z1 is 0.
bool contactQuotient(uint32_t z1, uint32_t z2, int32_t& q) {
    if (z1 == 0) return false;
    q = static_cast<int32_t>(z2 * 256 / z1);
    return true;
}

} // namespace

void touchModeLetters(unsigned mode, char out[5]) {
    if (mode == 0) {
        std::memcpy(out, "S---", 5);
        return;
    }
    out[0] = '-';
    out[1] = (mode & TOUCH_MODE_L) ? 'L' : '-';
    out[2] = (mode & TOUCH_MODE_P) ? 'P' : '-';
    out[3] = (mode & TOUCH_MODE_W) ? 'W' : '-';
    out[4] = 0;
}

unsigned touchModeFromWord(const char* word) {
    if (std::strchr(word, 'S')) return 0;
    unsigned mode = 0;
    if (std::strchr(word, 'P')) mode |= TOUCH_MODE_P;
    if (std::strchr(word, 'L')) mode |= TOUCH_MODE_L;
    if (std::strchr(word, 'W')) mode |= TOUCH_MODE_W;
    return mode;
}

int temperatureTenths(uint32_t t0, uint32_t t1) {
    int d = (static_cast<int>(t1) - static_cast<int>(t0)) * 25000 / 4095;
    int k = d * 2573 / 1000;
    return k - 2730;
}

unsigned CmdTouchParm(char* line) {
    int samples = 0, span = 0;
    char text[64];
    if (std::sscanf(line, TOUCH_PARM_FORMAT, &samples, &span) == 2) {
        if (samples > TOUCH_PARM_LIMIT || span > TOUCH_PARM_LIMIT) {
            txString(":Values too high\r");
            return 0;
        }
        eepromData.tsamp = static_cast<uint8_t>(samples);
        eepromData.tspan = static_cast<uint8_t>(span);
        ZQ_EEPROM_Save();
    }
    std::snprintf(text, sizeof text, ":Samples = %d, Max span = %d\r", eepromData.tsamp, eepromData.tspan);
    txString(text);
    return 1;
}

unsigned CmdTouchSamples(char* line) {
    return numberSetting(line, TSAMP_FORMAT, eepromData.tsamp);
}
unsigned CmdTouchSpan(char* line) {
    return numberSetting(line, TSPAN_FORMAT, eepromData.tspan);
}
unsigned CmdTouchPressureLow(char* line) {
    return numberSetting(line, TPLO_FORMAT, eepromData.tplo);
}
unsigned CmdTouchPressureHigh(char* line) {
    return numberSetting(line, TPHI_FORMAT, eepromData.tphi);
}
unsigned CmdTouchPressureDelta(char* line) {
    return numberSetting(line, TP_DELTA_LIM_FORMAT, eepromData.tpDeltaLim);
}

unsigned CmdTouchMode(char* line) {
    int n = 0;
    char word[9] = {};
    if (std::sscanf(line, TOUCH_MODE_FORMAT, &n) == 1) {
        eepromData.touchMode = static_cast<uint8_t>(n);
    } else if (std::sscanf(line, TOUCH_MODE_WORD_FORMAT, word) == 1) {
        eepromData.touchMode = static_cast<uint8_t>(touchModeFromWord(word));
    } else {
        char letters[5], text[24];
        touchModeLetters(eepromData.touchMode, letters);
        std::snprintf(text, sizeof text, "%s (%d)\r", letters, eepromData.touchMode);
        txString(text);
        return 1;
    }
    ZQ_EEPROM_Save();
    return 1;
}

unsigned CmdTouchSwap(char* line) {
    int n = 0;
    if (std::sscanf(line, TOUCH_SWAP_FORMAT, &n) == 1) {
        eepromData.touchSwap = n != 0 ? 1 : 0;
        ZQ_EEPROM_Save();
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%d\r", eepromData.touchSwap);
        txString(text);
    }
    return 1;
}

unsigned CmdGetTouch(char*) {
    uint32_t x = 0, y = 0;
    readTouchAtomic(&x, &y);
    char text[40];
    std::snprintf(text, sizeof text, "X=%u, Y=%u\r", static_cast<unsigned>(x), static_cast<unsigned>(y));
    txString(text);
    return 1;
}

unsigned CmdDebug(char* line) {
    int n = 0;
    if (std::sscanf(line, DEBUG_FORMAT, &n) != 1) return 0;
    debug_touch = n;
    if (n == 2) {
        txString(":Display pressure option; font set to m10\r");
        GUI_SetFont(&GUI_FontMono10AA4);
    }
    return 1;
}

unsigned CmdDebugTouch(char* line) {
    int n = 0;
    if (std::sscanf(line, DEBUG_TOUCH_FORMAT, &n) != 1) return 0;
    touchEnabled = n == 0 ? 1 : 0;
    return 1;
}

unsigned CmdTouchDisplay(char*) {
    constexpr uint32_t QUIET_MS = 5000, STEP_MS = 100;
    char text[80];
    std::snprintf(text, sizeof text, "TouchSwap = %d\r", eepromData.touchSwap);
    txString(text);
    for (uint32_t quiet = 0; quiet < QUIET_MS; quiet += STEP_MS) {
        if (State.pressed) {
            uint32_t pressure = 0;
            int32_t sampler = 0;
            ZQ_Touch_Info(&pressure, nullptr, nullptr, &sampler);
            std::snprintf(text, sizeof text, "X=%3d:Y=%3d:P=%3u:S=%d:t%d\r", static_cast<int>(State.first),
                          static_cast<int>(State.second), static_cast<unsigned>(pressure),
                          static_cast<int>(sampler), GetPenState());
            txString(text);
            quiet = 0;
        }
        waitMs(STEP_MS);
    }
    return 1;
}

unsigned CmdTouchDisplayRaw(char*) {
    constexpr uint32_t RUN_MS = 6000, STEP_MS = 100;
    char text[40];
    gpTimer = RUN_MS;
    uint32_t shown = RUN_MS / STEP_MS;
    for (;;) {
        uint32_t left = gpTimer;
        if (left == 0) break;
        if (left / STEP_MS != shown) {
            shown = left / STEP_MS;
            std::snprintf(text, sizeof text, "%d %03X:%03X\r", State.pressed,
                          static_cast<unsigned>(State.first), static_cast<unsigned>(State.second));
            txString(text);
        }
        hal_idle();
    }
    return 0;
}

unsigned CmdTouchRaw(char*) {
    constexpr uint32_t STEP_MS = 2, BEFORE_MS = 5000, AFTER_MS = 10000;
    enableTouch(0);
    bool havePrevious = false;
    uint32_t px = 0, py = 0;
    uint32_t left = BEFORE_MS;
    while (left > 0) {
        if (!GetPenState()) {
            havePrevious = false;
        } else {
            uint32_t x, y, z1, z2;
            ReadTouch(&x, &y);
            ReadTouchZ(&z1, &z2);
            int32_t q = 0;
            if (havePrevious && distance(x, px) <= 3 && distance(y, py) <= 3 && contactQuotient(z1, z2, q)) {
                int32_t r = static_cast<int32_t>(x) * (q - 256) / 256;
                char text[40];
                std::snprintf(text, sizeof text, "%3u,%3u,%5d\r", static_cast<unsigned>(x),
                              static_cast<unsigned>(y), static_cast<int>(r));
                txString(text);
            }
            px = x;
            py = y;
            havePrevious = true;
            left = AFTER_MS;
        }
        waitMs(STEP_MS);
        left = left > STEP_MS ? left - STEP_MS : 0;
    }
    enableTouch(1);
    return 1;
}

unsigned CmdTouchTrace(char*) {
    TouchShowTtrace();
    return 1;
}

unsigned CmdTouchTraceTest(char*) {
    constexpr int ROUNDS = 10;
    enableTouch(0);
    while (!GetPenState())
        hal_idle();
    ttrace(0, 0, 0);
    uint32_t x = 0, y = 0, z1 = 0, z2 = 0;
    auto pressure = [&]() -> int32_t {
        int32_t q = 0;
        if (!contactQuotient(z1, z2, q)) return 0;
        int32_t sx = static_cast<int32_t>(x), sy = static_cast<int32_t>(y);
        return (sy * 130 / 4) / 256 + sx * (q - 256) / 1024;
    };
    for (int i = 0; i < ROUNDS; ++i) {
        ReadTouchX2(&x);
        ReadTouchY2(&y);
        ReadTouchZ(&z1, &z2);
        ttrace(static_cast<int32_t>(x), static_cast<int32_t>(y), pressure());
    }
    ttrace(1, 1, 1);
    for (int i = 0; i < ROUNDS; ++i) {
        waitMs(1);
        ReadTouchX2(&x);
        ReadTouchY2(&y);
        ttrace(static_cast<int32_t>(x), static_cast<int32_t>(y), pressure());
    }
    enableTouch(1);
    TouchShowTtrace();
    return 1;
}

unsigned CmdTouchEver(char*) {
    if (ZQ_Touch_ever()) {
        txString("touched\r");
        ZQ_Touch_ever_reset();
    }
    return 1;
}

unsigned CmdTouchTraceClear(char*) {
    ClearTtrace();
    return 1;
}

unsigned CmdTemperature(char*) {
    uint32_t t0 = readTempAtomic(0);
    uint32_t t1 = readTempAtomic(1);
    int c = temperatureTenths(t0, t1);
    // Below zero the sign goes in front of the whole degrees: -0.5, -12.3.
    int magnitude = c < 0 ? -c : c;
    char whole[16];
    std::snprintf(whole, sizeof whole, "%s%d", c < 0 ? "-" : "", magnitude / 10);
    pout("%3s.%1d\r", whole, magnitude % 10);
    return 1;
}
