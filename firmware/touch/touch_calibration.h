// The calibration: one straight-line mapping per axis from screen (logical) coordinates to raw
// touch readings, fixed by two points, and the raw extents at the screen edges derived from it.
#pragma once

#include <cstdint>

enum class TouchAxis : uint8_t { X = 0, Y = 1 };

// Two calibration points per axis, in the order the settings record keeps them.
struct TouchCalibration {
    int32_t XLOG0, XLOG1, XPHY0, XPHY1;
    int32_t YLOG0, YLOG1, YPHY0, YPHY1;
};

// The built-in calibration, the same numbers a fresh settings record starts with.
constexpr TouchCalibration TOUCH_CALIBRATION_DEFAULT{15, 304, 20, 235, 224, 15, 235, 20};

// Points closer than this on either scale are too close to fix a mapping.
constexpr int32_t CALIBRATION_MIN_SPREAD = 20;

// p0 + (p1 - p0) * (l - l0) / (l1 - l0), truncating toward zero. Two points at the same l fix no
// line: the result is then p0. Results beyond 32 bits are held at the 32-bit limits.
int32_t ZQ_Touch_Log2Phys(int32_t l, int32_t l0, int32_t l1, int32_t p0, int32_t p1);

// Sets the axis's raw extents at screen 0 and at the last pixel from two points (kept in 16
// bits). 0, extents unchanged, when the points lie closer than CALIBRATION_MIN_SPREAD on either
// scale; else 1.
int ZQ_Touch_Calibrate(TouchAxis axis, int32_t l0, int32_t l1, int32_t p0, int32_t p1);

// Both axes from a set of points; Y is not tried when X is refused. 1 when both are accepted.
int ZQ_Touch_Calibrate_from(const TouchCalibration& points);
// ... from the settings record, and from the built-in points (the settings are not touched).
int ZQ_Touch_Calibrate_from_EEPROM();
int ZQ_Touch_Calibrate_Default();

// The settings record's calibration points, read and written as one set.
TouchCalibration storedCalibration();
void storeCalibration(const TouchCalibration& points);
