// The game while a story is read: the message window's buttons and keys,
// the hidden window, quick save and load, and the replays.  The play
// sub-states and the focus shared with the choices are the story's
// (scenario/window_focus.h).
#pragma once

#include <cstdint>

#include "scenario/window_focus.h"
#include "screens/menu_common.h"

extern int32_t WindowSelectionPrev;
extern int32_t PlayKeyboardMode;
extern int32_t PlayMouseX, PlayMouseY;
extern int32_t WindowHidden;
extern int32_t RebuildOnResume;
extern int32_t QuickLoadPending;
extern int32_t ReplayMode;  // 0 play, 1 a scene replay, 2 an ending replay
extern char ReplayScript[64];

// The message window's keyboard control, shared by the backlog and the menu.
inline constexpr MenuCursor kPlayCursor{PlayKeyboardMode, PlayMouseX, PlayMouseY, WindowSelection, WindowSelectionPrev};

inline constexpr char kFirstScript[] = "SCRIPT/sc1009.bin";
inline constexpr char kQuickSavePath[] = "SAVE/q_save.sav";

void PlayInit();  // state 20: a new game or a replay
void PlayMain();  // state 21, once a frame
void PlayResume();
void PlayRun();
void MessageWindowInput();
void PlayUiInit();
