// The host's commands around the macro engine: running a macro, the macro variables, the trace
// and notification switches, the power-on and demo macros.
#pragma once

// "m%d", "m %s" (with an optional start label and arguments) and the binary 0x82 'M' n.
unsigned CmdRunMacro(char* line);
unsigned CmdSetInteger(char* line);   // "set i%d %d"
unsigned CmdSetString(char* line);    // "set s%d" "text"
unsigned CmdPush(char* line);         // "mpush" "text" [limit], "mpush %d" "text" [limit]
unsigned CmdPop(char* line);          // "mpop c", "mpop v c"
unsigned CmdMacroDebug(char* line);   // "*macdebug %d"
unsigned CmdMacroNote(char* line);    // "*macnote", "*macnote %d"
unsigned CmdDemoMacro(char* line);    // "*DEMOMAC", "*DEMOMAC name"
unsigned CmdPowerOnMacro(char* line); // "*PONMAC", "*PONMAC name [banner]"

// Scan formats, shared with the dispatch table.
constexpr char RUN_MACRO_FORMAT[] = "m%d";
constexpr char SET_INTEGER_FORMAT[] = "set i%d %d";
constexpr char SET_STRING_FORMAT[] = "set s%d";
constexpr char PUSH_VARIABLE_FORMAT[] = "mpush %d";
constexpr char POP_FORMAT[] = "mpop %d %d";
constexpr char MACRO_DEBUG_FORMAT[] = "*macdebug %d";
constexpr char MACRO_NOTE_FORMAT[] = "*macnote %d";
