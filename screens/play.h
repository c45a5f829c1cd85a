// The game while a story is read: the play sub-states, the message window's
// buttons and keys, and the focus shared with the choices.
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
extern int32_t WindowSelectionPrev;
extern int32_t PlayKeyboardMode;
extern int32_t PlayMouseX, PlayMouseY;
extern int32_t WindowHidden;
extern int32_t RebuildOnResume;
extern int32_t QuickLoadPending;
extern int32_t ReplayMode;  // 0 play, 1 a scene replay, 2 an ending replay
extern char ReplayScript[64];

inline constexpr char kFirstScript[] = "SCRIPT/sc1009.bin";
inline constexpr char kQuickSavePath[] = "SAVE/q_save.sav";

void PlayInit();  // state 20: a new game or a replay
void PlayMain();  // state 21, once a frame
void PlayResume();
void PlayRun();
void MessageWindowInput();
void PlayUiInit();
