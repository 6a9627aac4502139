// The beeper's commands: beeps, alarms, repeating beeps, volume, frequency, click length and
// the speaker choice.
#pragma once

unsigned CmdBeep(char* line);
unsigned CmdBeepWait(char* line);
unsigned CmdAlarm(char* line);
unsigned CmdBeepVolume(char* line);
unsigned CmdBeepFrequency(char* line);
unsigned CmdBeepMax(char* line);
unsigned CmdClickLength(char* line);
unsigned CmdRepeatBeepAlarm(char* line);
unsigned CmdRepeatBeep(char* line);
unsigned CmdSpeaker(char* line);

// The scan formats, shared with the dispatch table.
constexpr char BEEP_FORMAT[] = "beep %u";
constexpr char BEEP_WAIT_FORMAT[] = "beepw %u";
constexpr char ALARM_FORMAT[] = "al %d %u";
constexpr char BEEP_FREQUENCY_FORMAT[] = "%u";
constexpr char BEEP_MAX_FORMAT[] = "bMaX %u";
constexpr char CLICK_LENGTH_FORMAT[] = "bb %u";
constexpr char REPEAT_BEEP_ALARM_FORMAT[] = "rb %u %u %d";
constexpr char REPEAT_BEEP_FORMAT[] = "rb %u %u";
