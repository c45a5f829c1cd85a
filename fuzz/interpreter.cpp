// Runs the interpreter over arbitrary bytes taken as a whole script file.
// Loads and saves are stood in for, so nothing is read or written on disk.
//
// Messages and choices wait for the player, so a player plays along: the last
// byte of the 32-byte header (which the interpreter never executes) picks how.
//   0: skip mode with "skip all" on (Ctrl held), a decide key every other
//      frame, choices picked in turn;
//   1: normal reading: the same key presses type a message out and end it;
//   2: automatic mode, no key pressed;
//   3: nobody at the keyboard: the first wait for the player stops the story.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/harness.h"
#include "platform/platform.h"
#include "runtime/input.h"
#include "runtime/settings.h"
#include "scenario/interpreter.h"
#include "screens/play.h"

namespace {

enum Player : uint8_t { PlayerSkip = 0, PlayerReader = 1, PlayerAuto = 2, PlayerAway = 3 };

// One frame of the player's input, before the interpreter's step.
void PlayerInput(Player player, int frame, uint8_t pickSeed) {
    std::memset(KeyboardState.pressed, 0, sizeof KeyboardState.pressed);
    std::memset(KeyboardState.down, 0, sizeof KeyboardState.down);
    WindowSelection = -1;
    if (player == PlayerAway || player == PlayerAuto) return;
    ScenarioStateRecord& s = ScenarioState;
    if (player == PlayerSkip && s.messageMode != MsgStaffRoll) {
        KeyboardState.down[DIK_LCONTROL] = 1;
        s.messageMode = MsgSkip;
    }
    if (frame % 2 == 0) return;
    KeyboardState.pressed[DIK_RETURN] = KeyboardState.down[DIK_RETURN] = 1;
    // A waiting choice: the focus on one of the options shown.
    if (s.waitActive == 1 && s.waitKind == 2 && s.choiceCount > 0) {
        int32_t count = s.choiceCount > 5 ? 5 : s.choiceCount;
        WindowSelection = (pickSeed + frame / 2) % count + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        FuzzHarnessInit();
        return true;
    }();
    (void)ready;
    const Player player = size >= 32 ? static_cast<Player>(data[31] & 3) : PlayerAway;
    const uint8_t pickSeed = size >= 32 ? data[30] : 0;
    SetDefaultSettings();
    SettingsBlock.skipKind = 1;
    ScenarioInit();
    if (player == PlayerAuto) ScenarioState.messageMode = MsgAuto;
    PlaySubState = SubRun;
    std::memset(&MouseState, 0, sizeof MouseState);
    SetScriptBytes(data, size);
    // Enough frames to run every instruction of a small input and a few
    // waits; gotos may loop for ever, so the frame count is the bound.
    for (int frame = 0; frame < 4000 && !ScriptHalted; ++frame) {
        g_now += 17;
        PlayerInput(player, frame, pickSeed);
        ScriptMain();
    }
    return 0;
}
