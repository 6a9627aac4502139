// The rate commands: "baud" (new rate before the reply) and "baudp" (reply at the old rate,
// then the new rate). A digit after the keyword names port 0 or 1; without it the main port.
#pragma once

unsigned CmdBaudNow(char* line);
unsigned CmdBaudAfterReply(char* line);
