// The configuration screen driven frame by frame over the headless platform:
// keys and the pointer held for one frame, the environment page opened
// through its tab.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/settings.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "scenario/game_state.h"
#include "scenario/screen_helpers.h"
#include "screens/config.h"
#include "tests/support/game_setup.h"

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GameSetUp(), 1);
        SetDefaultSettings();
        ResetPopupHelp();
        SetSprite(kCursorSprite, 0x13, 0, 0, 0, 0, kCursorCell);
        ConfigKeyboardMode = 1;
        ConfigFocusTabs = 1;
        ConfigSelection = ConfigSelectionPrev = 0;
        ConfigMouseX = ConfigMouseY = 0;
        ReturnState = StateTitleInit;
        GameState = StateConfigInit;
        for (int s = 0; s < kSoundSlotCount; ++s) SoundSlots[s].volume = 1;
    }
    void TearDown() override { GameTearDown(); }
    void Open() {
        ConfigInit();
        FadeState.busy = 0;
        Frame();
    }
    // One frame: the pressed keys and buttons hold for it only.
    void Frame() {
        ConfigMain();
        std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
        std::memset(MouseState.pressed, 0, sizeof MouseState.pressed);
        std::memcpy(MouseState.prevDown, MouseState.down, sizeof MouseState.down);
    }
    // A key in keyboard mode: the pointer stands where the screen last put it.
    void Key(uint8_t key) {
        if (ConfigKeyboardMode == 1) {
            MouseState.x = ConfigMouseX;
            MouseState.y = ConfigMouseY;
        }
        KeyboardState.pressed[key] = 1;
        Frame();
    }
    // The pointer at (x, y) in mouse mode.
    void Point(int32_t x, int32_t y, bool down = false) {
        ConfigKeyboardMode = 0;
        MouseState.x = x;
        MouseState.y = y;
        MouseState.down[0] = down ? 1 : 0;
        Frame();
    }
    void ToEnvironmentPage() {
        Point(100, 200);
        MouseState.pressed[0] = 1;
        Point(100, 200);
        Point(100, 200);  // the page's set-up runs in the next frame
        ASSERT_EQ(ConfigPage, ConfigEnv);
    }
};
