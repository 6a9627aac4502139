// The interactive calibration on the panel: two targets to press, four to verify, the pressure
// check, and the new points stored in the settings.
#pragma once

#include <cstdint>

// The pressure extremes of the touches taken: entries 0 and 1 at the two calibration targets,
// 2..5 at verification targets 1..4.
constexpr unsigned PRESSURE_RECORDS = 6;
extern int32_t prMin[PRESSURE_RECORDS];
extern int32_t prMax[PRESSURE_RECORDS];

// Runs the whole procedure in the foreground. Whatever its outcome, the calibration in force at
// the end is the one the settings hold, and the touch mode is the one it found.
void doCalibration();

// Verification target n at (x, y): 1 when a touch lands within reach of it, 0 when `seconds`
// pass without any touch.
int doVerify(int x, int y, int n, int seconds);

// The pictures of the procedure.
void doCalCircle(int x, int y);           // a target to press
void doVerifyCircle(int x, int y, int n); // a numbered verification target
void doCalMark(int x, int y);             // a cross where the panel felt a touch
void showTimeout();                       // the seconds left, when they changed
