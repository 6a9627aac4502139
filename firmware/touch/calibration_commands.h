// The calibration commands and the calibration settings.
#pragma once

unsigned CmdTouchCalibrate(char* line);  // "tc": the interactive calibration, then a clear screen
unsigned CmdTouchDefaultCal(char* line); // "*ZQ": the built-in calibration until the next one loads
unsigned CmdAutoCal(char* line);         // "*autoCal %d" sets, "*autoCal" reports
unsigned CmdTouchCalTimeout(char* line); // "*tcTimeout %d" sets, "*tcTimeout" reports

constexpr char AUTO_CAL_FORMAT[] = "*autoCal %d";
constexpr char TC_TIMEOUT_FORMAT[] = "*tcTimeout %d";
