// The wait command: answered after its time, or at once on an escape from the host.
#pragma once

unsigned CmdWait(char* line);

// The scan format, shared with the dispatch table.
constexpr char WAIT_FORMAT[] = "w %u";
