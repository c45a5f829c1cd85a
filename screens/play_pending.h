// Stand-ins for the in-game controller's state and set-up, the save and load
// lists' page and the dialog's kind, until those screens land.  Same names
// and types as theirs.
#pragma once

#include <cstdint>

extern int32_t PlaySubState;      // 0 resume, 1 run, ... 6 load
extern int32_t WindowHidden;      // 1 while the player hid the window
extern int32_t RebuildOnResume;   // 1: the next resume rebuilds the scene
extern int32_t QuickLoadPending;  // 1: the load takes the quick save
extern int32_t ConfirmKind;       // the dialog's kind: 4 a slot load, 5 an automatic one
extern int32_t SlotListPage;      // the list page on screen
extern int32_t SlotListSelection; // the row 0-4 picked on it

// The in-game objects, the game sheet and the text layers of a fresh scene.
void PlayUiInit();
