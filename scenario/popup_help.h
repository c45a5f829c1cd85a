// Popup help: the balloon that explains the selected item after a second.
#pragma once

#include <cstdint>

struct PopupHelpStateRecord {
    int32_t request;    // 1 while the screen has an item selected
    int32_t phase;      // 0 starting, 1 waiting, 2 growing, 3 shown (voice pending), 4 shown
    int32_t index;      // popup id of the selected item, -1 none
    int32_t lastIndex;  // the id the balloon belongs to, -1 none
    uint32_t nowTime;
    uint32_t phaseTime;
    int32_t quadrant;  // 2, 4, 6 or 8: the side the balloon opens to
    double anchorX, anchorY;
    double scaleX, scaleY;
};

extern PopupHelpStateRecord PopupHelpState;
extern int32_t PopupByKeyboard;  // 1: anchor at PopupAnchorX/Y, 0: at the mouse
extern double PopupAnchorX, PopupAnchorY;

// Once a frame, before the current screen: turns the screens' requests into
// the balloon, its text and the narrator's line.
void PopupHelpProc();
