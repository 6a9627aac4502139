// The start-up screen's touch check: a finger on the panel at power-up starts the calibration.
#pragma once

// With `autoCal` on, waits up to 50 ms for the pen; when it comes, announces and runs the
// calibration and leaves a clear screen.
void calibrateOnPowerUpTouch();
