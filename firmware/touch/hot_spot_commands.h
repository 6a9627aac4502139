// The host's hot-spot commands: defining, freeing, disabling and re-enabling touch areas, their
// options and macros, the debounce time and the auto-repeat timing.
#pragma once

unsigned CmdHotSpotInvert(char* line);       // "x %d %d %d %d %d"
unsigned CmdHotSpotInvertRepeat(char* line); // "xt %d %d %d %d %d"
unsigned CmdHotSpotPlain(char* line);        // "xs %d %d %d %d %d"
unsigned CmdHotSpotPlainNoBeep(char* line);  // "xsnb %d %d %d %d %d"
unsigned CmdHotSpotXY(char* line);           // "xxy %d %d %d %d %d"
unsigned CmdHotSpotXYNoBeep(char* line);     // "xxynb %d %d %d %d %d"
unsigned CmdHotSpotClearAll(char* line);     // "xc all"
unsigned CmdHotSpotClear(char* line);        // "xc %d"
unsigned CmdHotSpotDisable(char* line);      // "xd n", "xd first last", "xd all"
unsigned CmdHotSpotEnable(char* line);       // "xe[s] n", "xe[s] first last", "xe all"
unsigned CmdHotSpotsQuiet(char* line);       // "*xn off"
unsigned CmdHotSpotOption(char* line);       // "xset %d %c%c"
unsigned CmdHotSpotMacroArgs(char* line);    // "xa[q] index event macro args..."
unsigned CmdHotSpotMacros(char* line);       // "xm[q] index press [release]"
unsigned CmdDebounce(char* line);            // "*debounce", "*debounce %d"
unsigned CmdTypematic(char* line);           // "typematic", "typematic %d %d"

// Scan formats, shared with the dispatch table.
constexpr char HOT_SPOT_INVERT_FORMAT[] = "x %d %d %d %d %d";
constexpr char HOT_SPOT_INVERT_REPEAT_FORMAT[] = "xt %d %d %d %d %d";
constexpr char HOT_SPOT_PLAIN_FORMAT[] = "xs %d %d %d %d %d";
constexpr char HOT_SPOT_PLAIN_NO_BEEP_FORMAT[] = "xsnb %d %d %d %d %d";
constexpr char HOT_SPOT_XY_FORMAT[] = "xxy %d %d %d %d %d";
constexpr char HOT_SPOT_XY_NO_BEEP_FORMAT[] = "xxynb %d %d %d %d %d";
constexpr char HOT_SPOT_CLEAR_FORMAT[] = "xc %d";
constexpr char HOT_SPOT_OPTION_FORMAT[] = "xset %d %c%c";
constexpr char DEBOUNCE_FORMAT[] = "*debounce %d";
constexpr char TYPEMATIC_FORMAT[] = "typematic %d %d";
