// The command interpreter: every command line, from the host, a macro or an animation, goes
// through `parse_command`, which runs the first row of the dispatch table that accepts it.
#pragma once

#include "firmware/common/result_codes.h"

// Runs the command the line holds (the line may be changed in place); 0 when nothing accepts it.
unsigned parse_command(char* line);

// Holds the place of a command in the dispatch order until its handler lands: the error result.
unsigned CmdNotBuilt(char* line);
// "sb", "su", "SB", "SU": kept for hosts that send them; they do nothing.
unsigned CmdIgnored(char* line);
// The receive path's substitutes for a line it had to reject ("*SERR") and for a line it had
// announced but could not find ("*IERR"): the error and the internal-error replies.
unsigned CmdSerialError(char* line);
unsigned CmdInternalError(char* line);
// A line that is only a comment.
unsigned CmdComment(char* line);
