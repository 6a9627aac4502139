// The macro listing: the stored macros, and for the whole listing the touch areas with their
// press and release macros and argument texts.
#pragma once

unsigned CmdListMacros(char* line); // "lsmac", "lsmac %d"

constexpr char LIST_MACRO_FORMAT[] = "lsmac %d";
