// The resource image's listing commands.
#pragma once

unsigned CmdListBitmaps(char* line); // "ls", "lsbmp %d"
unsigned CmdListMacros(char* line);  // "lsmac", "lsmac %d"
