// The yes/no confirmation dialog.
#pragma once

#include <array>
#include <cstdint>

// The question the dialog asks.
enum DialogKind : int32_t {
    DialogStartGame = 0,  // start with these names
    DialogToTitle = 1,    // back to the title
    DialogQuit = 2,
    DialogSave = 3,      // save to the chosen slot
    DialogLoad = 4,      // load the chosen slot
    DialogLoadAuto = 5,  // load the chosen automatic save
};
inline constexpr int32_t kDialogKindCount = 6;

extern int32_t ConfirmKind;  // a DialogKind
extern int32_t ConfirmSelection;  // 1 Yes, 0 No
extern int32_t ConfirmHovered;    // 1 while Yes or No is selected
extern int32_t ConfirmHoverPrev;
extern int32_t ConfirmKeyboardMode;
extern int32_t ConfirmMouseX, ConfirmMouseY;
extern int32_t ConfirmQuitting;  // 1 once Yes to quit was chosen

// How long the quit waits for the goodbye line at most.
inline constexpr uint32_t kGoodbyeWaitCapMs = 10000;

void ConfirmInit();  // state 100
void ConfirmMain();  // state 101, every frame
