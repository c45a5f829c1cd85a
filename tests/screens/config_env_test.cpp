// The environment page: the text speed's slider and the screen mode row.
#include "screens/config.h"

#include <gtest/gtest.h>

#include "runtime/device.h"
#include "runtime/input.h"
#include "runtime/settings.h"
#include "runtime/sprite.h"
#include "runtime/window.h"
#include "tests/support/config_fixture.h"

namespace {

// Drives the environment page by mouse: a dragged text speed moves its handle freely but reaches
// SettingsBlock only at the scale's ends or on release, while clicks on the screen mode row bring
// Windowed, the setting and the row's sprites into line.
TEST_F(ConfigTest, DraggingTheTextSpeedSetsItOnlyAtTheEndsAndOnRelease) {
    Open();
    ToEnvironmentPage();
    Point(500, 156);
    Point(500, 156, true);
    Point(600, 156, true);
    EXPECT_EQ(SettingsBlock.textSpeed, 5u);
    EXPECT_DOUBLE_EQ(Sprites[42].x, 600);
    // Step (350 - 338) / 32 = 0 is an end of the scale, so the setting is written with the button
    // still held, and the handle stops at 354 instead of following the mouse.
    Point(350, 156, true);
    EXPECT_EQ(SettingsBlock.textSpeed, 0u);
    EXPECT_DOUBLE_EQ(Sprites[42].x, 354);
    Point(676, 156, true);
    EXPECT_EQ(SettingsBlock.textSpeed, 10u);
    Point(450, 156, true);
    EXPECT_EQ(SettingsBlock.textSpeed, 10u);
    Point(450, 156, false);  // step (450 - 338) / 32 = 3
    EXPECT_EQ(SettingsBlock.textSpeed, 3u);
    EXPECT_EQ(ConfigWork.textSpeed, 3);
    EXPECT_DOUBLE_EQ(Sprites[42].x, 354 + 96);
    EXPECT_EQ(Sprites[42].cell, 135);
}

TEST_F(ConfigTest, TheScreenModeFollowsTheModeInForce) {
    SettingsBlock.screenMode = 2;  // disagrees with the framed start
    ASSERT_EQ(Windowed, 1);
    Open();
    ToEnvironmentPage();
    Point(520, 410);  // window
    MouseState.pressed[0] = 1;
    Point(520, 410);
    EXPECT_EQ(Windowed, 1);
    EXPECT_EQ(SettingsBlock.screenMode, 1u);
    EXPECT_EQ(Sprites[16].visible, 1);
    EXPECT_EQ(Sprites[18].visible, 0);

    Point(650, 410);  // full screen
    MouseState.pressed[0] = 1;
    Point(650, 410);
    EXPECT_EQ(Windowed, 0);
    EXPECT_EQ(SettingsBlock.screenMode, 0u);
    EXPECT_EQ(Sprites[18].visible, 1);
    EXPECT_EQ(Sprites[16].visible, 0);
    // Full screen again changes nothing.
    MouseState.pressed[0] = 1;
    Point(650, 410);
    EXPECT_EQ(Windowed, 0);
    // The clicks leave Windowed at 0, and that global outlives the test, so the mode is changed
    // once more before the next one.
    ChangeScreenMode();
}

}  // namespace
