// The rate commands: "baud" (new rate before the reply), "baudp" (reply at the old rate, then
// the new rate) and "bauds" (like "baudp", and the rate is saved for the next start). A digit
// after the keyword names port 0 or 1; without it the main port.
#pragma once

unsigned CmdBaudNow(char* line);
unsigned CmdBaudAfterReply(char* line);
unsigned CmdBaudSave(char* line);
