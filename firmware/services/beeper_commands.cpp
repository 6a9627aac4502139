#include "beeper_commands.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "firmware/board/beeper.h"
#include "firmware/board/hal.h"
#include "firmware/config/settings.h"
#include "firmware/macros/macro_links.h"
#include "firmware/serial/transmit.h"

namespace {

constexpr long VOLUME_TOP = 255;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits at `p` as a number, saturated well above any volume; false when no digit is there.
bool readDigits(const char* p, long* value) {
    if (!isDigit(*p)) return false;
    long n = 0;
    for (; isDigit(*p); ++p)
        if (n <= VOLUME_TOP * 10) n = n * 10 + (*p - '0');
    *value = n;
    return true;
}

long clipVolume(long v) {
    return v < 0 ? 0 : v > VOLUME_TOP ? VOLUME_TOP : v;
}

// After a two-letter keyword: a following 's' means the change is not saved.
const char* skipNoSave(const char* rest, bool* save) {
    *save = *rest != 's';
    return *save ? rest : rest + 1;
}

} // namespace

unsigned CmdBeep(char* line) {
    unsigned ms = 0;
    if (std::sscanf(line, BEEP_FORMAT, &ms) != 1) return 0;
    BeepImmediate(ms);
    return 1;
}

unsigned CmdBeepWait(char* line) {
    unsigned ms = 0;
    if (std::sscanf(line, BEEP_WAIT_FORMAT, &ms) != 1) return 0;
    BeepImmediate(ms);
    while (BeepActive()) {
        pollTouch();
        hal_idle();
    }
    return 1;
}

unsigned CmdAlarm(char* line) {
    int type = 0;
    unsigned ms = 0;
    if (std::sscanf(line, ALARM_FORMAT, &type, &ms) != 2) return 0;
    if (!AlarmSet(static_cast<uint32_t>(type))) return 0;
    BeepImmediate(ms);
    return 1;
}

unsigned CmdBeepVolume(char* line) {
    if (std::strcmp(line, "bv") == 0) {
        pout("%d\r", GetBeepVolume());
        return 1;
    }
    bool save = true;
    const char* p = skipNoSave(line + 2, &save);
    while (*p == ' ')
        ++p;
    long volume = 0;
    if (*p == '+' || *p == '-') {
        long step = 0;
        if (!readDigits(p + 1, &step)) return 0;
        volume = clipVolume(GetBeepVolume() + (*p == '-' ? -step : step));
    } else {
        if (!readDigits(p, &volume)) return 0;
        volume = clipVolume(volume);
    }
    SetBeepVolume(static_cast<uint8_t>(volume));
    if (save) ZQ_EEPROM_Save();
    return 1;
}

unsigned CmdBeepFrequency(char* line) {
    if (std::strcmp(line, "bf") == 0) {
        pout("%u\r", static_cast<unsigned>(GetBeepFrequency()));
        return 1;
    }
    bool save = true;
    const char* p = skipNoSave(line + 2, &save);
    unsigned hz = 0;
    if (std::sscanf(p, BEEP_FREQUENCY_FORMAT, &hz) != 1) return 0;
    BeepFrequency(hz);
    if (save) ZQ_EEPROM_Save();
    return 1;
}

unsigned CmdBeepMax(char* line) {
    unsigned ceiling = 0;
    if (std::sscanf(line, BEEP_MAX_FORMAT, &ceiling) != 1) return 0;
    BeepMaxSet(static_cast<uint8_t>(ceiling & 0xFF));
    ZQ_EEPROM_Save();
    return 1;
}

unsigned CmdClickLength(char* line) {
    unsigned tens = 0;
    if (std::sscanf(line, CLICK_LENGTH_FORMAT, &tens) != 1) return 0;
    beepMS = tens * 10;
    return 1;
}

unsigned CmdRepeatBeepAlarm(char* line) {
    unsigned on = 0, off = 0;
    int type = 0;
    if (std::sscanf(line, REPEAT_BEEP_ALARM_FORMAT, &on, &off, &type) != 3) return 0;
    AlarmSet(static_cast<uint32_t>(type));
    BeepRepeat(on, off);
    return 1;
}

unsigned CmdRepeatBeep(char* line) {
    unsigned on = 0, off = 0;
    if (std::sscanf(line, REPEAT_BEEP_FORMAT, &on, &off) != 2) return 0;
    AlarmSet(0);
    BeepRepeat(on, off);
    return 1;
}

unsigned CmdSpeaker(char* line) {
    if (std::strcmp(line, "*spkr") == 0) {
        pout("%s", GetExtSpeaker() ? "on\r" : "off\r");
        return 1;
    }
    const bool on = std::strcmp(line, "*spkr on") == 0;
    if (!on && std::strcmp(line, "*spkr off") != 0) return 0;
    SetExtSpeaker(on);
    ZQ_EEPROM_Save();
    return 1;
}
