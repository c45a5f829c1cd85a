// The angle helpers of rotated sprites and the fade's linear steps.
#include "runtime/maths.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(Angles, DegreesToRadiansWrapOnce) {
    struct {
        double degrees, radians;
    } cases[] = {{0, 0}, {90, kPi / 2}, {360, 0}, {-90, 3 * kPi / 2}, {720, 2 * kPi}, {-360, 0}, {450, kPi / 2}};
    for (auto c : cases) EXPECT_NEAR(DegToRad(c.degrees), c.radians, 1e-12) << c.degrees;
}

TEST(Angles, AngleOfHasYPointingDown) {
    EXPECT_NEAR(AngleOf(0, 1, 0, -1), kPi / 4, 1e-12);  // up and to the right on screen
    EXPECT_NEAR(AngleOf(0, 1, 0, 1), -kPi / 4, 1e-12);
    EXPECT_NEAR(AngleOf(5, 3, 2, 2), kPi, 1e-12);
    EXPECT_NEAR(CosScale(2, kPi / 3), 1.0, 1e-12);
    EXPECT_NEAR(SinScaleNeg(2, kPi / 6), -1.0, 1e-12);
}

TEST(Lerp, StepsFromAToBAndGivesBWithNoSteps) {
    EXPECT_DOUBLE_EQ(Lerp(599.5, 0, 1, 4), 449.625);
    EXPECT_DOUBLE_EQ(Lerp(0, 10, 3, 3), 10);
    EXPECT_DOUBLE_EQ(Lerp(3, 7, 0, 0), 7);  // no steps: the end value
}

}  // namespace
