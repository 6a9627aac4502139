// The resource image's listing commands.
#pragma once

unsigned CmdListBitmaps(char* line); // "ls", "lsbmp %d"
// "lsmac" lists the touch areas' macros too and lives with them (firmware/touch).
