#include "beeper.h"

#include "firmware/common/settings_record.h"
#include "hal.h"

volatile uint8_t beep_state;
volatile uint32_t immediate_beep_ms;
volatile uint32_t repeat_beep_ms;
volatile uint32_t repeat_beep_ms_reload_on;
volatile uint32_t repeat_beep_ms_reload_off;
volatile uint8_t repeat_beep_state;
volatile uint32_t alarmType;
volatile uint32_t timer_ms;
volatile uint32_t ba;
volatile uint32_t ba1, ba2;
volatile uint32_t beepMS = BEEP_CLICK_MS_DEFAULT;

namespace {

// Holds the tick off for the life of the guard: the main loop arms several words the tick
// reads together (a beep's length and its tone, a pattern's frequencies and type).
class TickHeld {
  public:
    TickHeld() : previous_(hal_irq_disable()) {}
    ~TickHeld() { hal_irq_restore(previous_); }
    TickHeld(const TickHeld&) = delete;
    TickHeld& operator=(const TickHeld&) = delete;

  private:
    uint32_t previous_;
};

// Each pattern's second tone, above the beep frequency.
constexpr uint32_t ALARM_OFFSETS[] = {750, 500, 386};
constexpr uint32_t ALARM_TYPES = 3;
constexpr uint32_t SLOW_ALARM_RELOAD = 250;

// The pattern keeps its rhythm all the time but sets the tone only while a beep sounds: after
// an alarm of length 0, or in a repeating beep's off phase, it must not sound on its own.
void alarmTone(uint32_t hz) {
    if (beep_state == 1) hal_beep_start(hz);
}
void alarmSilence() {
    if (beep_state == 1) hal_beep_stop();
}

// The phase flag picks the second tone and clears, or the first tone and sets.
void alternateTones() {
    if (ba) {
        ba = 0;
        alarmTone(ba2);
    } else {
        ba = 1;
        alarmTone(ba1);
    }
}

void alarmStep() {
    const uint32_t type = alarmType;
    const uint32_t before = timer_ms;
    timer_ms = before - 1;
    switch (type) {
    case 1: // 16 ms at the high tone, 16 ms silent
        if (before % 16 != 0) break;
        if (ba) {
            ba = 0;
            alarmTone(ba2);
        } else {
            ba = 1;
            alarmSilence();
        }
        break;
    case 2: // the two tones alternating every 4 ms
        if (before % 4 != 0) break;
        alternateTones();
        break;
    case 3: // the two tones alternating every 251 ms
        if (static_cast<int32_t>(timer_ms) >= 0) break;
        timer_ms = SLOW_ALARM_RELOAD;
        alternateTones();
        break;
    default: break;
    }
}

void timedBeepStep() {
    if (immediate_beep_ms == 0) return;
    immediate_beep_ms = immediate_beep_ms - 1;
    if (immediate_beep_ms == 0) {
        Beep_Hardware_Off();
        alarmType = 0;
    }
}

void repeatBeepStep() {
    if (repeat_beep_ms_reload_on == 0) return;
    if (repeat_beep_ms != 0) {
        repeat_beep_ms = repeat_beep_ms - 1;
        return;
    }
    const bool wasOn = repeat_beep_state == 1;
    if (wasOn) {
        repeat_beep_state = 0;
        repeat_beep_ms = repeat_beep_ms_reload_off;
        Beep_Hardware_Off();
    } else {
        repeat_beep_state = 1;
        repeat_beep_ms = repeat_beep_ms_reload_on;
        Beep_Hardware_On();
    }
}

} // namespace

void InitAudio() {
    hal_beep_stop();
    hal_beep_volume(0);
    eepromData.externalSpeaker = eepromData.externalSpeaker != 0 ? 1 : 0;
    hal_gpio_write(HalPin::SpeakerSelect, eepromData.externalSpeaker == 0);
}

void ZQ_BeepInit() {
    alarmType = 0;
    InitAudio();
    SetBeepVolume(eepromData.beepVol);
}

void Beep_Hardware_On() {
    TickHeld held;
    if (beep_state != 0) return;
    hal_beep_start(eepromData.beepFreq & 0xFFFF);
    beep_state = 1;
}

void Beep_Hardware_Off() {
    TickHeld held;
    if (beep_state != 1) return;
    hal_beep_stop();
    beep_state = 0;
}

void BeepImmediate(uint32_t ms) {
    TickHeld held;
    if (ms == 0) {
        immediate_beep_ms = 0;
        Beep_Hardware_Off();
        return;
    }
    immediate_beep_ms = ms;
    Beep_Hardware_On();
}

void BeepRepeat(uint32_t on, uint32_t off) {
    TickHeld held;
    if (on == 0 && off == 0) {
        repeat_beep_ms_reload_on = 0;
        Beep_Hardware_Off();
        return;
    }
    repeat_beep_state = 1;
    repeat_beep_ms = on;
    repeat_beep_ms_reload_on = on;
    repeat_beep_ms_reload_off = off;
    Beep_Hardware_On();
}

bool AlarmSet(uint32_t type) {
    TickHeld held;
    type &= 0xFF;
    timer_ms = 1;
    const bool known = type >= 1 && type <= ALARM_TYPES;
    if (known) {
        const uint32_t f = eepromData.beepFreq;
        ba1 = f;
        ba2 = f + ALARM_OFFSETS[type - 1];
        ba = 1;
    }
    alarmType = type;
    return known;
}

bool BeepActive() {
    return beep_state == 1;
}

void BeepFrequency(uint32_t hz) {
    eepromData.beepFreq = hz;
}
uint32_t GetBeepFrequency() {
    return eepromData.beepFreq;
}

void SetBeepVolume(uint8_t volume) {
    eepromData.beepVol = volume;
    hal_beep_volume(static_cast<uint8_t>(unsigned(eepromData.beepMax) * volume / 255));
}
uint8_t GetBeepVolume() {
    return eepromData.beepVol;
}
void BeepMaxSet(uint8_t ceiling) {
    eepromData.beepMax = ceiling;
}

void SetExtSpeaker(bool on) {
    hal_gpio_write(HalPin::SpeakerSelect, !on); // low selects the external speaker
    eepromData.externalSpeaker = on ? 1 : 0;
}
bool GetExtSpeaker() {
    return eepromData.externalSpeaker != 0;
}

void BeepTimerCheck() {
    alarmStep();
    timedBeepStep();
    repeatBeepStep();
}
