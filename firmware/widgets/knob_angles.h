// The angle arithmetic of the circular sliders: angles in radians, 0 pointing right and growing
// counter-clockwise, in -pi..pi as atan2 gives them; image coordinates with y upwards.
#pragma once

#include <cstdint>

// The pi and 2 pi the knobs have always used; their positions depend on these exact figures.
constexpr double KNOB_PI = 3.14159265358979;
constexpr double KNOB_TWO_PI = 6.28318530717958;

double knobRadians(double degrees);
double knobDegrees(double radians);

// Degrees (any number of turns, either sign) to the same direction in -pi..pi.
float Deg2atan2(double degrees);
// 1 to 4 counter-clockwise from the right, 3 also for exactly pi; 0 for anything else.
int findQuadrant(float angle);
// How far the direction turned clockwise from `previous` to `next`; 0 when either is not an
// angle or the move jumps across the centre (opposite quadrants).
float angleDiff(float previous, float next);

struct PolarPoint {
    float angle;
    float radius;
};
// False for the origin, which has no direction.
bool toPolar(int32_t x, int32_t y, PolarPoint& out);
// The point at `angle` on the circle of the whole-pixel part of `radius`, each coordinate cut
// towards zero.
void toRectangular(float angle, float radius, int32_t& x, int32_t& y);
