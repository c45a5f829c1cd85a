/*
 * Steps a script, its sprites and the screen fade on a headless device, with no draw thread
 * running. SceneSetUp comes first and SceneTearDown last; in between, SceneScript changes the
 * script and SceneFrame advances everything by one frame, while the global ScenarioState tells
 * FramesUntilWaitEnds when to stop.
 */
#include "tests/support/scene_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/draw_thread.h"
#include "runtime/fade.h"
#include "runtime/sprite.h"
#include "runtime/texture.h"
#include "scenario/interpreter.h"
#include "screens/sys_data.h"
#include "tests/support/headless_env.h"
#include "tests/support/video_setup.h"
#include "tools/kit/script_asm.h"

void SceneSetUp() {
    VideoSetUp();
    InstallFakeClock();
    ScenarioInit();
    SettingsBlock.effectsOn = 1;
    DrawFps = 50;
    FillSlot(0, 1024, 1024, [](int, int) { return 0xFFFFFFFFu; });
    FillSlot(1, 1024, 1024, [](int, int) { return 0xFF00FF00u; });
    FillSlot(2, 1024, 1024, [](int, int) { return 0xFF0000FFu; });
    FillSlot(3, 1024, 1024, [](int, int) { return 0xFFFF0000u; });
}

void SceneTearDown() {
    ScenarioInit();
    SettingsBlock.effectsOn = 0;
    DrawFps = 0;
    RemoveFakeClock();
    VideoTearDown();
}

void SceneFrame() {
    ResetBuildSide(WriteIndex);
    ScriptMain();
    DrawAllSprites();
    FadeUpdate();
}

void SceneScript(const std::string& source) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(AssembleScript(source, "", &bytes, &error)) << error;
    // Keep the scene: only the interpreter's position and wait start over.
    ScenarioState.waitActive = 0;
    SetScriptBytes(bytes.data(), bytes.size());
}

int32_t FramesUntilWaitEnds(int32_t limit) {
    // The wait is tested after each frame, so one that ends in the first gives 0. A limit of 3
    // runs frames 0, 1 and 2 before giving -1.
    for (int32_t frame = 0; frame < limit; ++frame) {
        SceneFrame();
        if (ScenarioState.waitActive == 0) return frame;
    }
    return -1;
}

void PlaceCharacter(int32_t sprite, double x, const char* picture) {
    SetCellPivot(sprite, 3, sprite == 2 ? 0 : 400, 0, 400, 600, 200, 300);
    SetSprite(sprite, 0x13, 0, 0, x, 300, sprite);
    Sprites[sprite].moveTargetX = x;
    Sprites[sprite].moveTargetY = 300;
    // Sprite 2 writes entry 0 and sprite 3 entry 1, so a sprite below 2 would index before the
    // array.
    std::snprintf(ScenarioState.charImage[sprite - 2], 256, "%s", picture);
}
