// "led": who owns the user LED.
#pragma once

unsigned CmdLed(char* line);

// The scan format, shared with the dispatch table.
constexpr char LED_FORMAT[] = "led %9s";
