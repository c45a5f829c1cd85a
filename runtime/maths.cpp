/*
 * Stateless double-precision helpers for angles in radians, offsets along them and linear steps.
 */
#include "runtime/maths.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double DegToRad(double degrees) {
    double r = degrees * kPi * (1.0 / 180.0);
    // One turn at most: -450 degrees still ends at -pi/2.
    if (r >= 2.0 * kPi)
        r -= 2.0 * kPi;
    else if (r < 0.0)
        r += 2.0 * kPi;
    return r;
}

double AngleOf(double x1, double x2, double y1, double y2) { return std::atan2(y1 - y2, x2 - x1); }

double CosScale(double length, double angle) { return length * std::cos(angle); }

// Undoes AngleOf's y flip: straight down is -pi/2, giving +length.
double SinScaleNeg(double length, double angle) { return -(length * std::sin(angle)); }

double Lerp(double a, double b, int32_t step, int32_t steps) {
    if (steps == 0) return b;
    // No integer division: 0, 10, 1, 4 gives 2.5.
    return a + (b - a) * step / steps;
}
