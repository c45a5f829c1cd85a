/*
 * Puts the engine into StateBoot on the test devices, steps it and takes it down again. GameFrame
 * moves the clock before GameMain runs, and swaps only after text, sprites and fade have been
 * updated.
 */
#include "tests/support/game_setup.h"

#include <cstring>

#include "game/game_main.h"
#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/input.h"
#include "runtime/sound.h"
#include "runtime/sprite.h"
#include "runtime/text_layer.h"
#include "scenario/game_state.h"
#include "scenario/screen_helpers.h"
#include "screens/sys_data.h"
#include "tests/support/headless_env.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/video_setup.h"

int GameSetUp() {
    VideoSetUp();
    int sound = StartSteppedSound();
    std::memset(&MouseState, 0, sizeof MouseState);
    std::memset(&KeyboardState, 0, sizeof KeyboardState);
    // Wipes settings left by an earlier test, so a caller that needs one non-zero must set it
    // after GameSetUp.
    std::memset(&SettingsBlock, 0, sizeof SettingsBlock);
    FadeState.busy = 0;
    GameState = StateBoot;
    return sound;
}

void GameTearDown() {
    GameState = StateBoot;
    ReleaseSoundSystem();
    for (int s = 0; s < kSpriteCount; ++s) ClearSprite(s);
    VideoTearDown();
}

void GameFrame() {
    FakeAdvance(16);
    GameMain();
    SoundUpdate();
    TextUpdateAll();
    DrawAllSprites();
    FadeUpdate();
    SwapFrame();
}
