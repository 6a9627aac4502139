// Commands on the drawing state: save and restore, colours, draw mode, pen, origin, text cursor
// and the state reports.
#pragma once

unsigned CmdSaveState(char* line);      // "ss"
unsigned CmdRestoreState(char* line);   // "sr"
unsigned CmdColorsByNumber(char* line); // "s %d %d"
unsigned CmdReportColors(char* line);   // "S"
unsigned CmdColorsByValue(char* line);  // "S %x %x", "S %9s %9s"
unsigned CmdDrawMode(char* line);       // "d %9s"
unsigned CmdPenSize(char* line);        // "p %u"
unsigned CmdOrigin(char* line);         // "o %d %d"; any other line opening with "o" reports it
unsigned CmdTextCursor(char* line);     // "sc %d %d"
unsigned CmdReportState(char* line);    // "*STATE", "*STATEF"

// Scan formats, shared with the dispatch table.
constexpr char COLORS_BY_NUMBER_FORMAT[] = "s %d %d";
constexpr char COLORS_BY_VALUE_FORMAT[] = "S %x %x";
constexpr char COLORS_BY_NAME_FORMAT[] = "S %9s %9s";
constexpr char DRAW_MODE_FORMAT[] = "d %9s";
constexpr char PEN_SIZE_FORMAT[] = "p %u";
constexpr char TEXT_CURSOR_FORMAT[] = "sc %d %d";
