/*
 * Combines the shared play state with this frame's presses; the focus starts at 0, so
 * MessageTakesDecide stays false until -1 is written.
 */
#include "scenario/window_focus.h"

#include "runtime/input.h"

int32_t PlaySubState = 0;
int32_t WindowSelection = 0;

bool DecideKeyPressed() {
    return KeyboardState.pressed[DIK_RETURN] || KeyboardState.pressed[DIK_Z] ||
           KeyboardState.pressed[DIK_NUMPADENTER];
}

bool DecidePressed() { return DecideKeyPressed() || MouseState.pressed[0]; }

bool MessageTakesDecide() { return PlaySubState == SubRun && WindowSelection == -1; }
