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
