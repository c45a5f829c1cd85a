// The name-entry screen's shared state and the player's names.
#pragma once

#include <cstdint>

#include "scenario/player_names.h"

// What has the name entry's focus.
enum NameEntryFocusValue : int32_t { FocusNone = -1, FocusFamily = 0, FocusGiven = 1, FocusReset = 2, FocusStart = 3 };
extern int32_t NameEntryFocus;      // a NameEntryFocusValue
extern int32_t NameEntryCaret;      // caret in two-byte characters
extern int32_t NameEntryComposing;  // 1 while a composition runs
extern int32_t NameEntryCommitted;  // 1 after a composition ended

extern int32_t NameKeyboardMode;  // 1 while the keyboard drives the focus
extern int32_t NameImeKeep;       // 0: the input method closes at the end of the frame
extern int32_t NameFieldEntered;  // 0 when keyboard focus reached a field not yet entered
extern int32_t NameMouseX, NameMouseY;

inline constexpr int32_t kNameMaxBytes = 10;  // five two-byte characters

void NameInputInit();  // state 70
void NameInputMain();  // state 71, every frame without a screen fade
