// The touch settings and diagnostic commands.
#pragma once

#include <cstdint>

constexpr char TOUCH_PARM_FORMAT[] = "*touchParm %d %d";
constexpr char TSAMP_FORMAT[] = "*tsamp %d";
constexpr char TSPAN_FORMAT[] = "*tspan %d";
constexpr char TPLO_FORMAT[] = "*tplo %d";
constexpr char TPHI_FORMAT[] = "*tphi %d";
constexpr char TP_DELTA_LIM_FORMAT[] = "*tpDeltaLim %d";
constexpr char TOUCH_MODE_FORMAT[] = "*touchMode %d";
constexpr char TOUCH_MODE_WORD_FORMAT[] = "*touchMode %8s";
constexpr char TOUCH_SWAP_FORMAT[] = "*touchSwap %d";
constexpr char DEBUG_FORMAT[] = "*debug %d";
constexpr char DEBUG_TOUCH_FORMAT[] = "*debugTouch %d";

// "*touchParm" with both numbers at most 20 or none; 0 for values above 20.
unsigned CmdTouchParm(char* line);
unsigned CmdTouchSamples(char* line);
unsigned CmdTouchSpan(char* line);
unsigned CmdTouchPressureLow(char* line);
unsigned CmdTouchPressureHigh(char* line);
unsigned CmdTouchPressureDelta(char* line);
unsigned CmdTouchMode(char* line);
unsigned CmdTouchSwap(char* line);
unsigned CmdGetTouch(char* line);
unsigned CmdDebug(char* line);
unsigned CmdDebugTouch(char* line);
unsigned CmdTouchDisplay(char* line);
unsigned CmdTouchDisplayRaw(char* line); // answers 0 when done, as it always has
unsigned CmdTouchRaw(char* line);
unsigned CmdTouchTrace(char* line);
unsigned CmdTouchTraceTest(char* line);
unsigned CmdTouchEver(char* line);
unsigned CmdTouchTraceClear(char* line);
unsigned CmdTemperature(char* line);

// The report of "*touchMode" alone for a mode: "S---" for 0, else "-" and L, P, W or "-" by bit.
void touchModeLetters(unsigned mode, char out[5]);
// The touch mode a word gives: P, L and W add their bits; an S anywhere gives 0.
unsigned touchModeFromWord(const char* word);
// Tenths of a degree Celsius from the two temperature readings.
int temperatureTenths(uint32_t t0, uint32_t t1);
