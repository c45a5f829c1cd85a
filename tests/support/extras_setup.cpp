/*
 * Steps the real game loop under test control. The constructor brings the engine up and makes the
 * texture slots and cells, then Enter puts the flow at StateOmakeInit and runs frames until the
 * fade is over. The input helpers only write global input state, which the next Frame hands to
 * GameMain. Frame clears both pressed arrays at its end, so a press counts for one frame and has
 * to be made before the Frame that should see it.
 */
#include "tests/support/extras_setup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/game_main.h"
#include "platform/platform.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/game_state.h"
#include "scenario/loaders.h"
#include "scenario/popup_help.h"
#include "scenario/screen_helpers.h"
#include "screens/omake.h"
#include "screens/play.h"
#include "screens/sys_data.h"
#include "tests/support/game_setup.h"
#include "tests/support/video_setup.h"

ExtrasHarness::ExtrasHarness() {
    EXPECT_EQ(GameSetUp(), 1);
    InstallFakeClock(1000);
    for (int s = 0; s <= 4; ++s) CreateTextureSlot(s, 1024, 1024);
    CreateTextureSlot(5, 512, 512);
    CreateTextureSlot(6, 256, 256);
    for (const PermanentCell& c : PermanentCells)
        SetCellPivot(c.cell, c.slot, c.x, c.y, c.w, c.h, c.pivotX, c.pivotY);
    ExtrasState = ExtrasStateRecord{};
    ReplayMode = 0;
    std::memset(CurrentBgmName, 0, sizeof CurrentBgmName);
    ResetPopupHelp();
    SettingsBlock.navigator = 1;
    SettingsBlock.popupHelpOn = 0;
}

ExtrasHarness::~ExtrasHarness() {
    ReplayMode = 0;
    RemoveFakeClock();
    GameTearDown();
}

void ExtrasHarness::Frame() {
    FakeAdvance(16);
    // Where the system cursor is, as the input update reads it.
    int x = 0, y = 0;
    PlatformGetCursorPos(&x, &y);
    MouseState.x = x - CursorClientOrigin[0];
    MouseState.y = y - CursorClientOrigin[1];
    GameMain();
    DrawAllSprites();
    FadeUpdate();
    VideoRenderBuilt();  // as the draw thread takes each frame
    std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
    std::memset(MouseState.pressed, 0, sizeof MouseState.pressed);
}

void ExtrasHarness::Settle() {
    // The cap of 200 frames is 3200 ms on the fake clock; a fade still busy then fails the test
    // instead of hanging it.
    for (int i = 0; i < 200 && FadeState.busy; ++i) Frame();
    EXPECT_EQ(FadeState.busy, 0);
}

void ExtrasHarness::Enter(int32_t keyboardMode) {
    ExtrasState.page = 0;
    ExtrasState.keyboardMode = keyboardMode;
    GameState = StateOmakeInit;
    Frame();
    Settle();
    Frame();
}

void ExtrasHarness::MoveTo(int32_t x, int32_t y) {
    // The platform's cursor has to move as well, since Frame recomputes MouseState from it and
    // would overwrite a position set there alone. With a client origin of (100, 50), x = 10 is
    // stored as 110 and read back as 10.
    PlatformSetCursorPos(x + CursorClientOrigin[0], y + CursorClientOrigin[1]);
    MouseState.x = x;
    MouseState.y = y;
}

void ExtrasHarness::Press(uint8_t key) { KeyboardState.pressed[key] = 1; }

void ExtrasHarness::Click(int32_t x, int32_t y, int button) {
    MoveTo(x, y);
    Frame();  // the hover first, as a real pointer arrives before it clicks
    MouseState.pressed[button] = 1;
    Frame();
}

void ExtrasHarness::Key(uint8_t key) {
    Press(key);
    Frame();
}
