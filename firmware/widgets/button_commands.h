// The host's button commands: defining a button with its labels and pictures, freeing it and
// setting its state.
#pragma once

unsigned CmdButtonDefine(char* line); // "bd index x y mode labels... numbers..."
unsigned CmdButtonClear(char* line);  // "bc %d"
unsigned CmdButtonState(char* line);  // "ssb %d %d"

// Scan formats, shared with the dispatch table.
constexpr char BUTTON_DEFINE_FORMAT[] = "bd %d%d%d%d";
constexpr char BUTTON_CLEAR_FORMAT[] = "bc %d";
constexpr char BUTTON_STATE_FORMAT[] = "ssb %d %d";
