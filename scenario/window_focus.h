// What the story reads of the play screen: its sub-state, and the focus of
// the message window, which says who takes the decide input this frame (the
// message when nothing has the focus, else the choice or the window button
// that has it).  The play screen writes both; messages, choices and popup
// help read them.
#pragma once

#include <cstdint>

enum PlaySubStateValue : int32_t {
    SubResume = 0,
    SubRun = 1,
    SubBacklogInit = 2,
    SubBacklog = 3,
    SubSystemMenuInit = 4,
    SubSystemMenu = 5,
    SubLoad = 6,
};

// Focus values of WindowSelection besides the choices 1 to 5.
enum WindowButton : int32_t {
    ButtonBacklog = 6,
    ButtonAuto = 7,
    ButtonSkip = 8,
    ButtonSystemMenu = 9,
    ButtonQuickSave = 10,
    ButtonQuickLoad = 11,
};

extern int32_t PlaySubState;
extern int32_t WindowSelection;  // -1 nothing, 1-5 a choice, 6-11 a button

// Return, Z or keypad Enter pressed this frame.
bool DecideKeyPressed();
// The decide input of this frame: a decide key or a left click.
bool DecidePressed();
// The message takes the decide input: the story runs and neither a choice nor
// a window button has the focus.
bool MessageTakesDecide();
