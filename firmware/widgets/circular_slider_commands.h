// The host's circular-slider commands: defining a knob and setting its value.
#pragma once

unsigned CmdCircSliderDefine(char* line); // "slc" with fifteen numbers
unsigned CmdCircSliderValue(char* line);  // "svc %d %d": index value

// Scan formats, shared with the dispatch table.
constexpr char CIRC_SLIDER_DEFINE_FORMAT[] = "slc %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d";
constexpr char CIRC_SLIDER_VALUE_FORMAT[] = "svc %d %d";
