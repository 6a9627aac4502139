/*
 * Converts between degrees, radians and pixel offsets and measures the turn between two
 * directions, all without shared state.
 */
#include "knob_angles.h"

#include <cmath>

double knobRadians(double degrees) {
    return degrees * KNOB_PI / 180;
}

double knobDegrees(double radians) {
    return radians * 180 / KNOB_PI;
}

// Whole turns are cut off first, then one correction brings the rest within half a turn: 630
// degrees leaves 270, which becomes -90.
float Deg2atan2(double degrees) {
    const double turns = degrees / 360;
    double angle = knobRadians((turns - std::trunc(turns)) * 360);
    if (angle > KNOB_PI) angle -= KNOB_TWO_PI;
    if (angle < -KNOB_PI) angle += KNOB_TWO_PI;
    return static_cast<float>(angle);
}

int findQuadrant(float angle) {
    const double a = angle;
    if (a >= 0 && a < KNOB_PI / 2) return 1;
    if (a >= KNOB_PI / 2 && a < KNOB_PI) return 2;
    if ((a >= -KNOB_PI && a < -KNOB_PI / 2) || a == KNOB_PI) return 3;
    if (a >= -KNOB_PI / 2 && a < 0) return 4;
    return 0;
}

float angleDiff(float previous, float next) {
    const int from = findQuadrant(previous);
    const int to = findQuadrant(next);
    // Between opposite quadrants the way round is ambiguous, so no turn is counted.
    if (from == 0 || to == 0 || from - to == 2 || to - from == 2) return 0;
    const double a = previous;
    const double b = next;
    // Across the negative x axis atan2 jumps by a turn; measure through it instead.
    if (a >= KNOB_PI / 2 && b < 0) return static_cast<float>((a - KNOB_PI) - (b + KNOB_PI));
    // From -170 to 170 degrees the two parts are 10 and 10, a clockwise turn of 20; plain
    // subtraction would give -340.
    if (a <= -KNOB_PI / 2 && b >= 0) return static_cast<float>((a + KNOB_PI) + (KNOB_PI - b));
    return static_cast<float>(a - b);
}

bool toPolar(int32_t x, int32_t y, PolarPoint& out) {
    if (x == 0 && y == 0) return false;
    const double dx = x;
    const double dy = y;
    // Squared as doubles, where large offsets cannot overflow.
    out.radius = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    out.angle = static_cast<float>(std::atan2(dy, dx));
    return true;
}

void toRectangular(float angle, float radius, int32_t& x, int32_t& y) {
    const double r = std::trunc(static_cast<double>(radius));
    x = static_cast<int32_t>(std::trunc(r * std::cos(static_cast<double>(angle))));
    y = static_cast<int32_t>(std::trunc(r * std::sin(static_cast<double>(angle))));
}
