// Small maths the drawing shares: the angles of a rotated sprite's corners
// (degrees to radians, the screen angle of a vector, the scaled cosine and
// sine along it) and the linear steps of the fade's wipes.
#pragma once

#include <cstdint>

// Degrees to radians, wrapped once into [0, 2 pi) (so 720 gives 2 pi).
double DegToRad(double degrees);
// Angle of the vector (x1, y1) -> (x2, y2) with y pointing down the screen.
double AngleOf(double x1, double x2, double y1, double y2);
double CosScale(double length, double angle);
double SinScaleNeg(double length, double angle);

// a + (b - a) x step / steps in floating point, the multiplication first;
// b when steps is 0.
double Lerp(double a, double b, int32_t step, int32_t steps);
