// The beeper: timed beeps, repeating beeps and alarm patterns on the one tone output, with its
// volume and the choice between the on-board beeper and an external speaker.
#pragma once

#include <cstdint>

// Touch click length at start-up, in ms.
constexpr uint32_t BEEP_CLICK_MS_DEFAULT = 100;

extern volatile uint8_t beep_state; // 1 while the tone sounds on behalf of a beep
extern volatile uint32_t immediate_beep_ms;
extern volatile uint32_t repeat_beep_ms;
extern volatile uint32_t repeat_beep_ms_reload_on; // 0: no repeating beep
extern volatile uint32_t repeat_beep_ms_reload_off;
extern volatile uint8_t repeat_beep_state; // 1 on phase, 0 off phase
extern volatile uint32_t alarmType;        // 1..3 while a pattern runs
extern volatile uint32_t timer_ms;         // the pattern's step counter
extern volatile uint32_t ba;               // the pattern's phase
extern volatile uint32_t ba1, ba2;         // the pattern's two frequencies
extern volatile uint32_t beepMS;           // touch click length; 0 = no clicks

void ZQ_BeepInit();
void InitAudio();

// ms > 0: sound for ms milliseconds (replacing what remains of a running beep); 0: silence now.
void BeepImmediate(uint32_t ms);
// Sound on for `on` ms, off for `off` ms, over and over; (0, 0) cancels.
void BeepRepeat(uint32_t on, uint32_t off);
// Chooses alarm pattern 1..3 (type modulo 256); any other type ends the pattern and gives false.
bool AlarmSet(uint32_t type);
bool BeepActive();

void Beep_Hardware_On();
void Beep_Hardware_Off();

void BeepFrequency(uint32_t hz);
uint32_t GetBeepFrequency();
void SetBeepVolume(uint8_t volume);
uint8_t GetBeepVolume();
void BeepMaxSet(uint8_t ceiling);
void SetExtSpeaker(bool on);
bool GetExtSpeaker();

// The tick's beeper step.
void BeepTimerCheck();
