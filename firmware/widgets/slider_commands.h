// The commands of the linear sliders.
#pragma once

constexpr char SLIDER_DEFINE_FORMAT[] = "sl %d %d %d %d %d %d %d %d %d %d%d";
constexpr char SLIDER_VALUE_FORMAT[] = "sv %d %d";

// "sl index background x y thumb offset horizontal flip repeat max min", x and y from the origin.
unsigned CmdSliderDefine(char* line);
// "sv index value"; an unknown index or a value out of range fails without a message.
unsigned CmdSliderValue(char* line);
