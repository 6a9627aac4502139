// The level-bar commands: "ld" defines a bar with its colour zones, "lv" shows a value.
#pragma once

constexpr char LEVEL_BAR_VALUE_FORMAT[] = "lv %d %d";

unsigned CmdLevelBarDefine(char* line); // "ld" n x0 y0 x1 y1 horizontal flip min background [value colour]...
unsigned CmdLevelBarValue(char* line);  // LEVEL_BAR_VALUE_FORMAT: n value
